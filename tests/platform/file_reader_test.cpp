/*
 * Exercises FileReader on real files in temporary folders, then the functions that find the
 * executable and recognise directories. Reads take an absolute position and report their byte
 * count, so reaching the end is a short read and not a failure. Only regular files open, and a
 * refused open leaves the reader closed.
 */
#include "platform/file_reader.h"
#include "platform/process_paths.h"
#include "tests/support/fifo.h"
#include "tests/support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tolvane {
namespace {

TEST(FileReader, ReadsAtAbsolutePositionsAndStopsShortAtTheEnd) {
    test::TempDir folder;
    const auto path = folder.path() / "ten.bin";
    std::ofstream(path, std::ios::binary) << "0123456789";
    FileReader file;
    ASSERT_TRUE(file.open(path.c_str(), false));
    EXPECT_EQ(file.size32(), 10u);
    char buffer[8] = {};
    uint32_t bytesRead = 99;
    // Four bytes remain after position 6 of 10, so a request for 8 succeeds with a count of 4.
    ASSERT_TRUE(file.readAt(6, buffer, 8, &bytesRead));
    EXPECT_EQ(bytesRead, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    ASSERT_TRUE(file.readAt(2, buffer, 3, &bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "234");
    // In 32-bit arithmetic this position plus 8 would wrap to 7, which lies inside the file; the
    // read must still count as past the end.
    ASSERT_TRUE(file.readAt(0xFFFFFFFF, buffer, 8, &bytesRead));
    EXPECT_EQ(bytesRead, 0u);

    // The move hands over the open file, so the source must report itself closed and refuse reads.
    FileReader moved = std::move(file);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.readAt(0, buffer, 1, &bytesRead));
    EXPECT_TRUE(moved.isOpen());
}

TEST(FileReader, OpensOnlyExistingRegularFiles) {
    test::TempDir folder;
    FileReader file;
    EXPECT_FALSE(file.open((folder.path() / "absent").c_str(), false));
    EXPECT_FALSE(file.open(folder.path().c_str(), false));
    EXPECT_FALSE(file.isOpen());
}

TEST(FileReader, RefusesAFifoWithoutWaitingForAWriter) {
    test::TempDir folder;
    const auto fifo = folder.path() / "pipe.w3x";
    ASSERT_TRUE(test::makeFifo(fifo));
    for (const bool writeAccess : {false, true}) {
        // Starts at the value the test rejects, so a call that never finished cannot pass.
        bool opened = true;
        int error = 0;
        FileReader file;
        EXPECT_TRUE(test::returnsWithoutWaitingOn(fifo, [&] {
            opened = file.open(fifo.c_str(), writeAccess);
            // errno is copied at once, before a later call can change it.
            error = errno;
        }));
        EXPECT_FALSE(opened);
        EXPECT_EQ(error, EINVAL);
    }
}

TEST(ProcessPaths, KnowsTheExecutableAndDirectories) {
    const std::string self = executablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_FALSE(isExistingDirectory(self.c_str()));
    EXPECT_TRUE(isExistingDirectory(self.substr(0, self.rfind('/')).c_str()));
}

} // namespace
} // namespace tolvane
