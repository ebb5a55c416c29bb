// Tolvane's desktop program: start-up, the main window until the user closes it, shutdown.
// `tolvane PATH` (the desktop entry's "Open with") opens the window on PATH's folder with PATH
// selected, or on PATH itself when it is a folder; without an argument the start folder is the
// usual one.

#include "app/catalogue_view.h"
#include "app/gui/cataloguewindow.h"
#include "app/gui/mainwindowwidget.h"
#include "app/gui/qtwindowsystem.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/i18n.h"
#include "platform/trash.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    // After QApplication, which sets the locale from the environment.
    tolvane::startTranslations();
    // The standard buttons of the message boxes in the same language, from Qt's translations.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QString::fromStdString(tolvane::currentLanguage())),
                     QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    // QApplication has taken its own options out of argv; the first one left is PATH, as the
    // file system names it.
    std::optional<std::string> path;
    if (argc > 1) {
        path = argv[1];
    }
    tolvane::DesktopTrash trash;
    tolvane::ShellState state;
    state.trash = &trash;
    const tolvane::StartTarget target = tolvane::startUp(state, path);
    if (!target.message.empty()) {
        std::fprintf(stderr, "tolvane: %s\n", target.message.c_str());
    }
    {
        tolvane::MainWindowWidget window;
        tolvane::QtWindowSystem windowSystem(window);
        tolvane::MainWindow mainWindow(windowSystem, state);
        window.setEvents(&mainWindow);
        QObject::connect(&window, &tolvane::MainWindowWidget::ended, &application,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        // The catalogue window exists only once the user asks for it.
        std::unique_ptr<tolvane::CatalogueWindow> catalogue;
        QObject::connect(&window, &tolvane::MainWindowWidget::catalogueRequested, &window, [&] {
            if (!catalogue) {
                std::string root = tolvane::startFolder(state.settingsPath);
                if (root.empty()) {
                    root = state.upperPane.folder;
                }
                try {
                    catalogue = std::make_unique<tolvane::CatalogueWindow>(
                        tolvane::defaultCataloguePath(), root, state.settingsPath);
                } catch (const tolvane::CatalogueError& error) {
                    QMessageBox::warning(&window, QStringLiteral("Catalogue"),
                                         QString::fromUtf8(error.what()));
                    return;
                }
                QObject::connect(catalogue.get(), &tolvane::CatalogueWindow::mapActivated, &window,
                                 [&](const QByteArray& path) {
                                     tolvane::revealMapInUpperPane(
                                         tolvane::Shell{windowSystem, state}, path.toStdString());
                                     window.raise();
                                     window.activateWindow();
                                 });
            }
            catalogue->show();
            catalogue->raise();
            catalogue->activateWindow();
        });
        window.open();
        tolvane::showStartTarget(tolvane::Shell{windowSystem, state}, target);
        QApplication::exec();
        catalogue.reset();
        window.setEvents(nullptr);
    }
    tolvane::shutDown(state);
    return 0;
}
