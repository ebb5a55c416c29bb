// Tolvane's desktop program: start-up, the main window until the user closes it, shutdown.
// `tolvane PATH` (the desktop entry's "Open with") opens the window on PATH's folder with PATH
// selected, or on PATH itself when it is a folder; without an argument the start folder is the
// usual one. `--settings FILE` uses FILE in place of the user's settings file. `--help` and
// `--version` answer on the terminal without a display; an unknown option is a usage error.

#include "platform/i18n.h"
#include "platform/trash.h"
#include "platform/visible_text.h"
#include "presentation/catalogue_view.h"
#include "shell/catalogue_upkeep.h"
#include "shell/catalogue_watch.h"
#include "shell/folder_pane.h"
#include "shell/main_window.h"
#include "shell/qt/cataloguewindow.h"
#include "shell/qt/gamedialog.h"
#include "shell/qt/guarded.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/panewatcher.h"
#include "shell/qt/qtext.h"
#include "shell/qt/qtwindowsystem.h"
#include "shell/qt/uitext.h"
#include "shell/session.h"
#include "shell/startup.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace {

// Prints what the command line answers instead of opening the window, and gives its exit code.
int answer(const tolvane::LaunchRequest& request) {
    std::fputs(request.out.c_str(), stdout);
    std::fputs(request.err.c_str(), stderr);
    return request.exitCode;
}

// The catalogue window as the last run left it: shown again with its filters and sort when it
// was open.
template <typename ShowCatalogue>
void resumeCatalogue(const tolvane::ShellState& state, const ShowCatalogue& showCatalogue,
                     const std::unique_ptr<tolvane::CatalogueWindow>& catalogue) {
    if (!state.resumeSession) {
        return;
    }
    const tolvane::CatalogueSession session = tolvane::loadCatalogueSession(state.settingsPath);
    if (!session.open) {
        return;
    }
    showCatalogue();
    if (catalogue) {
        catalogue->resume(session);
    }
}

// Whether the catalogue window is open, with its filters and sort, for the next start; the
// filters of an earlier run stay when it was not opened in this one.
void keepCatalogueSession(const std::string& settingsPath,
                          const tolvane::CatalogueWindow* catalogue) {
    if (settingsPath.empty()) {
        return;
    }
    tolvane::CatalogueSession session =
        catalogue != nullptr ? catalogue->session() : tolvane::loadCatalogueSession(settingsPath);
    session.open = catalogue != nullptr && session.open;
    tolvane::storeCatalogueSession(settingsPath, session);
}

// Says in the catalogue window's status line which folders the system refuses to watch.
void showWatchCoverage(tolvane::CatalogueWindow& catalogue, const tolvane::WatchCoverage& coverage,
                       const tolvane::FolderWatchOptions& options) {
    QStringList folders;
    for (const std::string& folder : coverage.polled) {
        folders << QString::fromLocal8Bit(folder.c_str());
    }
    catalogue.setWatchNote(tolvane::fromUtf8(tolvane::coverageText(coverage, options)),
                           folders.join(QLatin1Char('\n')));
}

} // namespace

int main(int argc, char* argv[]) {
    // The help and the version need no display: they are answered before QApplication, which
    // cannot start without one. Anything else the command line does not know may be one of
    // Qt's own options ("-style NAME"), which QApplication takes out of argv: it is read again
    // once QApplication has done so.
    tolvane::startTranslations();
    if (const tolvane::LaunchRequest request = tolvane::parseLaunchArguments(
            std::span<char* const>(argv + 1, static_cast<size_t>(argc - 1)));
        !request.open && request.exitCode == 0) {
        return answer(request);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    // After QApplication, which sets the locale from the environment.
    tolvane::startTranslations();
    tolvane::useQtTranslations();

    // QApplication has taken its own options out of argv; PATH stays as the file system names
    // it.
    const tolvane::LaunchRequest request = tolvane::parseLaunchArguments(
        std::span<char* const>(argv + 1, static_cast<size_t>(argc - 1)));
    if (!request.open) {
        return answer(request);
    }
    const tolvane::LaunchArguments& arguments = *request.open;
    tolvane::DesktopTrash trash;
    tolvane::ShellState state;
    state.trash = &trash;
    const tolvane::StartTarget target = tolvane::startUp(state, arguments);
    // Deletions, renames, moves and comments of the main window reach the catalogue at once.
    const tolvane::UserLocation catalogueLocation = tolvane::defaultCatalogueLocation();
    tolvane::CatalogueUpkeep upkeep(catalogueLocation.path, state.settingsPath);
    state.upkeep = &upkeep;
    state.cataloguePath = catalogueLocation.path;
    if (!target.message.empty()) {
        std::fprintf(stderr, "tolvane: %s\n", tolvane::visibleText(target.message).c_str());
    }
    {
        tolvane::MainWindowWidget window;
        window.setPlacementFile(state.settingsPath);
        tolvane::QtWindowSystem windowSystem(window);
        tolvane::MainWindow mainWindow(windowSystem, state);
        window.setEvents(&mainWindow);
        QObject::connect(&window, &tolvane::MainWindowWidget::ended, &application,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        // The catalogue window exists only once the user asks for it.
        std::unique_ptr<tolvane::CatalogueWindow> catalogue;
        // The panes and the catalogue follow what changes on disk while the window runs.
        tolvane::PaneWatcher paneWatcher(window, windowSystem, state);
        state.paneListed = [&] { paneWatcher.followPanes(); };
        tolvane::CatalogueWatch collectionWatch(upkeep);
        tolvane::WatchCoverage coverage;
        collectionWatch.coverageChanged = [&](const tolvane::WatchCoverage& changed) {
            QMetaObject::invokeMethod(
                &window,
                [&, changed] {
                    coverage = changed;
                    if (catalogue) {
                        showWatchCoverage(*catalogue, coverage, collectionWatch.options());
                    }
                },
                Qt::QueuedConnection);
        };
        collectionWatch.followCollection();
        // The upkeep works on a thread of its own; the window hears of it as an event.
        upkeep.changed = [&] {
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    if (catalogue) {
                        tolvane::guarded(catalogue.get(), [&] { catalogue->refreshFind(); });
                    }
                },
                Qt::QueuedConnection);
        };
        const auto showCatalogue = [&] {
            if (!catalogue) {
                const std::string root =
                    tolvane::startFolder(state.settingsPath, state.launchFolder);
                if (catalogueLocation.path.empty()) {
                    QMessageBox::warning(&window, tolvane::uiText("Catalogue"),
                                         tolvane::uiFormat("Aucun emplacement pour le "
                                                           "catalogue : %1$s.",
                                                           catalogueLocation.missing));
                    return;
                }
                try {
                    catalogue = std::make_unique<tolvane::CatalogueWindow>(
                        catalogueLocation.path, root, state.settingsPath);
                } catch (const std::exception& error) {
                    QMessageBox::warning(&window, tolvane::uiText("Catalogue"),
                                         tolvane::fromUtf8(tolvane::workFailureText(error)));
                    return;
                }
                QObject::connect(catalogue.get(), &tolvane::CatalogueWindow::mapActivated, &window,
                                 [&](const QByteArray& path) {
                                     tolvane::guarded(&window, [&] {
                                         tolvane::revealMapInUpperPane(
                                             tolvane::Shell{windowSystem, state},
                                             path.toStdString());
                                     });
                                     window.raise();
                                     window.activateWindow();
                                 });
                // The collection's folders may have changed: they are watched as they are now.
                for (const auto changed : {&tolvane::CatalogueWindow::updated,
                                           &tolvane::CatalogueWindow::foldersChanged}) {
                    QObject::connect(catalogue.get(), changed, &window,
                                     [&] { collectionWatch.followCollection(); });
                }
                showWatchCoverage(*catalogue, coverage, collectionWatch.options());
            }
            catalogue->show();
            catalogue->raise();
            catalogue->activateWindow();
            // What changed on disk since the last update comes in while the user looks.
            catalogue->bringUpToDate();
        };
        QObject::connect(&window, &tolvane::MainWindowWidget::catalogueRequested, &window,
                         [&] { tolvane::guarded(&window, showCatalogue); });
        QObject::connect(&window, &tolvane::MainWindowWidget::gameSettingsRequested, &window, [&] {
            tolvane::guarded(&window, [&] {
                tolvane::GameDialog dialog(state.settingsPath, &window);
                dialog.exec();
            });
        });
        // Before the application quits, which closes the catalogue window too.
        QObject::connect(&window, &tolvane::MainWindowWidget::ended, &window, [&] {
            tolvane::guarded(nullptr,
                             [&] { keepCatalogueSession(state.settingsPath, catalogue.get()); });
        });
        window.open();
        tolvane::guarded(&window, [&] {
            tolvane::showStartTarget(tolvane::Shell{windowSystem, state}, target);
            resumeCatalogue(state, showCatalogue, catalogue);
        });
        QApplication::exec();
        state.paneListed = nullptr;
        upkeep.stop();
        upkeep.changed = nullptr;
        catalogue.reset();
        window.setEvents(nullptr);
    }
    state.upkeep = nullptr;
    tolvane::shutDown(state);
    return 0;
}
