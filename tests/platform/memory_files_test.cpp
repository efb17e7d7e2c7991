// File: memory_files_test.cpp
// The memory files' own promises to tests: the fault seam, read-only and held
// files, devices, directories and both separators.
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Access;
using platform::DosError;
using platform::FileCall;
using platform::Handle;
using platform::MemoryFiles;

// Each test runs on a new fixture, so the faults, locks and open handles of one test cannot reach
// the next.
class MemoryFilesTest : public ::testing::Test {
 protected:
  MemoryFilesTest() { files.files["C:\\A.TXT"] = "abcdef"; }

  // Returns a value, so it can only use EXPECT: gtest's ASSERT macros need a void function. After
  // a failed open the test goes on with whatever h holds.
  Handle open_a(Access access = Access::read_write) {
    Handle h = -1;
    EXPECT_EQ(files.open("C:\\A.TXT", access, h), DosError::none);
    return h;
  }

  MemoryFiles files;
};

TEST_F(MemoryFilesTest, fail_call_counts_calls_of_every_kind) {
  Handle h = open_a();
  // The count starts here, not at the open: the seek is call 1 and the first read is call 2.
  files.fail_call(2, DosError::device_error);
  char buffer[8];
  size_t got = 0;
  EXPECT_EQ(files.seek(h, 1), DosError::none);
  EXPECT_EQ(files.read(h, buffer, 2, got), DosError::device_error);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(files.read(h, buffer, 2, got), DosError::none) << "a fault hits once";
  EXPECT_EQ(std::string(buffer, got), "bc") << "the failed read moved nothing";
  // This total does include the open: open, seek and two reads make 4.
  EXPECT_EQ(files.calls(), 4);
}

TEST_F(MemoryFilesTest, fail_nth_counts_one_kind_only) {
  Handle h = open_a();
  // Each kind has its own count, so the seeks between don't matter: the second write fails
  // although it is the fourth call after this.
  files.fail_nth(FileCall::write, 2, DosError::disk_full);
  files.fail_nth(FileCall::close, 1, DosError::device_error);
  size_t written = 0;
  EXPECT_EQ(files.seek(h, 6), DosError::none);
  EXPECT_EQ(files.write(h, "gh", 2, written), DosError::none);
  EXPECT_EQ(files.seek(h, 8), DosError::none);
  EXPECT_EQ(files.write(h, "ij", 2, written), DosError::disk_full);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(files.files["C:\\A.TXT"], "abcdefgh");
  EXPECT_EQ(files.close(h), DosError::device_error);
  EXPECT_EQ(files.open_handles(), 0u) << "a failed close still gives the handle back";
}

TEST_F(MemoryFilesTest, short_writes_store_fewer_bytes_and_report_success) {
  Handle h = open_a();
  // The 3 is how many bytes go missing, not how many are stored: 5 - 3 leaves 2, "12". With no
  // error returned, only the written count shows the loss.
  files.fail_nth(FileCall::write, 1, DosError::none, 3);
  size_t written = 0;
  EXPECT_EQ(files.seek(h, 6), DosError::none);
  EXPECT_EQ(files.write(h, "12345", 5, written), DosError::none);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(files.files["C:\\A.TXT"], "abcdef12");
}

TEST_F(MemoryFilesTest, read_only_and_held_files) {
  files.read_only.insert("C:\\A.TXT");
  Handle h = -1;
  EXPECT_EQ(files.open("C:\\A.TXT", Access::write, h), DosError::access_denied);
  EXPECT_EQ(files.open("C:\\A.TXT", Access::read_write, h), DosError::access_denied);
  EXPECT_EQ(files.create("C:\\A.TXT", h), DosError::access_denied);
  EXPECT_EQ(files.open("C:\\A.TXT", Access::read, h), DosError::none);
  // Unlike read_only, this refuses even an open for reading.
  files.locked.insert("C:\\A.TXT");
  EXPECT_EQ(files.open("C:\\A.TXT", Access::read, h), DosError::sharing_violation);
  // The refused create must not have emptied the file.
  EXPECT_EQ(files.files["C:\\A.TXT"], "abcdef");
}

TEST_F(MemoryFilesTest, directories_separators_and_the_current_directory) {
  Handle h = -1;
  EXPECT_EQ(files.create("C:\\UP\\X", h), DosError::path_not_found);
  // A create needs its parent directory listed here; the same file was refused just before.
  files.directories.insert("C:\\UP");
  EXPECT_EQ(files.create("C:/UP/X", h), DosError::none);
  EXPECT_EQ(files.files.count("C:\\UP\\X"), 1u) << "either separator names the file";
  files.current_dir = "UP";
  std::string directory;
  EXPECT_EQ(files.current_directory('C', directory), DosError::none);
  EXPECT_EQ(directory, "UP");
}

TEST_F(MemoryFilesTest, devices_collect_what_is_written) {
  Handle h = -1;
  ASSERT_EQ(files.open_device("LPT3", Access::write, h), DosError::none);
  EXPECT_TRUE(files.is_char_device(h));
  size_t written = 0;
  files.write(h, "ab", 2, written);
  files.write(h, "cd", 2, written);
  // The second write adds to the first instead of replacing it.
  EXPECT_EQ(files.devices["LPT3"], "abcd");
  EXPECT_EQ(files.open_device("PRN", Access::write, h), DosError::unknown_unit);
}

}  // namespace
