// File: file_close_test.cpp
// Closing channels over files in memory, and the close that a refused read or
// write makes before its error is raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/textfile.h"
#include "tests/runtime/textfile_fixture.h"

namespace {

using platform::DosError;
using platform::FileCall;
using rt::OpenMode;
using testing_support::error_of;
using testing_support::TextFileTest;

// ---------------------------------------------------------------------------
// Closing

TEST_F(TextFileTest, closing_skips_channels_that_are_not_open) {
  rt::file_open("A.TXT", 1, -1, OpenMode::Output);
  rt::file_open("B.TXT", 3, -1, OpenMode::Output);
  put(1, "one");
  put(3, "three");
  rt::file_close({2, 3, 300, 0});
  EXPECT_EQ(file("B.TXT"), "three");
  EXPECT_EQ(file("A.TXT"), "") << "channel 1 is still buffering";
  EXPECT_TRUE(is_open(1));
  rt::file_close({});
  EXPECT_EQ(file("A.TXT"), "one");
  EXPECT_EQ(files.open_handles(), 0u);
  rt::file_close({1});  // nothing left: no error
}

// A channel's entry, once looked up, is kept for its next lookups: a closed
// channel is no longer found, and its number opened again finds the new file,
// whether it was closed by a close or by a refused write.
TEST_F(TextFileTest, a_closed_channel_is_not_found_and_its_number_reaches_the_next_file) {
  rt::file_open("A.TXT", 2, -1, OpenMode::Output);
  rt::file_open("B.TXT", 3, -1, OpenMode::Output);
  put(2, "a");
  put(3, "b");
  rt::file_close({2});
  EXPECT_FALSE(is_open(2));
  EXPECT_EQ(error_of([] { put(2, "lost"); }), rt::kBadFileNameOrNumber);
  rt::file_open("C.TXT", 2, -1, OpenMode::Output);
  put(2, "c");
  put(3, "b");
  files.fail_nth(FileCall::write, 1, DosError::disk_full);
  EXPECT_EQ(error_of([] { rt::file_close({3}); }), rt::kDiskFull);
  EXPECT_FALSE(is_open(3));
  rt::file_open("D.TXT", 3, -1, OpenMode::Output);
  put(3, "d");
  rt::file_close({});
  EXPECT_EQ(file("A.TXT"), "a");
  EXPECT_EQ(file("C.TXT"), "c");
  EXPECT_EQ(file("D.TXT"), "d");
}

// The end of a run closes its written files durably: each file's data is
// synced after its last write, a replacement is put in place only after that,
// and both happen before the run returns its exit status. A file only read
// (also on a Random channel, as GLEANLOG reads CALLERS) is not synced.
TEST_F(TextFileTest, the_end_of_a_run_syncs_each_written_file_before_its_rename) {
  file("UPLOADLG.DEF") = "OLD\r\n";
  file("BULLET7") = "OLD BULLETIN\r\n";
  file("POSTMAKR.CFG") = "cfg\r\n";
  file("CALLERS") = std::string(64, 'r');
  static const rt::ModuleRecord kModule{"POSTMAKR", false, false};
  int status = run_main(kModule, [] {
    rt::file_open("POSTMAKR.CFG", 3, -1, OpenMode::Input);
    rt::file_read_item(3);
    rt::file_open("CALLERS", 4, 64, OpenMode::Random);
    rt::record_get(4, 1);
    rt::file_open("UPLOADLG.DEF", 1, -1, OpenMode::Append);
    rt::file_open("BULLET7", 2, -1, OpenMode::Output);
    put(1, "NEW\r\n");
    put(2, "NEW BULLETIN\r\n");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files.journal, (std::vector<std::string>{
                               "close C:\\BULLET7",       // the file opened once as it always was
                               "close C:\\POSTMAKR.CFG",  // read only: not synced
                               "close C:\\CALLERS",
                               "write C:\\UPLOADLG.DEF",
                               "sync C:\\UPLOADLG.DEF",
                               "close C:\\UPLOADLG.DEF",
                               "write C:\\BULLET7",
                               "sync C:\\BULLET7",
                               "rename C:\\BULLET7",
                               "close C:\\BULLET7",
                           }));
  EXPECT_EQ(file("BULLET7"), "NEW BULLETIN\r\n");
  EXPECT_EQ(file("UPLOADLG.DEF"), "OLD\r\nNEW\r\n");
}

TEST_F(TextFileTest, a_failing_close_leaves_the_other_channels_to_close) {
  rt::file_open("A.TXT", 1, -1, OpenMode::Output);
  rt::file_open("B.TXT", 2, -1, OpenMode::Output);
  put(1, "aaa");
  put(2, "bbb");
  files.fail_nth(FileCall::write, 1, DosError::disk_full);
  EXPECT_EQ(error_of([] { rt::file_close_all(); }), rt::kDiskFull);
  EXPECT_FALSE(is_open(1));
  EXPECT_TRUE(is_open(2));
  rt::file_close_all();
  EXPECT_EQ(file("A.TXT"), "");
  EXPECT_EQ(file("B.TXT"), "bbb");
  EXPECT_EQ(files.open_handles(), 0u);
}

// ---------------------------------------------------------------------------
// Refused reads and writes

// Output writes a replacement of its file: a failed write throws it away and
// leaves the old file whole. Append keeps what reached the file before.
TEST_F(TextFileTest, refused_writes_close_the_channel_first) {
  struct Case {
    const char* name;
    DosError error;
    size_t short_by;
    int code;
    std::string appended;
  };
  const Case cases[] = {
      {"disk full", DosError::disk_full, 0, rt::kDiskFull, ""},
      // What a full disk took of a line is cut off again: whole lines only.
      {"short write", DosError::none, 2, rt::kDiskFull, ""},
      {"short write after a whole line", DosError::none, 2, rt::kDiskFull, "hello\r\n"},
      {"permission denied", DosError::access_denied, 0, rt::kPathFileAccessError, ""},
      {"sharing violation", DosError::sharing_violation, 0, rt::kPermissionDenied, ""},
      {"write-protected", DosError::write_protected, 0, rt::kPermissionDenied, ""},
      {"drive failure", DosError::device_error, 0, rt::kDeviceIOError, ""},
      {"drive not ready", DosError::drive_not_ready, 0, rt::kDiskNotReady, ""},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::Output, OpenMode::Append}) {
      SCOPED_TRACE(std::string(c.name) + (mode == OpenMode::Output ? ", output" : ", append"));
      file("OUT.TXT") = "old\r\n";
      rt::file_open("OUT.TXT", 1, -1, mode);
      put(1, c.appended.empty() ? "hello world" : "hello\r\nworld");
      files.fail_nth(FileCall::write, 1, c.error, c.short_by);
      EXPECT_EQ(error_of([] { rt::file_close({1}); }), c.code);
      EXPECT_FALSE(is_open(1));
      EXPECT_EQ(files.open_handles(), 0u);
      EXPECT_EQ(file("OUT.TXT"), "old\r\n" + (mode == OpenMode::Output ? "" : c.appended));
    }
  }
}

TEST_F(TextFileTest, disk_full_in_a_later_block_keeps_the_blocks_before_it) {
  std::string text;
  for (int i = 0; text.size() < 400000; ++i) text += std::to_string(i) + ",";
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Append);
  files.fail_nth(FileCall::write, 2, DosError::disk_full);
  int code = error_of([&] {
    for (size_t at = 0; at < text.size(); at += 512) put(1, text.substr(at, 512));
  });
  EXPECT_EQ(code, rt::kDiskFull);
  EXPECT_FALSE(is_open(1));
  const std::string& left = file("OUT.TXT");
  EXPECT_GT(left.size(), 0u);
  EXPECT_LT(left.size(), text.size());
  EXPECT_EQ(left, text.substr(0, left.size()));
}

// The steps that make a written file durable and put a replacement in place
// fail as a write does: the channel is closed first, and a replacement is
// thrown away, so the old file stays whole.
TEST_F(TextFileTest, a_failed_sync_or_replacement_closes_the_channel) {
  const struct {
    const char* name;
    OpenMode mode;
    FileCall call;
    std::string left;
  } cases[] = {
      {"output, sync", OpenMode::Output, FileCall::sync, "old\r\n"},
      {"output, rename", OpenMode::Output, FileCall::commit, "old\r\n"},
      {"append, sync", OpenMode::Append, FileCall::sync, "old\r\nnew"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    file("OUT.TXT") = "old\r\n";
    rt::file_open("OUT.TXT", 1, -1, c.mode);
    put(1, "new");
    files.fail_nth(c.call, 1, DosError::write_protected);
    EXPECT_EQ(error_of([] { rt::file_close({1}); }), rt::kPermissionDenied);
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(files.open_handles(), 0u);
    EXPECT_EQ(file("OUT.TXT"), c.left);
  }
}

TEST_F(TextFileTest, refused_reads_close_the_channel_first) {
  struct Case {
    const char* name;
    DosError error;
    bool char_device;
    int code;
  };
  const Case cases[] = {
      {"refused", DosError::access_denied, false, rt::kPathFileAccessError},
      {"locked", DosError::lock_violation, false, rt::kPermissionDenied},
      {"unknown medium", DosError::unknown_media, false, rt::kDiskMediaError},
      {"refused on a character device", DosError::access_denied, true, rt::kDeviceIOError},
      {"timeout on a character device", DosError::device_timeout, true, rt::kDeviceTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("IN.TXT") = "data\r\n";
    files.char_devices.clear();
    if (c.char_device) files.char_devices.insert("C:\\IN.TXT");
    rt::file_open("IN.TXT", 1, -1, OpenMode::Input);
    files.fail_nth(FileCall::read, 1, c.error);
    EXPECT_EQ(error_of([] { rt::file_read_item(1); }), c.code);
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(files.open_handles(), 0u);
  }
}

}  // namespace
