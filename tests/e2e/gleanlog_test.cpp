// File: gleanlog_test.cpp
// The built gleanlog run as a scheduled job runs it: answers piped in, the upload
// log compared byte for byte, the screen read back as its transcript, the exit
// status checked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

using testing_support::crlf_lines;
using testing_support::record;
using testing_support::records;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolResult;

// Answers the two questions in the order they are asked: the log's name, then the upload
// directory. Both are in small letters, so a run shows what is put in capitals (the file
// UPLOADLG.DEF and the directory in each log line) and what is echoed as typed. The closing
// backslash matters, because directory and file name are joined with nothing between them.
const std::string kAnswers = "uploadlg.def\nc:\\bbs\\up\\\n";
// The date field as the log is expected to hold it: question marks for day, month and year, even
// when the caller log has a dated header such as 12-01-1988.
const std::string kDate = "?\?-?\?-?\?\?\?";  // "?\?" is no trigraph

// The transcript's lines.
std::vector<std::string> lines_of(const std::string& transcript) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each newline ends one line, so "a\nb\n" gives two lines and no empty third. A carriage return
  // stays on its line, which matters if log text rather than a transcript is split here.
  for (size_t end; (end = transcript.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(transcript.substr(start, end - start));
  }
  // Text after the last newline still counts as a line; without this, an unended last row would
  // vanish from the checks.
  if (start < transcript.size()) lines.push_back(transcript.substr(start));
  return lines;
}

std::string last_line(const std::string& transcript) {
  std::vector<std::string> lines = lines_of(transcript);
  // The stand-by text keeps back() off an empty vector and makes the failed comparison say what
  // happened.
  return lines.empty() ? "<no transcript>" : lines.back();
}

// Runs gleanlog in dir with the answers; standard error holds the warnings
// expected, each a line that starts as given, and, after a report, its one
// diagnostic line last; nothing else.
ToolResult glean(const TempDir& dir, const std::string& answers = kAnswers,
                 const std::vector<std::string>& warnings = {}) {
  ToolResult result = run_tool("gleanlog", dir.path(), answers);
  std::vector<std::string> lines = lines_of(result.errors);
  // Status 1 to 127 is a run that ended with a report, such as 52, and owes a diagnostic line. A
  // normal end (0) and a break (130) owe none, so for them whatever is on standard error must be
  // an expected warning.
  if (result.status != 0 && result.status < 128) {
    // Warnings share the "gleanlog: " start, so the second test is needed to keep a last warning
    // from passing as the diagnostic.
    EXPECT_TRUE(!lines.empty() && lines.back().rfind("gleanlog: ", 0) == 0 &&
                lines.back().rfind("gleanlog: warning: ", 0) != 0)
        << "no diagnostic line after the report: " << result.errors;
    // With the diagnostic taken off, the lines left are warnings and can be counted against the
    // expected ones.
    if (!lines.empty()) lines.pop_back();
  }
  EXPECT_EQ(lines.size(), warnings.size()) << result.errors;
  // The count check above does not stop the test, so the loop is bounded by both lists.
  for (size_t i = 0; i < lines.size() && i < warnings.size(); ++i) {
    // rfind from position 0 matches at the start only. An expected warning may therefore be cut
    // short, but its order in the list must be the order of printing.
    EXPECT_EQ(lines[i].rfind("gleanlog: warning: " + warnings[i], 0), 0u) << lines[i];
  }
  return result;
}

// A board's day: logons, callers, uploads, downloads, and a one-digit hour.
const std::vector<std::string> kBoardDay = {
    "******************** 12-01-1988 ********************",
    "JOHN DOE from ANYTOWN, ST",
    " Logged on at 9:02 PM  Baud 2400",
    " GAME1234.ZIP >> uploaded << 9:41 PM  123 blks",
    " QMODEM.ARC downloaded 9:44 PM",
    " Logged off at 9:50 PM",
    "MARY SMITH from OTHERTOWN, ST",
    " CHESS.ZIP >> uploaded << 10:15 PM  88 blks",
    " UTIL.ARC >> uploaded << 10:20 PM  12 blks",
    " Read message 14",
    "BOB JONES from SOMEPLACE, ST",
    " Logged on at 11:58 PM  Baud 1200",
    "PAUL from NOWHERE",
    " NOTES.TXT >> uploaded << 12:05 AM  3 blks",
    " PATCH.LZH >> uploaded << 12:30 AM  40 blks",
    " Logged off at 12:31 AM",
};

TEST(GleanlogRun, a_board_day_becomes_one_line_per_upload) {
  TempDir dir;
  dir.write("CALLERS", records(kBoardDay));
  ToolResult result = glean(dir);
  EXPECT_EQ(result.status, 0) << result.transcript;
  // An upload belongs to the latest caller record above it, so MARY SMITH and PAUL have two lines
  // each. The download and the logon records give no line, and 9:41 PM is widened to 09:41 PM.
  EXPECT_EQ(dir.read("UPLOADLG.DEF"),
            crlf_lines({"C:\\BBS\\UP\\GAME1234.ZIP  JOHN DOE  " + kDate + "  09:41 PM",
                        "C:\\BBS\\UP\\CHESS.ZIP  MARY SMITH  " + kDate + "  10:15 PM",
                        "C:\\BBS\\UP\\UTIL.ARC  MARY SMITH  " + kDate + "  10:20 PM",
                        "C:\\BBS\\UP\\NOTES.TXT  PAUL  " + kDate + "  12:05 AM",
                        "C:\\BBS\\UP\\PATCH.LZH  PAUL  " + kDate + "  12:30 AM"}));
  // The count as a number item: a sign blank before it and a blank after it.
  EXPECT_EQ(last_line(result.transcript), "Number of files added to uploadlg.def is  5");
  // The caller log is input here and must come through the run byte for byte.
  EXPECT_EQ(dir.read("CALLERS"), records(kBoardDay));
}

// The screen as the transcript keeps it: the dialog and the records, written when
// the screen is cleared for the summary, then the summary itself.
TEST(GleanlogRun, the_transcript_shows_the_dialog_the_records_and_the_summary) {
  TempDir dir;
  dir.write("CALLERS", records({"JOHN DOE from ANYTOWN, ST",
                                " GAME.ZIP >> uploaded << 9:41 PM  123 blks", " Logged off"}));
  ToolResult result = glean(dir);
  EXPECT_EQ(result.status, 0);
  // Eleven empty rows and four dialog rows come before the records. The typed answers stand in the
  // transcript as echoed, in small letters, although the log gets the directory in capitals.
  EXPECT_EQ(result.transcript,
            std::string(11, '\n') +
                "         Enter file name you wish to create, e.g uploadlg.def\n"
                " Filename is : ? uploadlg.def\n"
                "ENTER THE DRIVE AND PATH OF YOUR UPLOAD DIRECTORY EG C:\\RBBS\\UPLOADS\\\n"
                " Upload directory is : ? c:\\bbs\\up\\\n"
                "JOHN DOE from ANYTOWN, ST\n"
                " GAME.ZIP >> uploaded << 9:41 PM  123 blks\n"
                " Logged off\n"
                "Number of files added to uploadlg.def is  1\n");
}

TEST(GleanlogRun, records_beyond_the_window_scroll_into_the_transcript) {
  // Thirty records with the 15 dialog rows make 45 rows, more than a 25-row screen holds, so some
  // must scroll off before the summary clears the rest.
  std::vector<std::string> texts;
  for (int i = 1; i <= 30; ++i) texts.push_back("record " + std::to_string(i));
  TempDir dir;
  dir.write("CALLERS", records(texts));
  ToolResult result = glean(dir);
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> lines = lines_of(result.transcript);
  // 15 dialog rows and 30 records, then the summary: rows scroll off as they
  // leave and the rest is written at the clear, so nothing is lost or doubled.
  ASSERT_EQ(lines.size(), 15u + 30u + 1u) << result.transcript;
  // Counted from 0, the last dialog row is 14. Record i is then at 14 + i: record 1 at 15, record
  // 30 at 44, and the summary at 45. The size is asserted first because these indexes rely on it.
  EXPECT_EQ(lines[14], " Upload directory is : ? c:\\bbs\\up\\");
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(lines[14 + i], "record " + std::to_string(i));
  EXPECT_EQ(lines.back(), "Number of files added to uploadlg.def is  0");
}

// One caller log and what a run makes of it. The cases are filled in by member order, so one that
// expects warnings must also spell out its answers, even when they are kAnswers.
struct LogCase {
  const char* name;
  std::string callers;  // "<missing>": no CALLERS at all
  std::string log;      // the upload log expected
  int count;
  std::string answers = kAnswers;
  std::vector<std::string> warnings = {};  // how each warning starts, after "warning: "
};

TEST(GleanlogRun, edge_cases_of_the_caller_log) {
  // A record takes 64 bytes, so two of these and the 2 bytes of " B" make the 130 bytes of the
  // case that uses it.
  const std::string upload = record(" A.ZIP >> uploaded << 10:00 AM  1 blks");
  // Fields in a log line are parted by two blanks, and an empty field keeps its separators: no
  // uploader and no date leave six blanks before the time, an empty uploader with a date leaves
  // four. The time is taken at the first M followed by a blank. That is why most records have text
  // after AM or PM, why "08:00 AM" at the end of a record gives no time, and why GO.COM lands in
  // the time field.
  const std::vector<LogCase> cases = {
      {"a missing CALLERS creates the log empty", "<missing>", "", 0},
      {"an empty CALLERS creates the log empty", "", "", 0},
      {"130 bytes are two records; the last 2 bytes are never read",
       upload + upload + " B",
       crlf_lines({"C:\\BBS\\UP\\A.ZIP      10:00 AM", "C:\\BBS\\UP\\A.ZIP      10:00 AM"}),
       2,
       kAnswers,
       {"CALLERS record 1: an upload before any caller record"}},
      {"uploads before any caller have no uploader and no date",
       records({" EARLY.ZIP >> uploaded << 08:00 AM x", "AL from A",
                " LATE.ZIP >> uploaded << 08:30 AM x"}),
       crlf_lines({"C:\\BBS\\UP\\EARLY.ZIP      08:00 AM",
                   "C:\\BBS\\UP\\LATE.ZIP  AL  " + kDate + "  08:30 AM"}),
       2,
       kAnswers,
       {"CALLERS record 1: an upload before any caller record"}},
      {"from at position 1 gives an empty uploader with the date",
       records({"AL from A", "from NOWHERE", " X.ZIP >> uploaded << 08:00 AM x"}),
       crlf_lines({"C:\\BBS\\UP\\X.ZIP    " + kDate + "  08:00 AM"}), 1},
      {"the upload marker at position 1 leaves the directory alone",
       records({"AL from A", ">> uploaded << 08:00 AM x"}),
       crlf_lines({"C:\\BBS\\UP\\  AL  " + kDate + "  08:00 AM"}), 1},
      {"both markers in one record: its own caller uploaded it",
       records({"AL from A", "BEA from B  Y.ZIP >> uploaded << 08:00 AM x"}),
       crlf_lines({"C:\\BBS\\UP\\BEA from B  Y.ZIP  BEA  " + kDate + "  08:00 AM"}),
       1,
       kAnswers,
       {"CALLERS record 2: the file name \"BEA from B  Y.ZIP\" is longer than 12 characters"}},
      {"no M blank: the line ends in two blanks",
       records({"AL from A", " Z.ZIP >> uploaded << 08:00", " Z.ZIP >> uploaded << 08:00 AM"}),
       crlf_lines(
           {"C:\\BBS\\UP\\Z.ZIP  AL  " + kDate + "  ", "C:\\BBS\\UP\\Z.ZIP  AL  " + kDate + "  "}),
       2},
      {"a 7-character time gets a leading 0; a .COM name's M comes first",
       records(
           {"AL from A", " V.ZIP >> uploaded << 7:05 PM x", " GO.COM >> uploaded << 7:05 PM x"}),
       crlf_lines({"C:\\BBS\\UP\\V.ZIP  AL  " + kDate + "  07:05 PM",
                   "C:\\BBS\\UP\\GO.COM  AL  " + kDate + "  GO.COM"}),
       2},
      {"a directory without a trailing backslash is joined without one",
       records({"AL from A", " W.ZIP >> uploaded << 08:00 AM x"}),
       crlf_lines({"D:\\UPW.ZIP  AL  " + kDate + "  08:00 AM"}),
       1,
       "uploadlg.def\nd:\\up\n",
       {"the upload directory \"D:\\UP\" has no closing backslash"}},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, since GLEANLOG appends and would otherwise add to the log
    // of the case before.
    TempDir dir;
    // An empty string still writes a CALLERS of no bytes; the marker text alone leaves the file
    // out.
    if (c.callers != "<missing>") dir.write("CALLERS", c.callers);
    ToolResult result = glean(dir, c.answers, c.warnings);
    EXPECT_EQ(result.status, 0) << result.transcript;
    EXPECT_EQ(dir.read("UPLOADLG.DEF"), c.log);
    EXPECT_EQ(last_line(result.transcript),
              "Number of files added to uploadlg.def is  " + std::to_string(c.count));
    // A missing caller log is created empty by its opening.
    EXPECT_EQ(dir.read("CALLERS"), c.callers == "<missing>" ? "" : c.callers);
  }
}

// Lines that POSTMAKR or SIFTER will not handle are warned of, once per kind,
// on standard error: never in the transcript, and the lines are written as ever.
TEST(GleanlogRun, warns_once_per_kind_of_line_the_readers_will_not_handle) {
  TempDir dir;
  // Record 1 sets off three warnings: no caller yet, small letters, and the unclosed directory.
  // Record 2 also lacks a caller but is the second of its kind, so it stays silent. The uploader
  // in record 3 has 26 letters and 3 digits, 29 characters against a limit of 28, and is reported
  // at record 4, its first upload. LONGFILENAME.ZIP gets no warning of its own in this run.
  dir.write(
      "CALLERS",
      records({" early.zip >> uploaded << 8:00 AM x", " EARLY2.ZIP >> uploaded << 8:01 AM x",
               "ABCDEFGHIJKLMNOPQRSTUVWXYZ123 from X", " LONGFILENAME.ZIP >> uploaded << 8:10 AM x",
               " LATE.ZIP >> uploaded << 8:20 AM x"}));
  ToolResult result =
      glean(dir, "uploadlg.def\nc:\\up\n",
            {"CALLERS record 1: an upload before any caller record: its line has no "
             "uploader and no date, and POSTMAKR cannot cut it; fix: ",
             "CALLERS record 1: the file name \"early.zip\" is in small letters: "
             "SIFTER will not find its line; fix: ",
             "the upload directory \"C:\\UP\" has no closing backslash: SIFTER will "
             "not find the files logged after it (the first: CALLERS record 1); fix: ",
             "CALLERS record 4: the uploader \"ABCDEFGHIJKLMNOPQRSTUVWXYZ123\" is "
             "longer than 28 characters: POSTMAKR cannot cut its line; fix: "});
  EXPECT_EQ(result.status, 0);
  // The helper looks at standard error alone, so the transcript needs its own check that no
  // warning reached the screen.
  EXPECT_EQ(result.transcript.find("warning"), std::string::npos) << result.transcript;
  EXPECT_EQ(last_line(result.transcript), "Number of files added to uploadlg.def is  4");
  // Four uploads, four lines: a warning does not hold back the line it is about.
  EXPECT_EQ(lines_of(dir.read("UPLOADLG.DEF")).size(), 4u);
}

TEST(GleanlogRun, a_second_run_appends_the_same_lines_again) {
  TempDir dir;
  dir.write("CALLERS", records(kBoardDay));
  // Asserted, because the comparison below means nothing unless the first run left a whole log.
  ASSERT_EQ(glean(dir).status, 0);
  const std::string first = dir.read("UPLOADLG.DEF");
  ToolResult second = glean(dir);
  EXPECT_EQ(second.status, 0);
  // Nothing filters lines already in the log, so running twice on one caller log doubles them.
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), first + first);
  // The summary counts this run's lines, 5, not the 10 now in the log.
  EXPECT_EQ(last_line(second.transcript), "Number of files added to uploadlg.def is  5");
}

TEST(GleanlogRun, appending_writes_over_a_closing_ctrl_z) {
  TempDir dir;
  dir.write("CALLERS", records({"AL from A", " NEW.ZIP >> uploaded << 08:00 AM x"}));
  // The byte 1A is the DOS end-of-file mark for text. Left between the old line and the new one,
  // it would hide the new line from readers that stop there, so the expected log does not contain
  // it.
  dir.write("UPLOADLG.DEF", "C:\\UP\\OLD.ZIP  BEA  " + kDate + "  07:00 AM\r\n\x1a");
  EXPECT_EQ(glean(dir).status, 0);
  EXPECT_EQ(dir.read("UPLOADLG.DEF"),
            crlf_lines({"C:\\UP\\OLD.ZIP  BEA  " + kDate + "  07:00 AM",
                        "C:\\BBS\\UP\\NEW.ZIP  AL  " + kDate + "  08:00 AM"}));
}

TEST(GleanlogRun, the_log_name_as_typed_names_the_existing_log_in_any_case) {
  TempDir dir;
  dir.write("CALLERS", records({"AL from A", " NEW.ZIP >> uploaded << 08:00 AM x"}));
  dir.write("UPLOADLG.DEF", "OLD\r\n");
  ToolResult result = glean(dir, "UpLoadLg.Def\nc:\\up\\\n");
  EXPECT_EQ(result.status, 0);
  // The old text followed by the new line shows that the existing file was opened, not a second
  // one whose name differs in case. The summary still repeats the name as typed.
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), "OLD\r\nC:\\UP\\NEW.ZIP  AL  " + kDate + "  08:00 AM\r\n");
  EXPECT_EQ(last_line(result.transcript), "Number of files added to UpLoadLg.Def is  1");
}

// The last text printed, joined again where it ran over full 80-column rows.
std::string last_printed(const std::string& transcript) {
  std::vector<std::string> lines = lines_of(transcript);
  // Guards both back() and the size() - 1 below, which would wrap around on an empty list.
  if (lines.empty()) return "<no transcript>";
  std::string text = lines.back();
  // Walks upwards while the row above is exactly 80 wide. "Bad file name or number" with the rest
  // of its report is 86 characters, a full row and 6 more, and is joined into one text again. An
  // unrelated 80-column row directly above would be joined too.
  for (size_t i = lines.size() - 1; i > 0 && lines[i - 1].size() == 80; --i) {
    text = lines[i - 1] + text;
  }
  return text;
}

// A statement-form report: the message, GLEANLOG's empty label table and a
// location of four and four hexadecimal digits.
void expect_report(const ToolResult& result, const std::string& message) {
  // The message goes into the pattern unescaped, so callers must pass text without regular
  // expression characters.
  const std::regex report(message +
                          " in line No line number in module GLEANLOG at address "
                          "[0-9A-F]{4}:[0-9A-F]{4}");
  // The whole text has to match, so anything printed on the same row before the report, or after
  // it, fails the check.
  EXPECT_TRUE(std::regex_match(last_printed(result.transcript), report)) << result.transcript;
}

TEST(GleanlogRun, an_empty_log_name_fails_after_both_questions) {
  TempDir dir;
  dir.write("CALLERS", records(kBoardDay));
  ToolResult result = glean(dir, "\nc:\\bbs\\up\\\n");
  // The exit status of a reported error is its BASIC error number, 52 for this message.
  EXPECT_EQ(result.status, 52);
  expect_report(result, "Bad file name or number");
  // The second question was asked and answered, so the empty name is not refused at the moment it
  // is typed.
  EXPECT_NE(result.transcript.find(" Upload directory is : ? c:\\bbs\\up\\\n"), std::string::npos);
  // Before the scan: no record was shown, no log was made.
  EXPECT_EQ(result.transcript.find("JOHN DOE"), std::string::npos);
  EXPECT_FALSE(dir.exists("UPLOADLG.DEF"));
}

TEST(GleanlogRun, the_caller_log_as_upload_log_is_already_open) {
  TempDir dir;
  dir.write("CALLERS", records(kBoardDay));
  // CALLERS is already open when the questions are asked, and the name is matched without regard
  // to case, so "callers" meets the open file.
  ToolResult result = glean(dir, "callers\nc:\\bbs\\up\\\n");
  EXPECT_EQ(result.status, 55);
  expect_report(result, "File already open");
  // The refusal must come before anything is written, or the upload log's lines would end up in
  // the caller log.
  EXPECT_EQ(dir.read("CALLERS"), records(kBoardDay));
}

TEST(GleanlogRun, answers_that_end_before_the_second_question_break_the_run) {
  TempDir dir;
  dir.write("CALLERS", records(kBoardDay));
  ToolResult result = glean(dir, "uploadlg.def\n");
  // Input that runs out counts as a break, not as an empty answer. At 130 the helper expects no
  // diagnostic line.
  EXPECT_EQ(result.status, 130);
  // The break mark follows the prompt on the same row, because no typed answer ended that row.
  EXPECT_EQ(last_line(result.transcript), " Upload directory is : ? *Break*");
  EXPECT_FALSE(dir.exists("UPLOADLG.DEF"));
}

}  // namespace
