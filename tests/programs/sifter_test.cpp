// File: sifter_test.cpp
// SIFTER on fakes: the name rule, the menu's answers, the search and its
// results on the screen, the listing's pages, and the farewell.
#include "sifter/sifter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/run.h"
#include "sifter/search.h"
#include "tests/support/run_fixture.h"
#include "tests/support/texts.h"

namespace {

using testing_support::crlf_lines;
using testing_support::log_line;
using testing_support::RunFixture;

const char kLogName[] = "C:\\UPLOADLG.DEF";

// Where the prompts stand: column 20 of their row.
std::string at_column_20(const std::string& text) {
  return std::string(19, ' ') + text;
}

const std::string kMenuPrompt = at_column_20("Enter L)ist, S)earch, Q)uit. (L,S,Q) ? ");
const std::string kSearchPrompt = at_column_20("Enter filename you wish to search for? ");
const std::string kFoundHead = "Found file listed in UPLOADLG.DEF on line  # ";
const std::string kAgainPrompt = "Do you wish to try another search Y/n? ";

TEST(UploadLineName, takes_the_name_from_the_path) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"C:\\BBS\\UPLOADS\\ABCDEFGH.ZIP  JOHN DOE  ?\?-?\?-????  9:41 PM", "ABCDEFGH.ZIP"},
      {"C:\\BBS\\UPLOADS\\CHESS.ZIP  JOHN DOE  ?\?-?\?-????  9:41 PM", "CHESS.ZIP"},
      {"C:\\A\\B\\X.ZIP  JOHN DOE", "X.ZIP"},              // two backslashes in the last 12
      {"C:\\UPLOADSCHESS.ZIP  JOHN DOE", "ADSCHESS.ZIP"},  // directory without its backslash
      {"CHESS.ZIP  JOHN DOE", "CHESS.ZIP"},                // no backslash, shorter than 12
      {"C:\\BBS\\CHESS.ZIP JOHN DOE", ""},                 // no double blank: no path
      {"", ""},
      {"C:\\BBS\\UPLOADS\\  JOHN DOE", ""},  // the path ends in a backslash
      {"  JOHN DOE", ""},                    // the double blank comes first
      {"C:\\BBS\\A.ZIP   JOHN", "A.ZIP"},    // the first of three blanks ends the path
      {"C:\\BBS\\A.ZIP  JOHN  X", "A.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sifter::upload_line_name(c.line), c.name);
  }
}

class SifterTest : public RunFixture {
 protected:
  void log(const std::vector<std::string>& lines) { files.files[kLogName] = crlf_lines(lines); }
  int run_sifter(const char* keys) {
    keyboard.type(keys);
    return rt::run_program(run, sifter::kSifterModule, sifter::finder_menu);
  }
  // The results a search left on the screen: the line number and the line of
  // each "Found" row, from row 13 down.
  std::vector<std::pair<std::string, std::string>> found_on_screen() const {
    std::vector<std::pair<std::string, std::string>> found;
    for (int r = 13; r < 24; ++r) {
      if (row(r).rfind(kFoundHead, 0) == 0)
        found.emplace_back(row(r).substr(kFoundHead.size()), row(r + 1));
    }
    return found;
  }
};

TEST_F(SifterTest, search_shows_each_line_of_the_file_with_its_number) {
  log({log_line("C:\\BBS\\UPLOADS\\CHESS.ZIP"),
       log_line("C:\\BBS\\UPLOADS\\MYCHESS.ZIP", "JANE ROE"),
       log_line("D:\\UP\\CHESS.ZIP", "JIM")});
  // The keys run out at the question: the screen keeps what the search showed.
  EXPECT_EQ(run_sifter("S\rchess.zip\r"), rt::kExitBreak);
  EXPECT_EQ(row(12), kSearchPrompt + "chess.zip");
  EXPECT_EQ(row(13), "");
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(row(15), kFoundHead + "1");
  EXPECT_EQ(row(16), log_line("C:\\BBS\\UPLOADS\\CHESS.ZIP"));
  EXPECT_EQ(row(17), "");
  EXPECT_EQ(row(18), "");
  EXPECT_EQ(row(19), kFoundHead + "3");
  EXPECT_EQ(row(20), log_line("D:\\UP\\CHESS.ZIP", "JIM"));
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(row(22), "");
  EXPECT_EQ(row(23), kAgainPrompt + "*Break*");
}

TEST_F(SifterTest, search_finds_a_line_by_its_name_only) {
  const std::vector<std::string> lines = {
      log_line("C:\\BBS\\UPLOADS\\CHESS.ZIP"),     // 1
      log_line("C:\\BBS\\UPLOADS\\MYCHESS.ZIP"),   // 2: holds the term, is another name
      log_line("C:\\A\\B\\X.ZIP"),                 // 3: two backslashes in the last 12
      log_line("C:\\UPLOADSCHESS.ZIP"),            // 4: directory typed without backslash
      log_line("C:\\BBS\\UPLOADS\\ABCDEFGH.ZIP"),  // 5: a name of the full 12 characters
      log_line("c:\\bbs\\lower.zip"),              // 6: small letters in the log
      "NOBLANKS.ZIP JOHN",                         // 7: no double blank
      "",                                          // 8: an empty line
      log_line("C:\\BBS\\UPLOADS\\"),              // 9: the path ends in a backslash
  };
  const struct {
    const char* term;
    std::vector<std::pair<std::string, std::string>> found;
  } cases[] = {
      {"chess.zip", {{"1", lines[0]}}},
      {"MYCHESS.ZIP", {{"2", lines[1]}}},
      {"x.zip", {{"3", lines[2]}}},
      {"adschess.zip", {{"4", lines[3]}}},
      {"abcdefgh.zip", {{"5", lines[4]}}},
      {"abcdefghi.zip", {}},  // 13 characters: never a name
      {"lower.zip", {}},      // the term is upper-cased, the comparison exact
      {"", {{"7", lines[6]}, {"9", lines[8]}}},
      {"nothing.zip", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    display.clear(0x07);
    run.screen = rt::ScreenState{};
    run.frame = rt::FrameState{};
    log(lines);
    EXPECT_EQ(run_sifter((std::string("S\r") + c.term + "\r").c_str()), rt::kExitBreak);
    EXPECT_EQ(found_on_screen(), c.found);
    if (c.found.empty()) {
      EXPECT_EQ(row(15), "Sorry File was not able to be located");
      EXPECT_EQ(row(18), kAgainPrompt + "*Break*");
    }
  }
}

TEST_F(SifterTest, many_results_scroll_and_the_question_follows_them) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back(log_line("C:\\U" + std::to_string(i) + "\\A.ZIP"));
  log(lines);
  EXPECT_EQ(run_sifter("S\ra.zip\r"), rt::kExitBreak);
  EXPECT_EQ(row(20), kFoundHead + "10");
  EXPECT_EQ(row(21), lines[9]);
  EXPECT_EQ(row(22), "");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), kAgainPrompt + "*Break*");
  EXPECT_EQ(row(16), kFoundHead + "9");
}

TEST_F(SifterTest, menu_answers_select_by_exact_letter) {
  const struct {
    const char* keys;
    int row;               // the row that shows where the answer led
    std::string expected;  // its content when the keys ran out there
  } cases[] = {
      {"S\r", 12, kSearchPrompt + "*Break*"},
      {"s\r", 12, kSearchPrompt + "*Break*"},
      {"  s  \r", 12, kSearchPrompt + "*Break*"},
      {"L\r", 24, at_column_20("End of file, please press Enter To Continue!? *Break*")},
      {"l\r", 24, at_column_20("End of file, please press Enter To Continue!? *Break*")},
      {"\r", 12, kMenuPrompt + "*Break*"},
      {"x\r", 12, kMenuPrompt + "*Break*"},
      {"SS\r", 12, kMenuPrompt + "*Break*"},
      {"list\r", 12, kMenuPrompt + "*Break*"},
      {"QUIT\r", 12, kMenuPrompt + "*Break*"},
      {"\"S \"\r", 12, kMenuPrompt + "*Break*"},  // quoted: the blank stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    display.clear(0x07);
    run.screen = rt::ScreenState{};
    run.frame = rt::FrameState{};
    log({});
    EXPECT_EQ(run_sifter(c.keys), rt::kExitBreak);
    EXPECT_EQ(row(c.row), c.expected);
    if (c.row == 12) {
      EXPECT_EQ(row(13), "");  // the menu came back on a cleared screen
    }
  }
}

TEST_F(SifterTest, quit_ends_with_an_empty_screen) {
  const char* answers[] = {"Q\r", "q\r"};
  for (const char* keys : answers) {
    SCOPED_TRACE(keys);
    run.frame = rt::FrameState{};
    EXPECT_EQ(run_sifter(keys), rt::kExitOk);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  }
}

TEST_F(SifterTest, another_search_unless_the_answer_is_n) {
  const struct {
    const char* answer;
    std::string row12;  // the next prompt, where the keys ran out
  } cases[] = {
      {"n", kMenuPrompt + "*Break*"},    {"N", kMenuPrompt + "*Break*"},
      {" n ", kMenuPrompt + "*Break*"},  {"no", kSearchPrompt + "*Break*"},
      {"NO", kSearchPrompt + "*Break*"}, {"y", kSearchPrompt + "*Break*"},
      {"", kSearchPrompt + "*Break*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    display.clear(0x07);
    run.screen = rt::ScreenState{};
    run.frame = rt::FrameState{};
    log({log_line("C:\\CHESS.ZIP")});
    EXPECT_EQ(run_sifter((std::string("S\rchess.zip\r") + c.answer + "\r").c_str()),
              rt::kExitBreak);
    EXPECT_EQ(row(12), c.row12);
    EXPECT_EQ(row(15), "");  // the results are gone: the screen was cleared
  }
}

// A log of lines too long for one row: "LINEnn" filled to 80, then "TAILnn" to 100.
std::string long_line(int n) {
  std::string number = (n < 10 ? "0" : "") + std::to_string(n);
  std::string head = "LINE" + number;
  head.resize(80, '-');
  std::string tail = "TAIL" + number;
  tail.resize(20, '=');
  return head + tail;
}

TEST_F(SifterTest, listing_pages_hold_23_items) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 24; ++i) lines.push_back("FILE" + std::to_string(i) + ".ZIP  JOHN DOE");
  log(lines);
  EXPECT_EQ(run_sifter("L\r"), rt::kExitBreak);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(row(r), lines[r - 1]) << "row " << r;
  EXPECT_EQ(row(24), at_column_20("Press ENTER to Continue? *Break*"));
}

TEST_F(SifterTest, listing_second_page_starts_on_a_cleared_screen) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 24; ++i) lines.push_back("FILE" + std::to_string(i) + ".ZIP  JOHN DOE");
  log(lines);
  EXPECT_EQ(run_sifter("L\rwhatever\r"), rt::kExitBreak);
  EXPECT_EQ(row(1), lines[23]);
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(row(24), at_column_20("End of file, please press Enter To Continue!? *Break*"));
}

TEST_F(SifterTest, listing_of_long_lines_scrolls_before_the_page_prompt) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 23; ++i) lines.push_back(long_line(i));
  log(lines);
  EXPECT_EQ(run_sifter("L\r"), rt::kExitBreak);
  // 46 rows of text and the prompt's row: the last 24 of them stay.
  EXPECT_EQ(row(1), long_line(12).substr(80));
  EXPECT_EQ(row(2), long_line(13).substr(0, 80));
  EXPECT_EQ(row(22), long_line(23).substr(0, 80));
  EXPECT_EQ(row(23), long_line(23).substr(80));
  EXPECT_EQ(row(24), at_column_20("Press ENTER to Continue? *Break*"));
}

// A display that keeps the rows each clear takes away, and can post a break
// request the moment a text appears on the screen.
class WatchedDisplay : public platform::MemoryDisplay {
 public:
  void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override {
    MemoryDisplay::write_cells(row, col, bytes, n, attr);
    if (break_keyboard != nullptr && row_bytes(row).find(break_on) != std::string::npos) {
      break_keyboard->post_request(platform::kBreakRequest);
      break_keyboard = nullptr;
    }
  }
  void clear(uint8_t attr) override {
    std::vector<std::string> rows;
    for (int r = 1; r <= platform::kScreenHeight; ++r)
      rows.push_back(testing_support::without_trailing_blanks(row_bytes(r)));
    cleared.push_back(rows);
    MemoryDisplay::clear(attr);
  }
  std::vector<std::vector<std::string>> cleared;  // rows 1..25 of each cleared screen
  platform::Keyboard* break_keyboard = nullptr;
  std::string break_on;
};

class SifterSessionTest : public ::testing::Test {
 protected:
  int run_sifter(const char* keys) {
    keyboard.type(keys);
    return rt::run_program(run, sifter::kSifterModule, sifter::finder_menu);
  }
  WatchedDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::MemoryFiles files;
  rt::Run run{display, keyboard, files};
};

TEST_F(SifterSessionTest, search_then_menu_then_goodbye) {
  files.files[kLogName] = crlf_lines({log_line("C:\\BBS\\CHESS.ZIP")});
  EXPECT_EQ(run_sifter("S\rchess.zip\rn\rQ\r"), rt::kExitOk);
  // Cleared in turn: the menu (by the search), the search (by the menu), the menu
  // (by the farewell), the farewell (at its end).
  ASSERT_EQ(display.cleared.size(), 5u);  // the first clear finds the screen empty
  EXPECT_EQ(display.cleared[1][11], kMenuPrompt + "S");
  EXPECT_EQ(display.cleared[2][14], kFoundHead + "1");
  EXPECT_EQ(display.cleared[2][15], log_line("C:\\BBS\\CHESS.ZIP"));
  EXPECT_EQ(display.cleared[2][18], kAgainPrompt + "n");
  EXPECT_EQ(display.cleared[3][11], kMenuPrompt + "Q");
  EXPECT_EQ(display.cleared[4][11], std::string(34, ' ') + "Goodbye!");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(display.row_bytes(r), std::string(80, ' '));
}

TEST_F(SifterSessionTest, break_during_the_farewell_pause_ends_in_the_break_form) {
  display.break_keyboard = &keyboard;
  display.break_on = "Goodbye!";
  EXPECT_EQ(run_sifter("q\r"), rt::kExitBreak);
  std::string goodbye = display.row_bytes(12);
  EXPECT_EQ(goodbye.substr(34, 8), "Goodbye!");
  EXPECT_EQ(display.row_bytes(13).substr(0, 7), "*Break*");
}

}  // namespace
