#include "platform/error_reason.h"
#include "platform/i18n.h"
#include "tests/support/language_guard.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ErrorReason, TheUsualReasonsAreInTheLanguageInUseAndOthersAreTheSystems) {
    struct Case {
        int error;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {ENOENT, "aucun fichier ou dossier de ce nom", "no such file or folder"},
        {EACCES, "permission refusée", "permission denied"},
        {ENOSPC, "le disque est plein", "the disk is full"},
        {EEXIST, "le fichier existe déjà", "the file already exists"},
        {ENOTEMPTY, "le dossier n'est pas vide", "the folder is not empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorReason(c.error), c.french) << c.error;
    }
    {
        const test::LanguageGuard english("en");
        ASSERT_TRUE(english.used());
        for (const Case& c : cases) {
            EXPECT_EQ(errorReason(c.error), c.english) << c.error;
        }
    }
    // A reason without a text of its own is the system's.
    EXPECT_EQ(errorReason(EPROTO), std::strerror(EPROTO));
}

} // namespace
} // namespace tolvane
