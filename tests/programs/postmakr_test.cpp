// File: postmakr_test.cpp
// POSTMAKR on fakes: reading POSTMAKR.CFG item by item with its count rule, the
// cut of upload-log items into columns, the progress line, and the refusal of
// a bulletin name that would overwrite the configuration.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "postmakr/bulletin.h"
#include "postmakr/config.h"
#include "runtime/errors.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"
#include "tests/support/run_fixture.h"

namespace {

using testing_support::error_of;
using testing_support::RunFixture;

// The files map is keyed by full path, while the program opens the bare name; the two meet because
// the current directory in these tests is the root of drive C.
const char kConfigName[] = "C:\\POSTMAKR.CFG";

class PostmakrTest : public RunFixture {
 protected:
  // Puts bytes into POSTMAKR.CFG and opens it on channel 2, as the program does.
  void open_config(const std::string& bytes) {
    // The table tests call this once per case, so channel 2 is still open from the case before and
    // must be closed before it can be opened again. On the first call nothing is open there, and
    // the close has to pass without an error.
    rt::file_close({2});
    files.files[kConfigName] = bytes;
    rt::file_open("POSTMAKR.CFG", 2, -1, rt::OpenMode::Input);
  }
};

// The items come in a fixed order: board name, attribute count, that many lines, header count,
// that many lines, bulletin name. A wrong count therefore shifts what follows: with count 6,
// stopping after four lines would take "a5" for the header count.
TEST_F(PostmakrTest, read_bulletin_config_follows_the_items_and_counts) {
  const struct {
    const char* what;
    std::string bytes;
    std::array<std::string, 4> attributes;
    float header_count;
    std::vector<std::string> headers;
    std::string bulletin;
  } cases[] = {
      {"count 2: the other two attributes stay empty",
       "Board\r\n2\r\n{A\r\n{B\r\n1\r\nNew files\r\nBULL.TXT\r\n",
       {"{A", "{B", "", ""},
       1,
       {"New files"},
       "BULL.TXT"},
      {"count 6: lines 5 and 6 are passed over",
       "Board\r\n6\r\na1\r\na2\r\na3\r\na4\r\na5\r\na6\r\n0\r\nOUT\r\n",
       {"a1", "a2", "a3", "a4"},
       0,
       {},
       "OUT"},
      {"count 10: the lists are full",
       "Board\r\n10\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n0\r\nOUT\r\n",
       {"1", "2", "3", "4"},
       0,
       {},
       "OUT"},
      {"count 0", "Board\r\n0\r\n1\r\nH\r\nOUT\r\n", {"", "", "", ""}, 1, {"H"}, "OUT"},
      {"count -3", "Board\r\n-3\r\n1\r\nH\r\nOUT\r\n", {"", "", "", ""}, 1, {"H"}, "OUT"},
      {"empty count", "Board\r\n\r\n1\r\nH\r\nOUT\r\n", {"", "", "", ""}, 1, {"H"}, "OUT"},
      {"a word as count", "Board\r\nnone\r\n1\r\nH\r\nOUT\r\n", {"", "", "", ""}, 1, {"H"}, "OUT"},
      {"header count 2.5 reads two",
       "Board\r\n0\r\n2.5\r\nH1\r\nH2\r\nOUT\r\nH3\r\n",
       {"", "", "", ""},
       2.5f,
       {"H1", "H2"},
       "OUT"},
      {"'3 lines' counts as 3",
       "Board\r\n3 lines\r\nx\r\ny\r\nz\r\n0\r\nOUT\r\n",
       {"x", "y", "z", ""},
       0,
       {},
       "OUT"},
      {"a comma splits a header line and shifts what follows",
       "Board\r\n0\r\n1\r\nNew, and old\r\nOUT\r\n",
       {"", "", "", ""},
       1,
       {"New"},
       "and old"},
      {"a quoted header keeps its commas and blanks",
       "Board\r\n0\r\n1\r\n\"  New, and old  \"\r\nOUT\r\n",
       {"", "", "", ""},
       1,
       {"  New, and old  "},
       "OUT"},
      {"an unquoted header loses its leading blanks",
       "Board\r\n0\r\n1\r\n   Indented\r\nOUT\r\n",
       {"", "", "", ""},
       1,
       {"Indented"},
       "OUT"},
      {"lines after the bulletin name are ignored",
       "Board\r\n0\r\n0\r\nOUT\r\nmore\r\n5\r\n",
       {"", "", "", ""},
       0,
       {},
       "OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_config(c.bytes);
    postmakr::BulletinConfig config = postmakr::read_bulletin_config(2);
    EXPECT_EQ(config.board_name, "Board");
    EXPECT_EQ(config.attribute_1, c.attributes[0]);
    EXPECT_EQ(config.attribute_2, c.attributes[1]);
    EXPECT_EQ(config.attribute_3, c.attributes[2]);
    EXPECT_EQ(config.attribute_4, c.attributes[3]);
    EXPECT_EQ(config.header_count, c.header_count);
    // The config's lists count from 1 and the expected vector from 0, hence the shift by one.
    for (size_t i = 0; i < c.headers.size(); ++i)
      EXPECT_EQ(config.header_lines[i + 1], c.headers[i]);
    // The slot after the last header must still be empty. With count 2.5, a third pass would put
    // "OUT" into header_lines[3] and leave "H3" as the bulletin name.
    EXPECT_EQ(config.header_lines[c.headers.size() + 1], "");
    EXPECT_EQ(config.bulletin_name, c.bulletin);
  }
}

TEST_F(PostmakrTest, attribute_lines_past_four_are_kept_in_the_list_only) {
  open_config("Board\r\n6\r\na1\r\na2\r\na3\r\na4\r\na5\r\na6\r\n0\r\nOUT\r\n");
  postmakr::BulletinConfig config = postmakr::read_bulletin_config(2);
  EXPECT_EQ(config.attribute_lines[5], "a5");
  EXPECT_EQ(config.attribute_lines[6], "a6");
  // Slot 7 would hold "0", the header count, if the loop read one line too many.
  EXPECT_EQ(config.attribute_lines[7], "");
}

// The limit of ten applies to the value as read: 10.5 is refused, although counting up to it would
// take just ten lines. Likewise -1E39 overflows before the rule that treats a negative count as
// zero can apply.
TEST_F(PostmakrTest, read_bulletin_config_errors) {
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      // Refused as soon as the count is read: nothing follows it in these files.
      {"attribute count 11", "Board\r\n11\r\n", rt::kIllegalFunctionCall},
      {"header count 11", "Board\r\n0\r\n11\r\n", rt::kIllegalFunctionCall},
      {"attribute count 10.5", "Board\r\n10.5\r\n", rt::kIllegalFunctionCall},
      {"too few attribute lines", "Board\r\n2\r\n{A\r\n", rt::kInputPastEndOfFile},
      {"too few header lines", "Board\r\n0\r\n3\r\nH1\r\nH2\r\n", rt::kInputPastEndOfFile},
      {"no bulletin name", "Board\r\n0\r\n0\r\n", rt::kInputPastEndOfFile},
      {"an empty file", "", rt::kInputPastEndOfFile},
      {"a count beyond the 64-bit range", "Board\r\n1E400\r\n", rt::kOverflow},
      {"a count beyond the single-precision range", "Board\r\n-1E39\r\n", rt::kOverflow},
      {"a count with a type mark it breaks", "Board\r\n40000%\r\n", rt::kTypeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_config(c.bytes);
    // The config returned is dropped; error_of gives the code of the run-time error raised inside
    // the lambda.
    EXPECT_EQ(error_of([] { postmakr::read_bulletin_config(2); }), c.code);
  }
}

TEST(ParseUploadLine, cuts_file_uploader_date_and_time) {
  const struct {
    const char* what;
    const char* line;
    // Everything before the first blank, even a single one: "X Y  Z" gives "X".
    const char* file;
    // Blanks after the file name are skipped, then the text up to the next double blank is taken.
    // That is why an empty uploader lets the date slide into this column.
    const char* uploader;
    // Ten characters starting twenty from the end, which is 10 for the date, 2 blanks and 8 for
    // the time. Without a time the same cut lands too early: the last twenty of the JANE ROE line
    // begin with "JANE ROE  ".
    const char* date;
    const char* time;
  } cases[] = {
      {"a line as the upload log holds it", "E:\\UP\\GAME.ZIP  JOHN DOE  ?\?-?\?-????  09:41 PM",
       "E:\\UP\\GAME.ZIP", "JOHN DOE", "?\?-?\?-????", "09:41 PM"},
      {"an empty uploader: the date stands in the uploader column",
       "C:\\UP\\A.ZIP    ?\?-?\?-????  09:41 PM", "C:\\UP\\A.ZIP", "?\?-?\?-????", "?\?-?\?-????",
       "09:41 PM"},
      {"no time: the trailing blanks were dropped with the item",
       "C:\\UP\\A.ZIP  JANE ROE  ?\?-?\?-????", "C:\\UP\\A.ZIP", "JANE ROE", "JANE ROE  ",
       "-?\?-????"},
      {"an uploader of 28 characters still has its double blank in the window",
       "C:\\A.ZIP  ABCDEFGHIJKLMNOPQRSTUVWXYZ12  ?\?-?\?-????  09:41 PM", "C:\\A.ZIP",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "?\?-?\?-????", "09:41 PM"},
      {"shorter than 21 characters: date and time from the whole line", "A.Z  BOB  9:41 PM", "A.Z",
       "BOB", "A.Z  BOB  ", " 9:41 PM"},
      {"shorter than 8 characters", "X Y  Z", "X", "Y", "X Y  Z", "X Y  Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    postmakr::UploadColumns columns = postmakr::parse_upload_line(c.line);
    EXPECT_EQ(columns.file, c.file);
    EXPECT_EQ(columns.uploader, c.uploader);
    EXPECT_EQ(columns.date, c.date);
    EXPECT_EQ(columns.time, c.time);
  }
}

// Each refusal keeps its diagnostic for the end of the run, naming the item.
TEST_F(PostmakrTest, parse_upload_line_refuses_items_it_cannot_cut) {
  // The uploader and the double blank that ends it must fit in thirty characters: 28 + 2 passes
  // above, 29 + 2 = 31 is refused here. The other items have no double blank left once the file
  // name and the blanks behind it are gone.
  const struct {
    const char* what;
    const char* line;
  } cases[] = {
      {"no blank at all", "GAME.ZIP"},
      {"an empty item", ""},
      {"an uploader of 29 characters",
       "C:\\A.ZIP  ABCDEFGHIJKLMNOPQRSTUVWXYZ123  ?\?-?\?-????  09:41 PM"},
      {"an upload found before any caller: six blanks and a time", "C:\\UP\\A.ZIP      09:41 PM"},
      {"the part of a line before a comma in the uploader", "C:\\A.ZIP  DOE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Notes pile up over the whole run, so without this the second case would find two.
    run.notes.lines.clear();
    EXPECT_EQ(error_of([&] { postmakr::parse_upload_line(c.line); }), rt::kIllegalFunctionCall);
    // This must stop the test on failure, since the lines below read element 0.
    ASSERT_EQ(run.notes.lines.size(), 1u);
    // rfind from position 0 can match only at the start, so this is a prefix test; the reason
    // after the colon is left open.
    EXPECT_EQ(
        run.notes.lines[0].rfind("UPLOADLG.DEF: cannot cut \"" + std::string(c.line) + "\": ", 0),
        0u)
        << run.notes.lines[0];
    EXPECT_EQ(postmakr::uncut_line_text(c.line, 0), run.notes.lines[0]);
  }
}

// The nineteen blanks before the text put it at column 20, and the cursor at row 13, column 1
// shows that the line was ended.
TEST_F(PostmakrTest, show_progress_clears_and_writes_row_12_from_column_20) {
  const struct {
    // Single precision holds whole numbers exactly up to 16777216, so a seven-digit counter still
    // prints every digit.
    float counter;
    const char* shown;
  } cases[] = {
      {1, "WRITING LINE #  1"},
      {10, "WRITING LINE #  10"},
      {1234567, "WRITING LINE #  1234567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    rt::screen_locate(3, 1);
    // Text on row 3 tells a clear of the whole screen from a clear of row 12 alone.
    rt::screen_put_text("left over", 9);
    postmakr::show_progress(c.counter);
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(12), std::string(19, ' ') + c.shown);
    EXPECT_EQ(run.screen.cursor_row, 13);
    EXPECT_EQ(run.screen.cursor_col, 1);
  }
}

// Names are compared after being resolved to a full path, without regard to case, so a bare name,
// a drive without a directory and a leading ".\\" all reach the same file. The same file name
// under SUB is a different file and passes.
TEST_F(PostmakrTest, bulletin_names_that_name_the_configuration_are_refused) {
  const struct {
    const char* name;
    // -1 means that the call returned without raising an error.
    int code;
  } cases[] = {
      {"POSTMAKR.CFG", rt::kFileAlreadyOpen},
      {"postmakr.cfg", rt::kFileAlreadyOpen},
      {"C:\\POSTMAKR.CFG", rt::kFileAlreadyOpen},
      {"c:postmakr.cfg", rt::kFileAlreadyOpen},
      {"\\PostMakr.Cfg", rt::kFileAlreadyOpen},
      {".\\POSTMAKR.CFG", rt::kFileAlreadyOpen},
      {"POSTMAKR.CFGX", rt::kFileAlreadyOpen},  // the extension keeps three characters
      {"BULLET7", -1},
      {"POSTMAKR.CF", -1},
      {"SUB\\POSTMAKR.CFG", -1},
      {"", -1},                   // file_open's own "Bad file name or number"
      {"LPT1:", -1},              // a device
      {"A<B", rt::kBadFileName},  // the name's own fault, as file_open would raise it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of([&] { postmakr::refuse_configuration_as_bulletin(c.name); }), c.code);
  }
}

}  // namespace
