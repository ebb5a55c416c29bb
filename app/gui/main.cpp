// Tolvane's desktop program: start-up, the main window until the user closes it, shutdown.

#include "app/gui/mainwindowwidget.h"
#include "app/gui/qtwindowsystem.h"
#include "app/main_window.h"
#include "app/startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    // The message boxes' buttons in the user's language, as the system's own would be.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    tolvane::ShellState state;
    tolvane::startUp(state);
    {
        tolvane::MainWindowWidget window;
        tolvane::QtWindowSystem windowSystem(window);
        tolvane::MainWindow mainWindow(windowSystem, state);
        window.setEvents(&mainWindow);
        QObject::connect(&window, &tolvane::MainWindowWidget::ended, &application,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        window.open();
        QApplication::exec();
        window.setEvents(nullptr);
    }
    tolvane::shutDown(state);
    return 0;
}
