// File: sifter_test.cpp
// The built sifter run as a script runs it: keys piped in, the screen read back
// as its transcript, the exit status checked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

using testing_support::crlf_lines;
using testing_support::log_line;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolResult;

// One transcript row: trailing blanks removed, then a line end.
std::string row(std::string text) {
  // An empty answer leaves the blank after a question mark at the end of the row, so menu("") must
  // end in "?" and not "? ".
  return testing_support::without_trailing_blanks(text) + "\n";
}
// Zero gives an empty string. A negative count would turn into a huge size_t in the cast, so n
// must be 0 or more.
std::string blank_rows(int n) {
  return std::string(static_cast<size_t>(n), '\n');
}
// Columns count from 1: column 20 puts 19 blanks before the text. Column 0 would wrap round in the
// cast.
std::string at_column(int column, const std::string& text) {
  return row(std::string(static_cast<size_t>(column - 1), ' ') + text);
}

// The menu's screen as it is cleared away, with the answer typed.
std::string menu(const std::string& answer) {
  // Eleven empty rows put the question on row 12, the same row that goodbye() and search() start
  // their text on.
  return blank_rows(11) + at_column(20, "Enter L)ist, S)earch, Q)uit. (L,S,Q) ? " + answer);
}

// The farewell's screen; the program's last one.
std::string goodbye() {
  return blank_rows(11) + at_column(35, "Goodbye!");
}

// A search's screen: the term, each found line with its number (or the apology),
// and the answer to the question that ends it.
std::string search(const std::string& term, const std::vector<std::pair<int, std::string>>& found,
                   const std::string& again) {
  // The term is expected as it was typed, even where the lines it finds hold it in capitals.
  std::string text =
      blank_rows(11) + at_column(20, "Enter filename you wish to search for? " + term);
  text += blank_rows(2);
  for (const auto& [number, line] : found) {
    text += row("Found file listed in UPLOADLG.DEF on line  # " + std::to_string(number) + " ");
    text += row(line) + blank_rows(2);
  }
  // The apology takes the place of the found lines; it is never expected together with them.
  if (found.empty()) text += row("Sorry File was not able to be located") + blank_rows(2);
  return text + row("Do you wish to try another search Y/n? " + again);
}

// The log is written on each call, even for empty bytes, so a test of a missing log has to call
// run_tool itself. The directory is a local, which keeps it in place until the run is over.
ToolResult run_sifter(const std::string& log_bytes, const std::string& keys) {
  TempDir dir;
  dir.write("UPLOADLG.DEF", log_bytes);
  return run_tool("sifter", dir.path(), keys);
}

TEST(SifterSearch, shows_each_line_that_names_the_file) {
  const std::string chess1 = log_line("C:\\BBS\\UPLOADS\\CHESS.ZIP");
  const std::string chess3 = log_line("D:\\GAMES\\CHESS.ZIP", "JANE ROE");
  const std::string twelve = log_line("C:\\BBS\\UPLOADS\\ABCDEFGH.ZIP");
  const std::string no_name = "NOBLANKS.ZIP JOHN";
  const std::string dir_only = log_line("C:\\BBS\\UPLOADS\\");
  const std::vector<std::string> log = {
      chess1,                                     // 1
      log_line("C:\\BBS\\UPLOADS\\MYCHESS.ZIP"),  // 2: holds the term, another name
      chess3,                                     // 3
      log_line("C:\\BBS\\UPLOADSCHESS.ZIP"),      // 4: directory without its backslash
      twelve,                                     // 5
      log_line("c:\\bbs\\lower.zip"),             // 6: small letters in the log
      no_name,                                    // 7
      "",                                         // 8
      dir_only,                                   // 9
  };
  // The numbers are places in the log counted from 1, as in the comments beside its lines.
  const struct {
    const char* term;
    std::vector<std::pair<int, std::string>> found;
  } cases[] = {
      {"chess.zip", {{1, chess1}, {3, chess3}}},
      {"CHESS.ZIP", {{1, chess1}, {3, chess3}}},
      {"abcdefgh.zip", {{5, twelve}}},
      {"abcdefghi.zip", {}},
      {"lower.zip", {}},
      {"uploadschess.zip", {}},
      {"", {{7, no_name}, {9, dir_only}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    // Four answers: S at the menu, the term, n to end the search, Q at the menu that comes back.
    ToolResult result = run_sifter(crlf_lines(log), std::string("S\r") + c.term + "\rn\rQ\r");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.transcript, menu("S") + search(c.term, c.found, "n") + menu("Q") + goodbye());
    EXPECT_EQ(result.errors, "");
  }
}

// The first line counts as two items, cut at the comma, so C:\B.ZIP on the second line is reported
// as number 3. Only the part before the comma is shown for C:\A.ZIP.
TEST(SifterSearch, a_comma_splits_a_line_and_moves_the_numbers_on) {
  const std::vector<std::string> log = {log_line("C:\\A.ZIP", "SMITH, JOHN"),
                                        log_line("C:\\B.ZIP")};
  // The second S answers the question about another search. Not being n, it leads straight to the
  // next term with no menu between.
  ToolResult result = run_sifter(crlf_lines(log), "S\ra.zip\rS\rb.zip\rn\rQ\r");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.transcript, menu("S") + search("a.zip", {{1, "C:\\A.ZIP  SMITH"}}, "S") +
                                   search("b.zip", {{3, log[1]}}, "n") + menu("Q") + goodbye());
}

// The whole answer counts, not its first letter: "no" searches again, as "y" and a bare Enter do,
// while a capital N ends the search.
TEST(SifterSearch, only_n_returns_to_the_menu) {
  const std::string line = log_line("C:\\UP\\CHESS.ZIP");
  const std::vector<std::pair<int, std::string>> found = {{1, line}};
  ToolResult result = run_sifter(crlf_lines({line}),
                                 "S\rchess.zip\rno\rchess.zip\ry\rchess.zip\r\rchess.zip\rN\rQ\r");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.transcript, menu("S") + search("chess.zip", found, "no") +
                                   search("chess.zip", found, "y") +
                                   search("chess.zip", found, "") +
                                   search("chess.zip", found, "N") + menu("Q") + goodbye());
}

// 24 items: a first page of 23 with its prompt, a second page with the last.
TEST(SifterListing, pages_of_23_items) {
  std::vector<std::string> items;
  for (int i = 1; i <= 24; ++i)
    items.push_back(log_line("C:\\UP\\FILE" + std::to_string(i) + ".ZIP"));
  // The first 21 items keep a line each; items 22 and 23 share the next line and item 24 has the
  // last. That makes 23 lines but still 24 items, so both logs must give the same pages.
  std::vector<std::string> with_comma(items.begin(), items.begin() + 21);
  with_comma.push_back(items[21] + "," + items[22]);  // one line, two items
  with_comma.push_back(items[23]);
  const struct {
    const char* name;
    std::vector<std::string> log;
  } cases[] = {{"24 lines", items}, {"23 lines, one with a comma", with_comma}};

  std::string pages;
  for (int i = 0; i < 23; ++i) pages += row(items[static_cast<size_t>(i)]);
  pages += at_column(20, "Press ENTER to Continue? ");
  // One item and 22 empty rows fill the same 23 rows as a full page, which keeps the prompt on row
  // 24.
  pages += row(items[23]) + blank_rows(22) +
           at_column(20, "End of file, please press Enter To Continue!? ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two bare line ends answer the page prompt and the end prompt. LF serves as Enter here,
    // where the other tests send CR.
    ToolResult result = run_sifter(crlf_lines(c.log), "L\n\n\nQ\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.transcript, menu("L") + pages + menu("Q") + goodbye());
  }
}

// With no items the page prompt is not shown, and the end prompt still stands on row 24. Text
// typed there is echoed and otherwise ignored.
TEST(SifterListing, empty_log_shows_the_end_prompt_at_once) {
  ToolResult result = run_sifter("", "L\rany text\rQ\r");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.transcript,
            menu("L") + blank_rows(23) +
                at_column(20, "End of file, please press Enter To Continue!? any text") +
                menu("Q") + goodbye());
}

// "list" does not start a listing, so the answer is compared whole. The small q does quit.
TEST(SifterMenu, other_answers_bring_the_menu_back) {
  ToolResult result = run_sifter("", "\rx\rlist\rq\r");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.transcript, menu("") + menu("x") + menu("list") + menu("q") + goodbye());
}

// The keys end after the menu's answer. The log must therefore be opened before anything more is
// read, or the run would end as a break with status 130.
TEST(SifterErrors, missing_log_is_reported_with_the_block_label) {
  const struct {
    const char* keys;
    const char* label;
  } cases[] = {{"L\r", "500"}, {"S\r", "100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    ToolResult result = run_tool("sifter", dir.path(), c.keys);
    EXPECT_EQ(result.status, 53);
    // The menu stays on the screen; the report follows after an empty row.
    const std::string head = menu(std::string(1, c.keys[0])) + "\n";
    // This has to stop the test on a mismatch: with a transcript shorter than head, the
    // substr(head.size()) below would throw.
    ASSERT_EQ(result.transcript.substr(0, head.size()), head);
    // The address may be any hexadecimal pair, but the label is fixed for each command.
    // regex_match covers the whole rest, so nothing may follow the report.
    const std::regex report(std::string("File not found in line ") + c.label +
                            " of module SIFTER   at address [0-9A-F]{4}:[0-9A-F]{4}\n");
    EXPECT_TRUE(std::regex_match(result.transcript.substr(head.size()), report))
        << result.transcript;
    // A failed open must not leave an empty log behind, which the next run would take for a real
    // one.
    EXPECT_FALSE(dir.exists("UPLOADLG.DEF"));
  }
}

// Keys run out at three places: the menu, the question after a search and the end prompt of a
// listing. Each time "*Break*" stands where the answer would, and no farewell follows.
TEST(SifterErrors, end_of_the_keys_is_a_break) {
  const std::string line = log_line("C:\\UP\\CHESS.ZIP");
  const struct {
    const char* keys;
    std::string transcript;
  } cases[] = {
      {"", menu("*Break*")},
      {"S\rchess.zip\r", menu("S") + search("chess.zip", {{1, line}}, "*Break*")},
      {"L\r", menu("L") + row(line) + blank_rows(22) +
                  at_column(20, "End of file, please press Enter To Continue!? *Break*")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ToolResult result = run_sifter(crlf_lines({line}), c.keys);
    // 130 is 128 plus 2, the number of SIGINT, as a shell reports a program ended by Ctrl+C.
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.transcript, c.transcript);
  }
}

}  // namespace
