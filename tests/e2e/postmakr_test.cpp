// File: postmakr_test.cpp
// The built POSTMAKR run as a script runs it: the bulletin compared byte for byte,
// the progress lines in the transcript, the reports and exit statuses of failed runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

using testing_support::crlf_lines;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolResult;

// As wide as a full row: the file column takes 32 characters, the uploader 22, the date with its
// gap 14 and the time 8, which makes 76.
const std::string kRule(76, '~');
// Begins with a blank because the board name is joined directly in front of it.
const std::string kWelcome = " Welcomes you to the Who uploaded what Bulletin!";

// A configuration without attribute strings or header lines.
const std::string kPlainConfig = crlf_lines({"Board", "0", "0", "BULLETIN.TXT"});

// The heading that kPlainConfig gives: the two empty lines stand together,
// as there are no header lines between them.
const std::vector<std::string> kPlainHeading = {
    "Board" + kWelcome,
    "",
    "",
    kRule,
    "     Uploaded file" + std::string(19, ' ') + "Uploader" + std::string(9, ' ') + "DATE" +
        std::string(13, ' ') + "TIME",
    "",
    kRule,
};

// Builds the whole expected bulletin for kPlainConfig, so a test supplies just its rows. Pass
// finished = false for a run that stops on a bad item: the closing {C0 is then missing. With no
// rows the heading is followed at once by {C0, which is expected even though the configuration has
// no attribute strings.
std::string plain_bulletin(const std::vector<std::string>& rows, bool finished = true) {
  std::vector<std::string> lines = kPlainHeading;
  lines.insert(lines.end(), rows.begin(), rows.end());
  if (finished) lines.push_back("{C0");
  return crlf_lines(lines);
}

// The transcript of the progress screens for rows 1 to n: each screen is written
// when the next one clears it (and the last at the end), as 11 empty rows and row 12.
std::string progress_transcript(int n) {
  // Stays empty for n = 0, which is what the empty log must give: no row, no screen.
  std::string transcript;
  for (int i = 1; i <= n; ++i) {
    transcript += std::string(11, '\n');
    // The 19 blanks put the text at column 20. The number follows two blanks and has no padding,
    // so row 10 makes its line one character longer than row 9.
    transcript += std::string(19, ' ') + "WRITING LINE #  " + std::to_string(i) + "\n";
  }
  return transcript;
}

// Covers the full path once with a header line present: the header stands between the two empty
// lines that lie together in kPlainHeading.
TEST(PostmakrRun, writes_the_worked_example) {
  TempDir dir;
  // The order is board name, number of attribute strings, number of header lines, the header lines
  // themselves, then the bulletin's name.
  dir.write("POSTMAKR.CFG", crlf_lines({"Anytown Board", "0", "1", "Latest uploads", "BULLET7"}));
  dir.write("UPLOADLG.DEF", "E:\\UP\\GAME.ZIP  JOHN DOE  ?\?-?\?-????  09:41 PM\r\n");
  // The new bulletin is about 400 bytes, so writing over the old 1000 without truncating would
  // leave a tail of x and fail the comparison.
  dir.write("BULLET7", std::string(1000, 'x'));  // replaced, not appended to
  ToolResult result = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
  EXPECT_EQ(dir.read("BULLET7"),
            crlf_lines({
                "Anytown Board Welcomes you to the Who uploaded what Bulletin!",
                "",
                "Latest uploads",
                "",
                kRule,
                "     Uploaded file" + std::string(19, ' ') + "Uploader" + std::string(9, ' ') +
                    "DATE" + std::string(13, ' ') + "TIME",
                "",
                kRule,
                "E:\\UP\\GAME.ZIP" + std::string(18, ' ') + "JOHN DOE" + std::string(14, ' ') +
                    "?\?-?\?-????" + std::string(4, ' ') + "09:41 PM",
                "{C0",
            }));
  EXPECT_EQ(result.transcript, progress_transcript(1));
}

// The visible strings show where each attribute goes: the fourth before the board name, the second
// before both rules, the third before the column titles, and one to four before the file,
// uploader, date and time of a row. In the row, {C1 and the 14-character path fill 17 columns, 15
// blanks reach column 32, and {C2 starts at 33 with the name at 36.
TEST(PostmakrRun, printable_attribute_strings_take_columns) {
  TempDir dir;
  // The quotes keep the header's leading blanks and its comma, and do not appear in the bulletin.
  dir.write("POSTMAKR.CFG", crlf_lines({"Board", "4", "{C1", "{C2", "{C3", "{C4", "1",
                                        "\"  Quoted, kept\"", "BULLETIN.TXT"}));
  dir.write("UPLOADLG.DEF", "E:\\UP\\GAME.ZIP  JOHN DOE  ?\?-?\?-????  09:41 PM\r\n");
  ToolResult result = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(result.status, 0) << result.transcript;
  // The heading's stops count the attribute in front of it; in the row each
  // attribute stands at the stop and pushes its column text behind it.
  EXPECT_EQ(dir.read("BULLETIN.TXT"),
            crlf_lines({
                "{C4Board" + kWelcome,
                "",
                "  Quoted, kept",
                "",
                "{C2" + kRule,
                "{C3     Uploaded file" + std::string(16, ' ') + "Uploader" + std::string(9, ' ') +
                    "DATE" + std::string(13, ' ') + "TIME",
                "",
                "{C2" + kRule,
                "{C1E:\\UP\\GAME.ZIP" + std::string(15, ' ') + "{C2JOHN DOE" +
                    std::string(11, ' ') + "{C3?\?-?\?-????" + std::string(1, ' ') + "{C409:41 PM",
                "{C0",
            }));
}

// Rows of two short lines: file, uploader, date and time at their stops.
const std::string kBobRow = "A.ZIP" + std::string(27, ' ') + "BOB" + std::string(19, ' ') +
                            "?\?-?\?-????" + std::string(4, ' ') + "01:00 AM";
// Differs from kBobRow in file, uploader and time, so a repeated or swapped row shows up in the
// comparison.
const std::string kAnnRow = "B.ZIP" + std::string(27, ' ') + "ANN" + std::string(19, ' ') +
                            "?\?-?\?-????" + std::string(4, ' ') + "02:00 AM";

TEST(PostmakrRun, rows_follow_the_cut_and_the_tab_stops) {
  const struct {
    const char* what;
    std::string log;
    // Kept apart from the size of rows because one item can give two bulletin lines, as the
    // 33-character path does, yet has one progress screen.
    int items;  // rows of the log, each with its progress screen
    std::vector<std::string> rows;
  } cases[] = {
      {"a file text ending at column 32 meets the uploader without a blank",
       "C:\\UPLOADS\\NEWFILES\\ARCHIVE1.ZIP  JOHN DOE  ?\?-?\?-????  09:41 PM\r\n",
       1,
       {"C:\\UPLOADS\\NEWFILES\\ARCHIVE1.ZIPJOHN DOE" + std::string(14, ' ') + "?\?-?\?-????" +
        std::string(4, ' ') + "09:41 PM"}},
      {"a file text reaching column 33 ends the line; the row goes on at column 33",
       "C:\\UPLOADS\\NEWFILES\\ARCHIVE12.ZIP  JOHN DOE  ?\?-?\?-????  09:41 PM\r\n",
       1,
       {"C:\\UPLOADS\\NEWFILES\\ARCHIVE12.ZIP", std::string(32, ' ') + "JOHN DOE" +
                                                    std::string(14, ' ') + "?\?-?\?-????" +
                                                    std::string(4, ' ') + "09:41 PM"}},
      {"an empty uploader: the date in the uploader column too",
       "C:\\UP\\A.ZIP    ?\?-?\?-????  09:41 PM\r\n",
       1,
       {"C:\\UP\\A.ZIP" + std::string(21, ' ') + "?\?-?\?-????" + std::string(12, ' ') +
        "?\?-?\?-????" + std::string(4, ' ') + "09:41 PM"}},
      {"no time: the date column shows the uploader's end, the time the date's",
       "C:\\UP\\A.ZIP  JANE ROE  ?\?-?\?-????  \r\n",
       1,
       {"C:\\UP\\A.ZIP" + std::string(21, ' ') + "JANE ROE" + std::string(14, ' ') + "JANE ROE  " +
        std::string(4, ' ') + "-?\?-????"}},
      {"a last line without CR LF",
       "A.ZIP  BOB  ?\?-?\?-????  01:00 AM\r\nB.ZIP  ANN  ?\?-?\?-????  02:00 AM",
       2,
       {kBobRow, kAnnRow}},
      {"a Ctrl-Z hides the rest of the log",
       "A.ZIP  BOB  ?\?-?\?-????  01:00 AM\r\n\x1a"
       "NOBLANK\r\n",
       1,
       {kBobRow}},
      {"an empty log: the heading and the last line only", "", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so a bulletin left by the case before cannot satisfy the
    // comparison.
    TempDir dir;
    dir.write("POSTMAKR.CFG", kPlainConfig);
    dir.write("UPLOADLG.DEF", c.log);
    ToolResult result = run_tool("postmakr", dir.path(), "");
    // For the Ctrl-Z case this is part of the proof: NOBLANK, if it were read, would end the run
    // with status 5.
    EXPECT_EQ(result.status, 0) << result.transcript;
    EXPECT_EQ(dir.read("BULLETIN.TXT"), plain_bulletin(c.rows));
    EXPECT_EQ(result.transcript, progress_transcript(c.items));
  }
}

// Ten rows take the counter into two digits; the rows are identical, so the screens differ in the
// number alone.
TEST(PostmakrRun, shows_each_row_number_in_the_transcript) {
  TempDir dir;
  dir.write("POSTMAKR.CFG", kPlainConfig);
  std::string log;
  for (int i = 0; i < 10; ++i) log += "A.ZIP  BOB  ?\?-?\?-????  01:00 AM\r\n";
  dir.write("UPLOADLG.DEF", log);
  ToolResult result = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.transcript, progress_transcript(10));
}

// The bad item stands between two good ones, to show both that the row before it is kept and that
// the one after it is not reached.
TEST(PostmakrRun, an_item_without_a_blank_stops_after_the_rows_before_it) {
  TempDir dir;
  dir.write("POSTMAKR.CFG", kPlainConfig);
  dir.write(
      "UPLOADLG.DEF",
      "A.ZIP  BOB  ?\?-?\?-????  01:00 AM\r\nNOBLANK\r\nB.ZIP  ANN  ?\?-?\?-????  02:00 AM\r\n");
  ToolResult result = run_tool("postmakr", dir.path(), "");
  EXPECT_EQ(result.status, 5);
  // The leading newline requires the report to start on a line of its own. The match ends before
  // the address, whose value is not checked.
  EXPECT_NE(result.transcript.find("\nIllegal function call in module POSTMAKR at address "),
            std::string::npos)
      << result.transcript;
  // The bulletin stays under its name in part: heading and first row, without {C0.
  EXPECT_EQ(dir.read("BULLETIN.TXT"), plain_bulletin({kBobRow}, false));
}

// The status is the number of the error reported, such as 53 for File not found. The case with 11
// headers supplies all 11 and the bulletin's name, so it is the count that fails with 5, not a
// short file with 62. The names postmakr.cfg, C:\\POSTMAKR.CFG and UploadLg.Def must be recognised
// as the open inputs despite their case or path.
TEST(PostmakrRun, failures_before_the_bulletin_write_nothing) {
  // Must outlive the table below, which holds pointers into it from c_str().
  const std::string log = "A.ZIP  BOB  ?\?-?\?-????  01:00 AM\r\n";
  const struct {
    const char* what;
    const char* config;  // nullptr: no POSTMAKR.CFG
    const char* log;     // nullptr: no UPLOADLG.DEF
    int status;
    const char* message;
  } cases[] = {
      {"no upload log", "Board\r\n0\r\n0\r\nBULLETIN.TXT\r\n", nullptr, 53, "File not found"},
      {"no configuration", nullptr, log.c_str(), 53, "File not found"},
      {"no upload log and a short configuration: the log is opened first", "Board\r\n2\r\n{A\r\n",
       nullptr, 53, "File not found"},
      {"a short configuration", "Board\r\n2\r\n{A\r\n", log.c_str(), 62, "Input past end of file"},
      {"a header count above 10",
       "Board\r\n0\r\n11\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"
       "BULLETIN.TXT\r\n",
       log.c_str(), 5, "Illegal function call"},
      {"the bulletin named as the configuration", "Board\r\n0\r\n0\r\npostmakr.cfg\r\n",
       log.c_str(), 55, "File already open"},
      {"the bulletin named as the configuration, with its path",
       "Board\r\n0\r\n0\r\nC:\\POSTMAKR.CFG\r\n", log.c_str(), 55, "File already open"},
      {"the bulletin named as the upload log", "Board\r\n0\r\n0\r\nUploadLg.Def\r\n", log.c_str(),
       55, "File already open"},
      {"an empty bulletin name", "Board\r\n0\r\n0\r\n\r\n", log.c_str(), 52,
       "Bad file name or number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // A null pointer leaves the file absent, which is not the same case as an empty file.
    if (c.config) dir.write("POSTMAKR.CFG", c.config);
    if (c.log) dir.write("UPLOADLG.DEF", c.log);
    ToolResult result = run_tool("postmakr", dir.path(), "");
    EXPECT_EQ(result.status, c.status) << result.transcript;
    EXPECT_NE(result.transcript.find(std::string(c.message) + " in module POSTMAKR at address "),
              std::string::npos)
        << result.transcript;
    EXPECT_FALSE(dir.exists("BULLETIN.TXT"));
    // In the cases where the bulletin is named as an input, this and the next check carry the
    // proof that nothing was overwritten. For an absent input, <missing> shows that the failed run
    // did not create it.
    EXPECT_EQ(dir.read("POSTMAKR.CFG"), c.config ? c.config : "<missing>");
    EXPECT_EQ(dir.read("UPLOADLG.DEF"), c.log ? c.log : "<missing>");
  }
}

}  // namespace
