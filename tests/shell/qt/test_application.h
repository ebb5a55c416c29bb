#pragma once

#include <QApplication>

namespace tolvane::test {

// The suite's one QApplication, made by the first test that needs it and kept for the run.
inline void ensureApplication() {
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "shell_qt_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

} // namespace tolvane::test
