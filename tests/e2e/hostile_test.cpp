// File: hostile_test.cpp
// What callers type ends up in CALLERS and the upload log: escape sequences,
// the bell, form feeds, NUL and bytes 80h-FFh reach standard output only as
// code-page glyphs in UTF-8; lines far longer than the longest text, and a log
// whose lines end in LF alone, end with their documented results; a record
// number past the 32-bit byte range of a 4 GiB caller log is refused, never
// wrapped round to the start of the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/errors.h"
#include "runtime/run.h"
#include "runtime/textfile.h"
#include "tests/support/e2e.h"
#include "tests/support/run_fixture.h"
#include "tests/support/texts.h"

namespace {

using testing_support::error_of;
using testing_support::FakeRun;
using testing_support::record;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolResult;

const std::string kUnknownDate = "?\?-?\?-?\?\?\?";  // escaped: no trigraphs

// The glyphs of bytes as the transcript writes them.
std::string glyphs(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += platform::cp437_utf8(static_cast<uint8_t>(c));
  return out;
}

// Standard output holds nothing a terminal could act on: valid UTF-8 of
// printable characters, lines ended by LF.
void expect_inert(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(out[i]);
    ASSERT_FALSE(b < 0x20 && b != '\n') << "raw control byte " << int(b) << " at " << i;
    ASSERT_NE(b, 0x7F) << "raw DEL at " << i;
    if (b >= 0x80) {
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
      ASSERT_GT(extra, 0) << "not UTF-8 at " << i;
      uint32_t cp = b & (0x3F >> extra);
      for (int k = 0; k < extra; ++k) {
        ASSERT_LT(i + 1, out.size());
        uint8_t next = static_cast<uint8_t>(out[++i]);
        ASSERT_EQ(next & 0xC0, 0x80) << "not UTF-8 at " << i;
        cp = (cp << 6) | (next & 0x3F);
      }
      ASSERT_FALSE(cp >= 0x80 && cp < 0xA0) << "a C1 control at " << i;
    }
  }
}

TEST(HostileInput, control_bytes_in_callers_reach_standard_output_only_as_glyphs) {
  TempDir dir;
  std::string high1, high2;
  for (int b = 0x80; b < 0xC0; ++b) high1 += char(b);
  for (int b = 0xC0; b <= 0xFF; ++b) high2 += char(b);
  const std::string name =
      "\x1b[2J\x1b]0;owned\x07\x1b[31mEVIL\x9b"
      "6n";
  const std::string file =
      "\x1b[5mX\x00Y\x1b"
      "c.ZIP";
  std::string callers = record(name + " from TOWN") +
                        record(std::string(file) + " >> uploaded << 9:15 PM ok") + high1 + high2 +
                        record(
                            "BEFORE\x0c"
                            "AFTER the form feed\x07\x07 bell") +
                        record(std::string("NUL\0\0\0BYTES\x1b", 13));
  dir.write("CALLERS", callers);
  ToolResult r = run_tool("gleanlog", dir.path(), "uploadlg.def\nc:\\up\\\n");
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_inert(r.transcript);
  EXPECT_NE(r.transcript.find(glyphs(high1)), std::string::npos) << "80h-BFh shown as their glyphs";
  EXPECT_NE(r.transcript.find(glyphs(high2)), std::string::npos) << "C0h-FFh shown as their glyphs";
  EXPECT_NE(r.transcript.find(glyphs("\x1b[31mEVIL")), std::string::npos)
      << "ESC shown as its glyph";
  EXPECT_NE(r.transcript.find("AFTER the form feed"), std::string::npos);
  // The log keeps the record's bytes but ESC, which becomes "?" (so no sequence
  // reaches the bulletin); the readers show the rest as glyphs.
  auto mended = [](std::string text) {
    std::replace(text.begin(), text.end(), '\x1b', '?');
    return text;
  };
  std::string line =
      "C:\\UP\\" + mended(file) + "  " + mended(name) + "  " + kUnknownDate + "  09:15 PM\r\n";
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), line);

  ToolResult listing = run_tool("sifter", dir.path(), "l\r\rq\r");
  EXPECT_EQ(listing.status, 0);
  expect_inert(listing.transcript);
  dir.write("POSTMAKR.CFG", "Board\x1b[2J\r\n4\r\n\x1b[1m\r\n{C2\r\n{C3\r\n{C4\r\n0\r\nBULLET\r\n");
  ToolResult bulletin = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(bulletin.status, 0) << bulletin.transcript;
  expect_inert(bulletin.transcript);
}

// Caller text that would end or split a line or an item (CR, LF, Ctrl-Z, a
// comma) or send a sequence to whoever reads the bulletin (ESC) reaches the log
// as "?": each upload stays one whole line, SIFTER finds the upload after them,
// and POSTMAKR writes every row without an ESC byte from a caller.
TEST(HostileInput, caller_bytes_that_would_break_the_log_become_question_marks) {
  TempDir dir;
  dir.write("CALLERS", record("AL\rX from A") + record(" A\r\nB.ZIP >> uploaded << 9:15 PM x") +
                           record("BO,\x1a from B") + record(" C,D.ZIP >> uploaded << 9:16 PM x") +
                           record("\x1b]52;c;ZXZpbA==\x07 from C") +
                           record(" E\x1b[2J.ZIP >> uploaded << 9:1\x1a PM x") +
                           record(" NEXT.ZIP >> uploaded << 9:20 PM x"));
  dir.write("POSTMAKR.CFG", "Board\r\n0\r\n0\r\nBULLET\r\n");
  ToolResult glean = run_tool("gleanlog", dir.path(), "uploadlg.def\nc:\\up\\\n");
  EXPECT_EQ(glean.status, 0) << glean.transcript;
  EXPECT_EQ(glean.errors, "");
  const std::string osc = "?]52;c;ZXZpbA==\x07";
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), "C:\\UP\\A??B.ZIP  AL?X  " + kUnknownDate + "  09:15 PM\r\n" +
                                          "C:\\UP\\C?D.ZIP  BO??  " + kUnknownDate +
                                          "  09:16 PM\r\n" + "C:\\UP\\E?[2J.ZIP  " + osc + "  " +
                                          kUnknownDate + "  09:1? PM\r\n" + "C:\\UP\\NEXT.ZIP  " +
                                          osc + "  " + kUnknownDate + "  09:20 PM\r\n");

  ToolResult found = run_tool("sifter", dir.path(), "S\rnext.zip\rn\rQ\r");
  EXPECT_NE(
      found.transcript.find("Found file listed in UPLOADLG.DEF on line  # 4\nC:\\UP\\NEXT.ZIP"),
      std::string::npos)
      << found.transcript;
  ToolResult post = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(post.status, 0) << post.transcript;
  const std::string bulletin = dir.read("BULLET");
  EXPECT_EQ(bulletin.find('\x1b'), std::string::npos);
  for (const char* name : {"A??B.ZIP", "C?D.ZIP", "E?[2J.ZIP", "NEXT.ZIP"})
    EXPECT_NE(bulletin.find(std::string("\r\nC:\\UP\\") + name + " "), std::string::npos) << name;
  EXPECT_EQ(bulletin.substr(bulletin.size() - 5), "{C0\r\n");
}

// With an empty upload directory a line starts with the file name: a double
// quote there would make the readers take the line and the lines after it as
// one quoted item, so it becomes "?". A quote anywhere else is kept.
TEST(HostileInput, a_quote_that_would_start_a_line_becomes_a_question_mark) {
  TempDir dir;
  dir.write("CALLERS", record("A\"L from A") + record(" \"Q.ZIP >> uploaded << 9:30 PM x") +
                           record(" R\".ZIP >> uploaded << 9:31 PM x"));
  ToolResult glean = run_tool("gleanlog", dir.path(), "uploadlg.def\n\n");
  EXPECT_EQ(glean.status, 0) << glean.transcript;
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), "?Q.ZIP  A\"L  " + kUnknownDate + "  09:30 PM\r\n" +
                                          "R\".ZIP  A\"L  " + kUnknownDate + "  09:31 PM\r\n");
  ToolResult found = run_tool("sifter", dir.path(), "S\rr\".zip\rn\rQ\r");
  EXPECT_NE(found.transcript.find("on line  # 2\nR\".ZIP"), std::string::npos) << found.transcript;
}

// A log whose first line is 100 000 characters: its one item keeps its first
// 32767 characters, the rest of it is read and dropped, and the next line is
// the next item.
TEST(HostileInput, a_line_past_the_longest_text_is_cut_and_the_next_line_stays_whole) {
  TempDir dir;
  const std::string head = "C:\\UP\\LONG.ZIP  CALLER  ";
  const std::string long_line = head + std::string(100000 - head.size(), 'X');
  const std::string next = "C:\\UP\\NEXT.ZIP  CALLER  " + kUnknownDate + "  09:15 PM";
  dir.write("UPLOADLG.DEF", long_line + "\r\n" + next + "\r\n");

  ToolResult found = run_tool("sifter", dir.path(), "s\rnext.zip\ry\rlong.zip\rn\rq\r");
  EXPECT_EQ(found.status, 0) << found.errors;
  expect_inert(found.transcript);
  EXPECT_NE(found.transcript.find("Found file listed in UPLOADLG.DEF on line  # 2\n" + next + "\n"),
            std::string::npos)
      << "the rest of the long line became items of its own";
  EXPECT_NE(found.transcript.find("Found file listed in UPLOADLG.DEF on line  # 1\n"),
            std::string::npos);
  std::string cut = long_line.substr(0, 32767);
  std::string shown;  // the long item as the screen rows show it, 80 characters a row
  for (size_t at = 0; at < cut.size(); at += 80) shown += cut.substr(at, 80) + "\n";
  EXPECT_NE(found.transcript.find(shown), std::string::npos)
      << "the item is not its first 32767 characters";
  EXPECT_EQ(found.transcript.find(cut + "X"), std::string::npos);

  // POSTMAKR's row of the cut item: the date and the time are its last characters.
  dir.write("POSTMAKR.CFG", "Board\r\n4\r\n{C1\r\n{C2\r\n{C3\r\n{C4\r\n0\r\nBULLET\r\n");
  ToolResult made = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(made.status, 0) << made.transcript;
  std::string bulletin = dir.read("BULLET");
  std::string row = "{C1C:\\UP\\LONG.ZIP" + std::string(15, ' ') + "{C2CALLER" +
                    std::string(13, ' ') + "{C3XXXXXXXXXX" + std::string(1, ' ') +
                    "{C4XXXXXXXX\r\n";
  EXPECT_NE(bulletin.find(row), std::string::npos) << bulletin.substr(0, 2000);
  EXPECT_NE(bulletin.find("NEXT.ZIP"), std::string::npos);
  EXPECT_EQ(bulletin.substr(bulletin.size() - 5), "{C0\r\n");

  // Without two blanks after the uploader the row cannot be cut: a report, as
  // for any such line.
  dir.write("UPLOADLG.DEF",
            "C:\\UP\\LONG.ZIP  " + std::string(99984, 'X') + "\r\n" + next + "\r\n");
  ToolResult refused = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(refused.status, rt::kIllegalFunctionCall);
  EXPECT_NE(refused.transcript.find("Illegal function call in module POSTMAKR at address "),
            std::string::npos);
}

// LF alone ends no item: the lines of such a log run together into one item, up
// to the first comma or CR, without their LFs; a log of many such lines is read
// as one item cut to the longest text.
TEST(HostileInput, a_log_of_lf_only_line_ends_is_read_as_one_item) {
  TempDir dir;
  const std::string a = "C:\\UP\\A.ZIP  ANN  " + kUnknownDate + "  09:15 PM";
  const std::string b = "C:\\UP\\B.ZIP  BOB  " + kUnknownDate + "  10:00 AM";
  dir.write("UPLOADLG.DEF", a + "\n" + b + "\n");
  ToolResult r = run_tool("sifter", dir.path(), "s\ra.zip\ry\rb.zip\rn\rq\r");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.transcript.find("Found file listed in UPLOADLG.DEF on line  # 1\n" + a + b + "\n"),
            std::string::npos)
      << r.transcript;
  EXPECT_NE(r.transcript.find("Sorry File was not able to be located"), std::string::npos)
      << "B.ZIP is inside the first item";

  std::string many;
  while (many.size() < 2'000'000) many += a + "\n";
  dir.write("UPLOADLG.DEF", many);
  ToolResult big = run_tool("sifter", dir.path(), "s\ra.zip\rn\rq\r");
  EXPECT_EQ(big.status, 0);
  EXPECT_NE(big.transcript.find("on line  # 1\n"), std::string::npos);
  EXPECT_EQ(big.transcript.find("on line  # 2\n"), std::string::npos);
}

// A name written with "/" where the open file's has "\" is the same file: GLEANLOG
// typed "/callers" must not append its lines into CALLERS, nor may a bulletin
// named "/UPLOADLG.DEF" (or "C:/POSTMAKR.CFG") wipe the file it names.
TEST(HostileNames, a_name_written_with_slashes_is_the_same_open_file) {
  const char* const kSpellings[] = {"/UPLOADLG.DEF", "C:/UPLOADLG.DEF", "c:/uploadlg.def",
                                    "\\UPLOADLG.DEF"};
  for (const char* spelling : kSpellings) {
    for (rt::OpenMode mode : {rt::OpenMode::Output, rt::OpenMode::Append}) {
      SCOPED_TRACE(spelling);
      FakeRun fake;
      fake.files.files["C:\\UPLOADLG.DEF"] = "A LINE\r\n";
      rt::file_open("UPLOADLG.DEF", 1, -1, rt::OpenMode::Input);
      EXPECT_EQ(error_of([&] { rt::file_open(spelling, 3, -1, mode); }), rt::kFileAlreadyOpen);
      rt::file_close({});
      EXPECT_EQ(fake.files.files["C:\\UPLOADLG.DEF"], "A LINE\r\n");
    }
  }

  TempDir dir;
  const std::string callers = record("ANN from TOWN") + record("A.ZIP >> uploaded << 9:15 PM ok");
  dir.write("CALLERS", callers);
  ToolResult glean = run_tool("gleanlog", dir.path(), "/callers\nc:\\up\\\n");
  EXPECT_EQ(glean.status, rt::kFileAlreadyOpen) << glean.transcript;
  EXPECT_EQ(dir.read("CALLERS"), callers);

  const std::string log = "C:\\UP\\A.ZIP  ANN  " + kUnknownDate + "  09:15 PM\r\n";
  dir.write("UPLOADLG.DEF", log);
  dir.write("POSTMAKR.CFG", "Board\r\n4\r\n{C1\r\n{C2\r\n{C3\r\n{C4\r\n0\r\n/UPLOADLG.DEF\r\n");
  ToolResult post = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(post.status, rt::kFileAlreadyOpen) << post.transcript;
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), log);

  const std::string config = "Board\r\n0\r\n0\r\nC:/POSTMAKR.CFG\r\n";
  dir.write("POSTMAKR.CFG", config);
  ToolResult over_config = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(over_config.status, rt::kFileAlreadyOpen) << over_config.transcript;
  EXPECT_EQ(dir.read("POSTMAKR.CFG"), config);
}

// A caller log of 4 GiB and one record, sparse: the last record below 4 GiB is
// read, the one at 4 GiB is "Bad record number" and never record 1 again.
class HugeCallers : public ::testing::Test {
 protected:
  void SetUp() override {
    int fd = ::open((dir.path() + "/CALLERS").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string first = record("FIRST CALLER from TOWN");
    const std::string beyond = record("BEYOND 4 GIB from TOWN");
    bool ok = ::pwrite(fd, first.data(), 64, 0) == 64 &&
              ::pwrite(fd, beyond.data(), 64, off_t(1) << 32) == 64;
    ::close(fd);
    if (!ok) GTEST_SKIP() << "this file system takes no sparse file of 4 GiB";
    files = platform::make_host_files(dir.path());
  }
  void TearDown() override { ::unlink((dir.path() + "/CALLERS").c_str()); }

  TempDir dir;
  std::unique_ptr<platform::DosFiles> files;
};

TEST_F(HugeCallers, a_record_past_the_32_bit_byte_range_is_a_bad_record_number) {
  platform::MemoryDisplay display;
  platform::ScriptedKeyboard keyboard;
  rt::Run run(display, keyboard, *files);
  rt::RunScope scope(run);
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  rt::record_get(1, 1);
  EXPECT_EQ(std::string(rt::record_text(1)), record("FIRST CALLER from TOWN"));
  rt::record_get(1, 67108864);  // bytes FFFFFFC0h to FFFFFFFFh: a hole, zeros
  EXPECT_EQ(std::string(rt::record_text(1)), std::string(64, '\0'));
  EXPECT_EQ(error_of([] { rt::record_get(1, 67108865); }), rt::kBadRecordNumber);
  EXPECT_EQ(error_of([] { rt::record_get(1, 2147483647); }), rt::kBadRecordNumber);
  EXPECT_EQ(error_of([] { rt::record_get(1, 0); }), rt::kBadRecordNumber);
  // The whole size, so that a scan reaches the record that lies too far.
  EXPECT_EQ(rt::file_length(1), (int64_t{1} << 32) + 64);
  rt::file_close({});
}

}  // namespace
