// File: scan_test.cpp
// The caller log scan over files in memory: which records are callers and
// uploads, what each entry holds, what the screen shows, and a break mid-scan.
#include "gleanlog/scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gleanlog/upload_log.h"
#include "platform/keyboard.h"
#include "runtime/frame.h"
#include "runtime/run.h"
#include "runtime/screen.h"
#include "runtime/text.h"
#include "runtime/textfile.h"
#include "tests/support/run_fixture.h"
#include "tests/support/texts.h"

namespace {

using gleanlog::UploadEntry;
using testing_support::crlf_lines;
using testing_support::record;
using testing_support::records;
using testing_support::RunFixture;

const rt::ModuleRecord kGlean{"GLEANLOG", true, true};
const char kCallersName[] = "C:\\CALLERS";
const char kLogName[] = "C:\\UPLOADLG.DEF";
// The scan joins directory and file name with nothing between them, so the closing backslash has
// to be part of this text.
const char kDirectory[] = "C:\\UP\\";
// The date every entry carries once a caller was read ("?\?" is no trigraph).
const std::string kDate = "?\?-?\?-?\?\?\?";

// An entry's texts, kept: the entry's own are valid only while it is handed on.
struct Expected {
  std::string path, uploader, date, time;
};

// What the consumer was given, in order.
std::vector<Expected> g_entries;
// The consumers in these tests capture nothing, so what they gather goes into globals or statics.
void collect(const UploadEntry& entry) {
  g_entries.push_back({std::string(entry.path), std::string(entry.uploader),
                       std::string(entry.date), std::string(entry.time)});
}

class ScanTest : public RunFixture {
 protected:
  // Each test gets a new fixture, but the global list outlives it and would carry entries into the
  // next test.
  ScanTest() { g_entries.clear(); }

  // Opens CALLERS as GLEANLOG does and scans it; returns the upload count.
  int32_t scan(const std::string& directory = kDirectory) {
    // CALLERS is read as a random file of 64-byte records on channel 1, and the scan looks at each
    // record through that channel's record text.
    rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
    int32_t count = gleanlog::scan_caller_log(rt::record_text(1), directory, collect);
    // Tests that scan several times replace the file's bytes between scans, and channel 1 must be
    // free for the next open.
    rt::file_close({1});
    return count;
  }
};

// One log and the entries it must give, in order. The records are written short here and padded
// with blanks to 64 bytes by records().
struct RecordCase {
  const char* name;
  std::vector<std::string> records;
  std::vector<Expected> entries;
};

// A record is checked for a caller first and for an upload second, so one holding both markers is
// credited to its own caller. Any "from" counts, even inside "fromage.zip": the text before it,
// trimmed, becomes the uploader, here an empty one.
TEST_F(ScanTest, record_rules) {
  const std::string up = kDirectory;
  // The time is the eight characters ending at the first "M" followed by a blank, trimmed, with a
  // 0 put in front if seven remain: " 9:05 AM" becomes "09:05 AM". The search covers the whole
  // record, so "ABC.COM >>" yields "0ABC.COM". Padding does not count as the blank: a record whose
  // text ends in "10:05 PM" has an empty time.
  const std::vector<RecordCase> cases = {
      {"caller then upload, 8-char time",
       {"JOHN DOE from ANYTOWN, ST", " GAME.ZIP >> uploaded << 10:41 PM  123 blks"},
       {{up + "GAME.ZIP", "JOHN DOE", kDate, "10:41 PM"}}},
      {"one-digit hour gets a leading 0",
       {"  ANN LEE from SOMEWHERE", " DOC.TXT >> uploaded << 9:05 AM  4 blks"},
       {{up + "DOC.TXT", "ANN LEE", kDate, "09:05 AM"}}},
      {"upload before any caller: empty uploader and date",
       {" EARLY.ARC >> uploaded << 11:00 AM 7 blks"},
       {{up + "EARLY.ARC", "", "", "11:00 AM"}}},
      {"both markers in one record: its own caller is the uploader",
       {"OLD NAME from X", "BOB from Y NEW.ZIP >> uploaded << 01:02 PM z"},
       {{up + "BOB from Y NEW.ZIP", "BOB", kDate, "01:02 PM"}}},
      {"from at position 1: empty uploader, date set",
       {"JOHN DOE from A", "from NOWHERE", " A.ZIP >> uploaded << 12:00 PM x"},
       {{up + "A.ZIP", "", kDate, "12:00 PM"}}},
      {"from twice: the name before the first",
       {"SUE from here from there", " B.ZIP >> uploaded << 12:00 PM x"},
       {{up + "B.ZIP", "SUE", kDate, "12:00 PM"}}},
      {"small from in a file name makes it a caller record",
       {"JOHN DOE from A", " fromage.zip >> uploaded << 12:00 PM x"},
       {{up + "fromage.zip", "", kDate, "12:00 PM"}}},
      {"upload marker at position 1: the path is the directory",
       {">> uploaded << 10:05 AM  12 blks"},
       {{up, "", "", "10:05 AM"}}},
      {"no M blank: empty time", {" C.ZIP >> uploaded << 10:05"}, {{up + "C.ZIP", "", "", ""}}},
      {"the only M ends the record's text: empty time",
       {" C.ZIP >> uploaded << 10:05 PM"},
       {{up + "C.ZIP", "", "", ""}}},
      {"an M blank with blanks and then text behind it: the time",
       {" C.ZIP >> uploaded << 10:05 PM    x"},
       {{up + "C.ZIP", "", "", "10:05 PM"}}},
      {"the time before the marker, behind the record's leading blanks",
       {"  AM x >> uploaded << 1 blks"},
       {{up + "AM x", "", "", "AM"}}},
      {"first M blank within 8 characters: the text up to it",
       {" X.COM >> uploaded << 1:00 PM x", " GAME.COM >> uploaded << 9:41 PM x",
        "ABC.COM >> uploaded << 9:41 PM x"},
       {{up + "X.COM", "", "", "X.COM"},
        {up + "GAME.COM", "", "", "GAME.COM"},
        {up + "ABC.COM", "", "", "0ABC.COM"}}},
      {"a time under 7 characters stays as it is",
       {" F.ZIP >> uploaded <<       PM x"},
       {{up + "F.ZIP", "", "", "PM"}}},
      {"the uploader carries over to the next caller",
       {"AL from A", " ONE.ZIP >> uploaded << 01:00 AM x", "some other line",
        " TWO.ZIP >> uploaded << 02:00 AM x", "BEA from B", " SIX.ZIP >> uploaded << 03:00 AM x"},
       {{up + "ONE.ZIP", "AL", kDate, "01:00 AM"},
        {up + "TWO.ZIP", "AL", kDate, "02:00 AM"},
        {up + "SIX.ZIP", "BEA", kDate, "03:00 AM"}}},
      {"markers match byte for byte",
       {"JIM From A", "JIM FROM A", " D.ZIP >> Uploaded << 01:00 AM x",
        " D.ZIP >>  uploaded << 01:00 AM x", " E.ZIP >> uploaded << 01:00 AM x"},
       {{up + "E.ZIP", "", "", "01:00 AM"}}},
      {"caller text that would break the log is mended in the entry, whatever its length",
       {"AL,X from A", " B\x1a.ZIP >> uploaded << 10:4\x1b PM x",
        " C.ZIP >> uploaded << 9:4\r PM x", " D.ZIP >> uploaded << 10:41 PM x"},
       {{up + "B?.ZIP", "AL?X", kDate, "10:4? PM"},
        {up + "C.ZIP", "AL?X", kDate, "09:4? PM"},
        {up + "D.ZIP", "AL?X", kDate, "10:41 PM"}}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor clears the list once per test; each case needs its own fresh start.
    g_entries.clear();
    files.files[kCallersName] = records(c.records);
    int32_t count = scan();
    EXPECT_EQ(count, static_cast<int32_t>(c.entries.size()));
    // The loop below indexes both lists, so a difference in length has to end the test here.
    ASSERT_EQ(g_entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(g_entries[i].path, c.entries[i].path);
      EXPECT_EQ(g_entries[i].uploader, c.entries[i].uploader);
      EXPECT_EQ(g_entries[i].date, c.entries[i].date);
      EXPECT_EQ(g_entries[i].time, c.entries[i].time);
    }
  }
}

// The scan copies the uploader and the file name into its own storage a block
// at a time: names of every length a record holds come out whole.
TEST_F(ScanTest, names_of_every_length_are_copied_whole) {
  // At 62 characters this covers the longest cut below, which starts at 19 and takes 39, ending at
  // 58.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Up to 57 characters before " from X"; up to 39 between a blank and the
  // upload marker with its time.
  for (size_t n = 1; n <= 57; ++n) {
    SCOPED_TRACE(n);
    g_entries.clear();
    const std::string uploader = letters.substr(0, n);
    // The start moves with n, so neighbouring rounds use different letters and text left over from
    // the round before would not match.
    const std::string name = letters.substr(n % 20, std::min<size_t>(n, 39));
    files.files[kCallersName] =
        records({uploader + " from X", " " + name + " >> uploaded << 01:00 AM"});
    ASSERT_EQ(scan(), 1);
    // The time is not compared, because the name can disturb it: at n = 50 the name ends in "M"
    // and is followed by a blank.
    EXPECT_EQ(g_entries[0].path, kDirectory + name);
    EXPECT_EQ(g_entries[0].uploader, uploader);
  }
}

// A tail shorter than 64 bytes is neither shown nor searched. The 63-byte case holds a complete
// marker and time and still gives no entry.
TEST_F(ScanTest, only_whole_records_are_read) {
  const std::string upload = record(" A.ZIP >> uploaded << 01:00 AM x");
  struct SizeCase {
    std::string bytes;
    int32_t count;  // uploads found, and records shown
  };
  const std::vector<SizeCase> cases = {
      {"", 0},
      {upload.substr(0, 63), 0},
      {upload + upload + " B", 2},  // 130 bytes: the last 2 are never read
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    g_entries.clear();
    // Every case expects its first record on row 1, so the rows and cursor of the case before must
    // go.
    rt::screen_clear();
    files.files[kCallersName] = c.bytes;
    EXPECT_EQ(scan(), c.count);
    EXPECT_EQ(g_entries.size(), static_cast<size_t>(c.count));
    for (int n = 1; n <= c.count; ++n) EXPECT_EQ(row(n), rt::text_trim_right(upload));
    // This row would show " B" if the two bytes after the second record were read.
    EXPECT_EQ(row(c.count + 1), "");
  }
}

TEST_F(ScanTest, every_record_is_shown_on_a_line_of_its_own) {
  files.files[kCallersName] =
      records({"JOHN DOE from ANYTOWN, ST", "logoff", " GAME.ZIP >> uploaded << 10:41 PM  1"});
  scan();
  EXPECT_EQ(row(1), "JOHN DOE from ANYTOWN, ST");
  EXPECT_EQ(row(2), "logoff");
  EXPECT_EQ(row(3), " GAME.ZIP >> uploaded << 10:41 PM  1");
  EXPECT_EQ(row(4), "");
  // Each record ends its own line, which leaves the cursor at the start of the row below the last
  // one.
  EXPECT_EQ(run.screen.cursor_row, 4);
  EXPECT_EQ(run.screen.cursor_col, 1);
}

TEST_F(ScanTest, a_record_is_shown_before_its_entry_is_handed_on) {
  // Static, so that the lambda can reach it without a capture; it is cleared next because it
  // outlives a single run of the test.
  static std::vector<std::string> shown;
  shown.clear();
  files.files[kCallersName] =
      records({"x", " A.ZIP >> uploaded << 01:00 AM x", "y", " B.ZIP >> uploaded << 01:00 AM x"});
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  gleanlog::scan_caller_log(rt::record_text(1), kDirectory, [](const UploadEntry&) {
    rt::Run& r = rt::current_run();
    auto& grid = static_cast<platform::GridDisplay&>(r.display);
    // The record's line is already ended when the consumer is called, so its text stands one row
    // above the cursor. Six characters are enough to tell " A.ZIP" from " B.ZIP".
    shown.push_back(grid.row_bytes(r.screen.cursor_row - 1).substr(0, 6));
  });
  EXPECT_EQ(shown, (std::vector<std::string>{" A.ZIP", " B.ZIP"}));
}

// The end of the file is not fixed when the scan starts: a record added while the last one is
// being handled is still found and counted.
TEST_F(ScanTest, a_log_that_grows_during_the_scan_is_followed_to_its_new_end) {
  files.files[kCallersName] = records({"AL from A", " ONE.ZIP >> uploaded << 01:00 AM x"});
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  int32_t count =
      gleanlog::scan_caller_log(rt::record_text(1), kDirectory, [](const UploadEntry& entry) {
        collect(entry);
        auto& callers = static_cast<platform::MemoryFiles&>(rt::current_run().files).files;
        // Only the first entry adds a record. Without this test every upload found would add
        // another, and the scan would have no end.
        if (g_entries.size() == 1)
          callers[kCallersName] += record(" TWO.ZIP >> uploaded << 02:00 AM");
      });
  EXPECT_EQ(count, 2);
  ASSERT_EQ(g_entries.size(), 2u);
  EXPECT_EQ(g_entries[1].path, std::string(kDirectory) + "TWO.ZIP");
}

TEST_F(ScanTest, a_log_cut_shorter_during_the_scan_ends_at_its_new_end) {
  // More records than one read-ahead block holds, so that records past the cut
  // are asked of the file again; the cut comes with the first upload.
  std::vector<std::string> texts(1100, "activity");
  texts[0] = " FIRST.ZIP >> uploaded << 01:00 AM x";
  // Index 1029 is the 1030th record, the last one that the cut to 1030 * 64 bytes leaves in place.
  texts[1029] = "THE LAST RECORD LEFT";
  files.files[kCallersName] = records(texts);
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  gleanlog::scan_caller_log(rt::record_text(1), kDirectory, [](const UploadEntry& entry) {
    collect(entry);
    auto& callers = static_cast<platform::MemoryFiles&>(rt::current_run().files).files;
    callers[kCallersName].resize(1030 * 64);
  });
  rt::file_close({1});
  EXPECT_EQ(g_entries.size(), 1u);
  // No blank lines of zero bytes after the log's last record.
  EXPECT_EQ(row(run.screen.cursor_row - 1), "THE LAST RECORD LEFT");
}

// The directory the next scan into the upload log joins to the file names.
std::string g_directory;

// The upload log written as GLEANLOG writes it: channel 2 in Append mode.
void scan_into_upload_log() {
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  rt::file_open("UPLOADLG.DEF", 2, -1, rt::OpenMode::Append);
  gleanlog::scan_caller_log(rt::record_text(1), g_directory, [](const UploadEntry& entry) {
    gleanlog::write_upload_line(2, entry);
  });
  // Both channels are closed before the procedure returns, so the finished log is in the files map
  // when the test looks.
  rt::file_close({1, 2});
}

// Empty fields keep their separators. An upload before any caller has no uploader and no date,
// which leaves three pairs of blanks, six in a row, before the time; a missing time leaves two
// blanks at the end of the line.
TEST_F(ScanTest, upload_lines_have_the_fields_joined_by_two_blanks) {
  g_directory = kDirectory;
  files.files[kCallersName] =
      records({" EARLY.ZIP >> uploaded << 9:00 AM x", "JOHN DOE from ANYTOWN",
               " GAME.ZIP >> uploaded << 10:41 PM  123 blks", " NOTIME.ZIP >> uploaded << 3",
               ">> uploaded << 10:00 PM x"});
  EXPECT_EQ(run_main(kGlean, scan_into_upload_log), 0);
  EXPECT_EQ(files.files[kLogName],
            crlf_lines({"C:\\UP\\EARLY.ZIP      09:00 AM",
                        "C:\\UP\\GAME.ZIP  JOHN DOE  " + kDate + "  10:41 PM",
                        "C:\\UP\\NOTIME.ZIP  JOHN DOE  " + kDate + "  ",
                        "C:\\UP\\  JOHN DOE  " + kDate + "  10:00 PM"}));
}

// The line comes to 360 characters: 254 for the directory, 50 for the file, 40 for the caller, 10
// for the date and three pairs of blanks. The upload record is exactly full, 50 + 14 for the
// marker, so it has no time.
TEST_F(ScanTest, a_line_longer_than_255_characters_is_written_whole) {
  g_directory = "C:\\" + std::string(250, 'D') + "\\";
  const std::string caller(40, 'C');
  const std::string file(50, 'F');
  files.files[kCallersName] = records({caller + " from X", file + ">> uploaded <<"});
  EXPECT_EQ(run_main(kGlean, scan_into_upload_log), 0);
  EXPECT_EQ(files.files[kLogName], g_directory + file + "  " + caller + "  " + kDate + "  \r\n");
}

// The break request comes from the consumer as it takes its third entry.
int g_taken = 0;
void scan_with_break_at_third_entry() {
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  rt::file_open("UPLOADLG.DEF", 2, -1, rt::OpenMode::Append);
  gleanlog::scan_caller_log(rt::record_text(1), kDirectory, [](const UploadEntry& entry) {
    gleanlog::write_upload_line(2, entry);
    // The request is only posted here; the consumer returns normally, and the scan acts on it
    // before it reads another record.
    if (++g_taken == 3) rt::current_run().keyboard.post_request(platform::kBreakRequest);
  });
  // Reached only if the scan runs to its end; the break leaves the procedure from inside the scan.
  rt::program_end();
}

TEST_F(ScanTest, a_break_ends_the_scan_and_keeps_the_lines_written) {
  std::vector<std::string> texts = {"AL from A"};
  for (int i = 1; i <= 6; ++i)
    texts.push_back(" F" + std::to_string(i) + ".ZIP >> uploaded << 01:00 AM x");
  files.files[kCallersName] = records(texts);
  // The counter is global, and a value left from an earlier run would make the break come at the
  // wrong entry or not at all.
  g_taken = 0;
  int status = run_main(kGlean, scan_with_break_at_third_entry);
  EXPECT_EQ(status, rt::kExitBreak);
  // No file_close is called on this path, so the three lines are in the log because the end of the
  // run writes out and closes channel 2.
  EXPECT_EQ(files.files[kLogName], crlf_lines({"C:\\UP\\F1.ZIP  AL  " + kDate + "  01:00 AM",
                                               "C:\\UP\\F2.ZIP  AL  " + kDate + "  01:00 AM",
                                               "C:\\UP\\F3.ZIP  AL  " + kDate + "  01:00 AM"}));
  // The fourth upload record was never read: the break came right after the third.
  EXPECT_EQ(row(4), " F3.ZIP >> uploaded << 01:00 AM x");
  // Row 1 shows the caller and rows 2 to 4 the three uploads, so the message on row 5 leaves no
  // place for a fourth.
  EXPECT_EQ(row(5), "*Break*");
}

}  // namespace
