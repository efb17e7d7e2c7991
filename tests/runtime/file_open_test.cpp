// File: file_open_test.cpp
// Opening channels over files in memory: the checks in their order, the errors
// of each mode, sharing a file, the access that can be had, the write position
// of Append, and the modes each channel is read or written in.
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/textfile.h"
#include "tests/runtime/textfile_fixture.h"

namespace {

using platform::DosError;
using platform::FileCall;
using rt::OpenMode;
using testing_support::error_of;
using testing_support::TextFileTest;

// Opens channels in the four modes over the in-memory files and checks the error raised, whether
// the channel is open, how many handles are held and what the file contains. Failures are planted
// with fail_nth, which makes the nth coming call of one kind fail with a given DosError, so it is
// set just before the step it is meant for. error_of turns a raised error into its code and gives
// -1 when there is none. A refused open must leave neither a channel nor a handle behind, and
// later tests carry on from the open to the first read, write or close.
TEST_F(TextFileTest, open_checks_run_in_order) {
  file("X") = "x";
  // Channel 7 stays open through the whole table, for the row that opens a channel already in use.
  rt::file_open("X", 7, -1, OpenMode::Input);
  struct Case {
    const char* name;
    std::string file_name;
    int channel;
    int record_length;
    OpenMode mode;
    int code;
  };
  // Several rows break two rules at once, and the code tells which check comes first. "A<B" on
  // channel 0 gives kBadFileName, so the name goes before the channel; X on channel 7 with length
  // 0 gives kFileAlreadyOpen, so the channel goes before the record length; KYBD: with length 0
  // for Output gives kIllegalFunctionCall, so the length goes before the device's mode. A record
  // length of -1 passes as none given, while 0 and -2 are refused.
  const Case cases[] = {
      {"empty name before channel", "", 0, 0, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"bad name before channel", "A<B", 0, -1, OpenMode::Input, rt::kBadFileName},
      {"unknown drive before channel", "Q:X", 0, -1, OpenMode::Input, rt::kDeviceUnavailable},
      {"channel 0", "X", 0, -1, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"channel 256", "X", 256, -1, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"negative channel", "X", -3, -1, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"open channel before record length", "X", 7, 0, OpenMode::Input, rt::kFileAlreadyOpen},
      {"record length 0", "X", 1, 0, OpenMode::Input, rt::kIllegalFunctionCall},
      {"record length -2", "X", 1, -2, OpenMode::Random, rt::kIllegalFunctionCall},
      {"record length before device mode", "KYBD:", 1, 0, OpenMode::Output,
       rt::kIllegalFunctionCall},
      {"device channel before mode", "KYBD:", 0, -1, OpenMode::Output, rt::kBadFileNameOrNumber},
      {"keyboard for output", "KYBD:", 1, -1, OpenMode::Output, rt::kBadFileMode},
      {"device names ignore case", "kybd:", 1, -1, OpenMode::Append, rt::kBadFileMode},
      {"screen for input", "SCRN:", 1, -1, OpenMode::Input, rt::kBadFileMode},
      {"console for random", "CONS:", 1, -1, OpenMode::Random, rt::kBadFileMode},
      {"printer for input", "LPT2:", 1, -1, OpenMode::Input, rt::kBadFileMode},
      {"printer mode before options", "LPT1:X", 1, -1, OpenMode::Input, rt::kBadFileMode},
      {"printer options", "LPT1:FAST", 1, -1, OpenMode::Output, rt::kBadFileName},
      {"printer options BIN and more", "LPT3:BIN X", 1, -1, OpenMode::Output, rt::kBadFileName},
      {"pipe", "PIPE:", 1, -1, OpenMode::Input, rt::kDeviceUnavailable},
      {"pipe for output", "pipe:x", 1, -1, OpenMode::Output, rt::kDeviceUnavailable},
      {"missing file for input", "NONE.TXT", 1, -1, OpenMode::Input, rt::kFileNotFound},
      {"missing directory for input", "NODIR\\A", 1, -1, OpenMode::Input, rt::kPathNotFound},
      {"missing directory for output", "NODIR\\A", 1, -1, OpenMode::Output, rt::kPathNotFound},
      {"missing directory for append", "NODIR\\A", 1, -1, OpenMode::Append, rt::kPathNotFound},
      {"missing directory for random", "NODIR\\A", 1, -1, OpenMode::Random, rt::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of([&] { rt::file_open(c.file_name, c.channel, c.record_length, c.mode); }),
              c.code);
    // The rows with a usable channel number share channel 1. If one of them left it open, the rows
    // after it would stop at kFileAlreadyOpen instead of reaching their own check.
    EXPECT_FALSE(is_open(1));
  }
  EXPECT_EQ(files.open_handles(), 1u) << "only channel 7 holds a handle";
  // Input must not create the file it fails to find, unlike the other three modes.
  EXPECT_FALSE(exists("NONE.TXT"));
}

// Output and Append are refused while another channel has the file, but Input and Random may join
// a reader. The rule depends on who comes second: once Append holds the file alone, a later Input
// is let in.
TEST_F(TextFileTest, a_writer_needs_the_file_for_itself) {
  file("UPLOADLG.DEF") = "line\r\n";
  rt::file_open("UPLOADLG.DEF", 1, -1, OpenMode::Input);
  // Files are matched by their normalised path, so the lower-case name here and the full path
  // below both count as the file on channel 1.
  EXPECT_EQ(error_of([] { rt::file_open("uploadlg.def", 2, -1, OpenMode::Output); }),
            rt::kFileAlreadyOpen);
  EXPECT_EQ(error_of([] { rt::file_open("C:\\UPLOADLG.DEF", 2, -1, OpenMode::Append); }),
            rt::kFileAlreadyOpen);
  rt::file_open("UPLOADLG.DEF", 2, -1, OpenMode::Input);
  rt::file_open("UPLOADLG.DEF", 3, -1, OpenMode::Random);
  EXPECT_EQ(rt::file_read_item(1), "line") << "the other channels are untouched";
  // The refused Output must be stopped before it can empty the file that channel 1 is reading.
  EXPECT_EQ(file("UPLOADLG.DEF"), "line\r\n");
  // An empty list closes every channel; the Append that follows needs the file free of the three
  // readers.
  rt::file_close({});
  rt::file_open("UPLOADLG.DEF", 1, -1, OpenMode::Append);
  EXPECT_EQ(error_of([] { rt::file_open("UPLOADLG.DEF", 2, -1, OpenMode::Input); }), -1)
      << "a reader may join a writer";
}

TEST_F(TextFileTest, open_errors_of_each_mode) {
  // One refused or failing call of the file system, and what each mode makes of it.
  struct Case {
    const char* name;
    OpenMode mode;
    bool exists;
    FileCall call;
    DosError error;
    int code;
  };
  // The same file system error can give a different code in each mode. Running out of handles
  // while opening is kFileNotFound for Input, kTooManyFiles for Output and kPathFileAccessError
  // for Append and Random. Rows with FileCall::create have no file beforehand, because creation is
  // reached only when the file is missing.
  const Case cases[] = {
      {"input: refused", OpenMode::Input, true, FileCall::open, DosError::access_denied,
       rt::kPathFileAccessError},
      {"input: held by another program", OpenMode::Input, true, FileCall::open,
       DosError::sharing_violation, rt::kPermissionDenied},
      {"input: locked", OpenMode::Input, true, FileCall::open, DosError::lock_violation,
       rt::kPermissionDenied},
      {"input: no handles", OpenMode::Input, true, FileCall::open, DosError::no_handles,
       rt::kFileNotFound},
      {"input: drive not ready", OpenMode::Input, true, FileCall::open, DosError::drive_not_ready,
       rt::kDiskNotReady},
      {"input: unknown medium", OpenMode::Input, true, FileCall::open, DosError::unknown_media,
       rt::kDiskMediaError},
      {"input: drive failure", OpenMode::Input, true, FileCall::open, DosError::device_error,
       rt::kDeviceIOError},
      {"output: refused", OpenMode::Output, true, FileCall::open, DosError::access_denied,
       rt::kPathFileAccessError},
      {"output: held", OpenMode::Output, true, FileCall::open, DosError::sharing_violation,
       rt::kPermissionDenied},
      {"output: no handles", OpenMode::Output, true, FileCall::open, DosError::no_handles,
       rt::kTooManyFiles},
      {"append: no handles", OpenMode::Append, true, FileCall::open, DosError::no_handles,
       rt::kPathFileAccessError},
      {"random: no handles", OpenMode::Random, true, FileCall::open, DosError::no_handles,
       rt::kPathFileAccessError},
      {"output: write-protected", OpenMode::Output, true, FileCall::open, DosError::write_protected,
       rt::kPermissionDenied},
      {"output: directory full", OpenMode::Output, false, FileCall::create,
       DosError::directory_full, rt::kTooManyFiles},
      {"append: directory full", OpenMode::Append, false, FileCall::create,
       DosError::directory_full, rt::kTooManyFiles},
      {"random: creation refused", OpenMode::Random, false, FileCall::create,
       DosError::access_denied, rt::kPathFileAccessError},
      {"output: creation missing", OpenMode::Output, false, FileCall::create, DosError::not_found,
       rt::kFileNotFound},
      {"output: creation without handles", OpenMode::Output, false, FileCall::create,
       DosError::no_handles, rt::kTooManyFiles},
      {"append: creation without handles", OpenMode::Append, false, FileCall::create,
       DosError::no_handles, rt::kPathFileAccessError},
      {"random: creation on a full disk", OpenMode::Random, false, FileCall::create,
       DosError::disk_full, rt::kPathFileAccessError},
      {"output: creation not ready", OpenMode::Output, false, FileCall::create,
       DosError::drive_not_ready, rt::kDiskNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by the row before would keep a creation row from ever reaching its create call.
    files.files.clear();
    if (c.exists) file("F.TXT") = "content";
    files.fail_nth(c.call, 1, c.error);
    EXPECT_EQ(error_of([&] { rt::file_open("F.TXT", 1, -1, c.mode); }), c.code);
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(files.open_handles(), 0u);
    if (c.exists) {
      // A refused open for Output must leave the old text whole, not an emptied file.
      EXPECT_EQ(file("F.TXT"), "content");
    }
  }
}

TEST_F(TextFileTest, read_only_files_by_mode) {
  file("RO.TXT") = "kept";
  // The set holds full normalised paths, so the drive and the upper case are needed for the entry
  // to match.
  files.read_only.insert("C:\\RO.TXT");
  EXPECT_EQ(error_of([] { rt::file_open("RO.TXT", 1, -1, OpenMode::Output); }),
            rt::kPathFileAccessError);
  EXPECT_EQ(error_of([] { rt::file_open("RO.TXT", 1, -1, OpenMode::Append); }),
            rt::kPathFileAccessError);
  EXPECT_EQ(files.open_handles(), 0u);
  // Random falls back to the access it can get: here reading only.
  rt::file_open("RO.TXT", 1, 4, OpenMode::Random);
  // With records of 4 bytes, record 1 is the whole text "kept".
  rt::record_get(1, 1);
  EXPECT_EQ(rt::record_text(1), "kept");
  // The open succeeded with reading only, so the refusal comes at the first write. It then closes
  // the channel like any other failed write.
  EXPECT_EQ(error_of([] { put(1, "x"); }), rt::kPathFileAccessError);
  EXPECT_FALSE(is_open(1)) << "a refused write closes the channel";
  EXPECT_EQ(file("RO.TXT"), "kept");
  EXPECT_EQ(files.open_handles(), 0u);
}

TEST_F(TextFileTest, append_that_could_only_write_is_refused) {
  file("A.TXT") = "a";
  // Only the first open call is refused, so the next try, for writing alone, gets a handle. Append
  // cannot use it, since it has to read the end of the file to find its write position, and it
  // must give the handle back before raising the error.
  files.fail_nth(FileCall::open, 1, DosError::access_denied);
  EXPECT_EQ(error_of([] { rt::file_open("A.TXT", 1, -1, OpenMode::Append); }),
            rt::kPathFileAccessError);
  EXPECT_EQ(files.open_handles(), 0u) << "the write-only handle was closed again";
}

TEST_F(TextFileTest, random_falls_back_to_write_only_access) {
  file("R.DAT") = "abcd";
  // Random asks for reading and writing first, then for writing alone, then for reading alone. One
  // refusal therefore leaves a write-only channel here, while the read-only file above refuses the
  // first two tries and ends up readable. The open itself raises nothing; the error appears at the
  // first record_get, which also closes the channel.
  files.fail_nth(FileCall::open, 1, DosError::access_denied);
  rt::file_open("R.DAT", 1, 2, OpenMode::Random);
  EXPECT_EQ(error_of([] { rt::record_get(1, 1); }), rt::kPathFileAccessError);
  EXPECT_FALSE(is_open(1));
}

TEST_F(TextFileTest, random_on_a_missing_file_creates_it_empty) {
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  EXPECT_TRUE(exists("CALLERS"));
  EXPECT_EQ(file("CALLERS"), "");
  EXPECT_EQ(rt::file_length(1), 0);
  EXPECT_FALSE(rt::file_at_end(1)) << "no record has been read short yet";
}

// ---------------------------------------------------------------------------
// Append

TEST_F(TextFileTest, append_places_the_write_position) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // The text is 301 bytes long, so its last 128 start at offset 173 and the Ctrl-Z at offset 0
  // lies outside them. It is kept as data and NEW goes to the very end.
  const std::string long_text = "\x1A" + std::string(298, 'a') + "\r\n";
  // New text overwrites from the Ctrl-Z on and nothing behind it is cut off. In
  // "ab\r\n\032cd\032efgh" the three letters of NEW replace the Ctrl-Z, c and d. The 200-byte rows
  // have their Ctrl-Z at offset 72, the first of the last 128 bytes: NEW covers it and two b's,
  // leaving 125, while an added line end makes five bytes and leaves 123. Whether a line end is
  // needed depends on the bytes before the Ctrl-Z, which in these rows lie outside the last 128.
  const Case cases[] = {
      {"empty file", "", "NEW"},
      {"plain end", "line\r\n", "line\r\nNEW"},
      {"over a final Ctrl-Z", "line\r\n\x1A", "line\r\nNEW"},
      {"over the first Ctrl-Z, the rest stays", "ab\r\n\032cd\032efgh", "ab\r\nNEW\032efgh"},
      {"a Ctrl-Z before the last 128 bytes is not looked at", long_text, long_text + "NEW"},
      {"a Ctrl-Z at the start of the last 128 bytes",
       std::string(70, 'a') + "\r\n\x1A" + std::string(127, 'b'),
       std::string(70, 'a') + "\r\nNEW" + std::string(125, 'b')},
      // A last line left without its line end (a crash, an editor) is ended
      // first, so that the first new line does not join it.
      {"a last line without a line end", "line", "line\r\nNEW"},
      {"a last line ended by a CR alone", "line\r", "line\r\nNEW"},
      {"an unended line before a Ctrl-Z", "line\x1A", "line\r\nNEW"},
      {"an unended line before the Ctrl-Z at the start of the last 128 bytes",
       std::string(72, 'a') + "\x1A" + std::string(127, 'b'),
       std::string(72, 'a') + "\r\nNEW" + std::string(123, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("LOG.DEF") = c.before;
    rt::file_open("LOG.DEF", 2, -1, OpenMode::Append);
    put(2, "NEW");
    // Written text may wait in the channel's buffer, so the file is compared only after the close.
    rt::file_close({2});
    EXPECT_EQ(file("LOG.DEF"), c.after);
  }
}

// The missing line end is written together with the first new text, not by the open or the close,
// so a channel that writes nothing changes nothing.
TEST_F(TextFileTest, append_of_nothing_leaves_an_unended_line_as_it_is) {
  file("LOG.DEF") = "line";
  rt::file_open("LOG.DEF", 2, -1, OpenMode::Append);
  rt::file_close({2});
  EXPECT_EQ(file("LOG.DEF"), "line");
}

TEST_F(TextFileTest, append_creates_a_missing_file) {
  rt::file_open("UPLOADLG.DEF", 2, -1, OpenMode::Append);
  // A new file has no earlier line to end, so the text starts at the first byte with no line end
  // before it.
  put(2, "first");
  rt::file_close({2});
  EXPECT_EQ(file("UPLOADLG.DEF"), "first");
}

TEST_F(TextFileTest, a_failing_append_position_opens_nothing) {
  file("LOG.DEF") = "abc";
  // Append reads the end of the file while it opens, so a failing read is raised by file_open
  // itself. By then a handle is held, and it must be released.
  files.fail_nth(FileCall::read, 1, DosError::device_error);
  EXPECT_EQ(error_of([] { rt::file_open("LOG.DEF", 2, -1, OpenMode::Append); }),
            rt::kDeviceIOError);
  EXPECT_FALSE(is_open(2));
  EXPECT_EQ(files.open_handles(), 0u);
}

// ---------------------------------------------------------------------------
// What each mode may do

TEST_F(TextFileTest, wrong_modes_and_channels_for_reading_and_writing) {
  file("IN.TXT") = "x";
  rt::file_open("IN.TXT", 1, -1, OpenMode::Input);
  rt::file_open("OUT.TXT", 2, -1, OpenMode::Output);
  rt::file_open("APP.TXT", 3, -1, OpenMode::Append);
  EXPECT_EQ(error_of([] { rt::file_sink(1); }), rt::kBadFileMode);
  // Reading an item from a channel open for writing counts as reading past the end, whereas
  // file_at_end on the same channel reports the wrong mode.
  EXPECT_EQ(error_of([] { rt::file_read_item(2); }), rt::kInputPastEndOfFile);
  EXPECT_EQ(error_of([] { rt::file_read_item(3); }), rt::kInputPastEndOfFile);
  EXPECT_EQ(error_of([] { rt::file_at_end(2); }), rt::kBadFileMode);
  EXPECT_EQ(error_of([] { rt::file_at_end(3); }), rt::kBadFileMode);
  // Numbers that file_open refuses, such as 0 and 256, and a number that is merely not open, such
  // as 4, raise the same code in all four calls.
  for (int channel : {0, 4, 255, 256, -1}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(error_of([&] { rt::file_read_item(channel); }), rt::kBadFileNameOrNumber);
    EXPECT_EQ(error_of([&] { rt::file_at_end(channel); }), rt::kBadFileNameOrNumber);
    EXPECT_EQ(error_of([&] { rt::file_sink(channel); }), rt::kBadFileNameOrNumber);
    EXPECT_EQ(error_of([&] { rt::file_length(channel); }), rt::kBadFileNameOrNumber);
  }
  // A call in the wrong mode leaves its channel open, unlike a read or write that the file system
  // refuses, which closes it.
  EXPECT_TRUE(is_open(1) && is_open(2) && is_open(3));
}

}  // namespace
