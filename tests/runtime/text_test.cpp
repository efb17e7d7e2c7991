// File: text_test.cpp
// The string functions at their edges, the errors they raise, and text_value over the
// forms of number a text can begin with.
#include "runtime/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "tests/support/run_fixture.h"
#include "tests/support/vector_widths.h"

// The replacements below pair malloc with free themselves; the compiler cannot see that
// where it inlines them into new and delete expressions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// While set, every allocation fails, as it would with the text storage used up.
static bool g_allocations_fail = false;

void* operator new(std::size_t size) {
  if (g_allocations_fail) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

using rt::Text;
using testing_support::error_of;

// Makes allocations fail for its lifetime.
struct AllocationsFail {
  AllocationsFail() { g_allocations_fail = true; }
  ~AllocationsFail() { g_allocations_fail = false; }
};

std::string shown(const std::string& text) {
  return testing::PrintToString(text);
}

TEST(TextFind, finds_first_exact_occurrence) {
  struct Row {
    std::string text, pattern;
    int position;
  };
  const Row rows[] = {
      {"", "", 0},  // an empty text holds nothing, not even ""
      {"", "a", 0},
      {"a", "", 1},      // "" is found at once in any other text
      {"ab", "abc", 0},  // pattern longer than the text
      {"abc", "abc", 1},
      {"ab from x", "from", 4},
      {"x from y from z", "from", 3},       // the left one of two
      {"John Smith From Town", "from", 0},  // no match across case
      {"John Smith From Town", "From", 12},
      {"abc", "c", 3},  // single byte, at the last position
      {"abc", "d", 0},
      {"aaab", "aab", 2},  // a partial match must not skip the real one
      {"xxab", "abc", 0},  // partial match running off the end
      {"abcab", "ab", 1},
      {std::string("a\0b\0c", 5), std::string("\0c", 2), 4},  // NUL is an ordinary byte
      {"\x80\xff\x80", "\xff", 2},
      {"FILE.ZIP >> uploaded << 12:30 PM ", ">> uploaded <<", 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shown(row.text) + " / " + shown(row.pattern));
    EXPECT_EQ(rt::text_find(row.text, row.pattern), row.position);
    EXPECT_EQ(rt::text_find(row.text, rt::TextPattern(row.pattern)), row.position);
    // Each pattern of a pair is found where it alone is, whichever place it has.
    const rt::TextPatternPair with_marker(row.pattern, ">> uploaded <<");
    const rt::TextPatternPair after_marker("from", row.pattern);
    EXPECT_EQ(rt::text_find(row.text, with_marker).first, row.position);
    EXPECT_EQ(rt::text_find(row.text, after_marker).second, row.position);
    EXPECT_EQ(rt::text_find(row.text, after_marker).first, rt::text_find(row.text, "from"));
  }
}

TEST(TextFind, reaches_the_end_of_a_full_length_text) {
  testing_support::for_each_vector_width([] {
    std::string text(rt::kMaxTextLength - 3, 'a');
    text += "abc";
    EXPECT_EQ(rt::text_find(text, "abc"), rt::kMaxTextLength - 2);
    EXPECT_EQ(rt::text_find(text, "c"), rt::kMaxTextLength);
    EXPECT_EQ(rt::text_find(text, "abd"), 0);
  });
}

// Every text of up to 140 bytes over a small alphabet, with the pattern placed
// at every position (and nowhere): the search finds the leftmost match, also
// next to the ends of the text and across each block of starts it tests at once,
// with blocks of either width; and so does the search of a pattern made ready.
TEST(TextFind, agrees_with_a_plain_search_at_every_position) {
  const std::string patterns[] = {"ab",   "aab",
                                  "bba",  "abcab",
                                  "from", ">> uploaded <<",
                                  "M ",   "  ",
                                  " ",    std::string(17, 'a') + "b"};
  testing_support::for_each_vector_width([&] {
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const std::string& pattern : patterns) {
      const rt::TextPattern ready(pattern);
      for (size_t size = 0; size <= 140; ++size) {
        for (size_t at = 0; at <= size + 1; ++at) {
          std::string text(size, ' ');
          for (char& c : text) c = "ab M>"[next() % 5];
          if (at + pattern.size() <= size) text.replace(at, pattern.size(), pattern);
          size_t plain = text.find(pattern);
          int expected = plain == std::string::npos ? 0 : int(plain) + 1;
          ASSERT_EQ(rt::text_find(text, pattern), expected) << shown(text) << " / " << pattern;
          ASSERT_EQ(rt::text_find(text, ready), expected) << shown(text) << " / " << pattern;
        }
      }
    }
  });
}

// Every part of lines about 64 characters long, blanks and double blanks in
// every place (the first marks end at the 64th character): the searches of
// the line's marks find " " and "  " where text_find does in the part.
TEST(TextBlanks, each_part_is_searched_as_text_find_searches_it) {
  const uint8_t kLineBytes[] = {' ', ' ', ' ', 'a', 'b', 0x00, 0xA0};
  std::vector<std::string> lines;
  for (size_t n : {size_t{0}, size_t{1}, size_t{31}, size_t{33}, size_t{63}, size_t{64}, size_t{65},
                   size_t{80}, size_t{130}}) {
    for (int draw = 0; draw < 40; ++draw) {
      std::string line(n, 'x');
      for (char& c : line) c = static_cast<char>(testing_support::random_byte_of(kLineBytes));
      lines.push_back(line);
    }
  }
  // The first blank or double blank next to the 64th character, or beyond it.
  for (size_t at : {size_t{62}, size_t{63}, size_t{64}, size_t{70}}) {
    for (const char* blanks : {" ", "  "}) {
      lines.push_back(std::string(at, 'x') + blanks + std::string(10, 'x'));
      lines.push_back(std::string(at, 'x') + blanks);
    }
  }
  for (const std::string& line : lines) {
    const rt::TextBlanks blanks(line);
    const rt::TextView view(line);
    const size_t n = line.size();
    for (size_t from = 0; from <= n; ++from) {
      for (size_t count : {size_t{1}, size_t{2}, size_t{31}, n - from}) {
        const rt::TextView part = view.substr(from, count);
        SCOPED_TRACE(shown(line) + " from " + std::to_string(from) + " count " +
                     std::to_string(part.size()));
        ASSERT_EQ(blanks.find_blank(part), rt::text_find(part, " "));
        ASSERT_EQ(blanks.find_double_blank(part), rt::text_find(part, "  "));
      }
    }
    // The empty part that text_mid_view gives past the end.
    EXPECT_EQ(blanks.find_blank(rt::TextView()), 0);
    EXPECT_EQ(blanks.find_double_blank(rt::TextView()), 0);
  }
}

TEST(TextCut, left_right_and_mid) {
  struct Row {
    const char* text;
    int start;  // 0 for text_left, -1 for text_right, else text_mid's start
    int count;
    const char* result;
  };
  const Row rows[] = {
      {"HELLO", 0, 0, ""},
      {"HELLO", 0, 2, "HE"},
      {"HELLO", 0, 5, "HELLO"},
      {"HELLO", 0, 6, "HELLO"},
      {"HELLO", 0, 32767, "HELLO"},
      {"", 0, 3, ""},
      {"HELLO", -1, 0, ""},
      {"HELLO", -1, 2, "LO"},
      {"HELLO", -1, 5, "HELLO"},
      {"HELLO", -1, 9, "HELLO"},
      {"", -1, 1, ""},
      {"HELLO", 1, 0, ""},
      {"HELLO", 1, 3, "HEL"},
      {"HELLO", 2, 3, "ELL"},
      {"HELLO", 4, 9, "LO"},  // count reaching past the end gives the rest
      {"HELLO", 5, 1, "O"},
      {"HELLO", 6, 1, ""},  // one past the last character
      {"HELLO", 32767, 5, ""},
      {"", 1, 1, ""},
      {"HELLO", 3, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " start " + std::to_string(row.start) + " count " +
                 std::to_string(row.count));
    Text result = row.start == 0    ? rt::text_left(row.text, row.count)
                  : row.start == -1 ? rt::text_right(row.text, row.count)
                                    : rt::text_mid(row.text, row.start, row.count);
    EXPECT_EQ(result, row.result);
  }
}

TEST(TextCut, mid_from_one_is_left) {
  const std::string text = "Fred Jones from Springfield";
  for (int n = 0; n <= int(text.size()) + 2; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(rt::text_mid(text, 1, n), rt::text_left(text, n));
  }
}

TEST(TextCut, cuts_fields_of_a_fixed_record) {
  // A 64-byte record with high bytes and a NUL: every byte is kept as it is.
  std::string record(64, ' ');
  record.replace(0, 10,
                 std::string("AB\0\x81\xfe"
                             "CDEFG",
                             10));
  record[63] = '\xff';
  EXPECT_EQ(rt::text_left(record, 10), record.substr(0, 10));
  EXPECT_EQ(rt::text_mid(record, 3, 3), std::string("\0\x81\xfe", 3));
  EXPECT_EQ(rt::text_right(record, 2), std::string(" \xff"));
}

// Every view form against its copying form, over every text, start and count of
// the grid: the same error, or the same characters, and a view that looks into
// the text it was given (never into a copy that is gone).
TEST(TextCut, each_view_form_gives_what_its_copying_form_gives) {
  struct Form {
    const char* name;
    std::function<rt::TextView(rt::TextView, int, int)> view;
    std::function<Text(rt::TextView, int, int)> copy;
  };
  const Form forms[] = {
      {"left", [](rt::TextView t, int, int n) { return rt::text_left_view(t, n); },
       [](rt::TextView t, int, int n) { return rt::text_left(t, n); }},
      {"right", [](rt::TextView t, int, int n) { return rt::text_right_view(t, n); },
       [](rt::TextView t, int, int n) { return rt::text_right(t, n); }},
      {"mid", [](rt::TextView t, int s, int n) { return rt::text_mid_view(t, s, n); },
       [](rt::TextView t, int s, int n) { return rt::text_mid(t, s, n); }},
      {"trim left", [](rt::TextView t, int, int) { return rt::text_trim_left_view(t); },
       [](rt::TextView t, int, int) { return rt::text_trim_left(t); }},
      {"trim right", [](rt::TextView t, int, int) { return rt::text_trim_right_view(t); },
       [](rt::TextView t, int, int) { return rt::text_trim_right(t); }},
      {"trim both", [](rt::TextView t, int, int) { return rt::text_trim_view(t); },
       [](rt::TextView t, int, int) { return rt::text_trim_left(rt::text_trim_right(t)); }},
  };
  const std::string texts[] = {"",        "HELLO", std::string(64, ' '),      " ",
                               "  a b  ", "a\t",   std::string(" \0\xff ", 4)};
  const int starts[] = {-1, 0, 1, 2, 5, 6, 7, 32767};
  const int counts[] = {-1, 0, 1, 2, 5, 6, 32767};
  for (const Form& form : forms) {
    for (const std::string& text : texts) {
      for (int s : starts) {
        for (int n : counts) {
          SCOPED_TRACE(std::string(form.name) + " of " + shown(text) + " start " +
                       std::to_string(s) + " count " + std::to_string(n));
          rt::TextView cut;
          Text copied;
          const int view_error = error_of([&] { cut = form.view(text, s, n); });
          ASSERT_EQ(view_error, error_of([&] { copied = form.copy(text, s, n); }));
          if (view_error != -1) continue;
          EXPECT_EQ(cut, copied);
          if (!cut.empty()) {
            EXPECT_GE(cut.data(), text.data());
            EXPECT_LE(cut.data() + cut.size(), text.data() + text.size());
          }
        }
      }
    }
  }
}

TEST(TextErrors, each_misuse_raises_its_error) {
  const std::string half(16384, 'x');
  const std::string rest(16383, 'y');
  struct Row {
    const char* what;
    std::function<void()> call;
    int code;
  };
  const Row rows[] = {
      {"left -1", [] { rt::text_left("abc", -1); }, rt::kIllegalFunctionCall},
      {"left -1 of empty", [] { rt::text_left("", -1); }, rt::kIllegalFunctionCall},
      {"right -1", [] { rt::text_right("abc", -1); }, rt::kIllegalFunctionCall},
      {"mid start 0", [] { rt::text_mid("abc", 0, 1); }, rt::kIllegalFunctionCall},
      {"mid start -5", [] { rt::text_mid("abc", -5, 0); }, rt::kIllegalFunctionCall},
      {"mid count -1", [] { rt::text_mid("abc", 1, -1); }, rt::kIllegalFunctionCall},
      {"mid count -1 past end", [] { rt::text_mid("abc", 9, -1); }, rt::kIllegalFunctionCall},
      {"mid both bad", [] { rt::text_mid("abc", 0, -1); }, rt::kIllegalFunctionCall},
      {"concat 16384+16384", [&] { rt::text_concat(half, half); }, rt::kIllegalFunctionCall},
      {"concat 32767+1", [&] { rt::text_concat(half + rest, "z"); }, rt::kIllegalFunctionCall},
      {"concat 16384+16383", [&] { rt::text_concat(half, rest); }, -1},
      {"mid start past end", [] { rt::text_mid("abc", 4, 0); }, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(error_of(row.call), row.code);
  }
}

TEST(TextErrors, storage_failure_is_out_of_string_space) {
  // Longer than any in-place short string, so that each result needs storage.
  const std::string text(64, 'a');
  struct Row {
    const char* what;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"left", [&] { rt::text_left(text, 40); }},
      {"right", [&] { rt::text_right(text, 40); }},
      {"mid", [&] { rt::text_mid(text, 2, 40); }},
      {"trim left", [&] { rt::text_trim_left(text); }},
      {"trim right", [&] { rt::text_trim_right(text); }},
      {"upper", [&] { rt::text_upper(text); }},
      {"concat", [&] { rt::text_concat(text, text); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(error_of([&] {
                AllocationsFail failing;
                row.call();
              }),
              rt::kOutOfStringSpace);
  }
  EXPECT_EQ(text, std::string(64, 'a'));
}

TEST(TextTrim, removes_blanks_only) {
  struct Row {
    std::string text, left, right;
  };
  const Row rows[] = {
      {"", "", ""},
      {"abc", "abc", "abc"},
      {"  a b  ", "a b  ", "  a b"},
      {std::string(64, ' '), "", ""},
      {" ", "", ""},
      {"a\t", "a\t", "a\t"},  // a tab is no blank
      {"\t a", "\t a", "\t a"},
      {std::string(" a\0", 3), std::string("a\0", 2), std::string(" a\0", 3)},
      {" \xff ", "\xff ", " \xff"},
      {"a", "a", "a"},
      {"  ", "", ""},
      {" ab  ", "ab  ", " ab"},  // one blank at one end, a run at the other
      {"  ab ", "ab ", "  ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shown(row.text));
    EXPECT_EQ(rt::text_trim_left(row.text), row.left);
    EXPECT_EQ(rt::text_trim_right(row.text), row.right);
    EXPECT_EQ(rt::text_trim_left(rt::text_trim_right(row.text)),
              rt::text_trim_right(rt::text_trim_left(row.text)));
  }
}

TEST(TextUpper, changes_only_small_letters) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += char(b);
  Text upper = rt::text_upper(every_byte);
  ASSERT_EQ(upper.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    int expected = b >= 'a' && b <= 'z' ? b - 0x20 : b;
    EXPECT_EQ(static_cast<unsigned char>(upper[size_t(b)]), expected);
  }
  EXPECT_EQ(rt::text_upper("sysop@`{z}9 \x82t\xe9"), "SYSOP@`{Z}9 \x82T\xe9");
  EXPECT_EQ(rt::text_upper(""), "");
}

TEST(TextLength, counts_every_byte) {
  EXPECT_EQ(rt::text_length(""), 0);
  EXPECT_EQ(rt::text_length(std::string("a\0b", 3)), 3);
  EXPECT_EQ(rt::text_length(std::string(rt::kMaxTextLength, ' ')), rt::kMaxTextLength);
}

TEST(TextConcat, joins_up_to_the_longest_text) {
  EXPECT_EQ(rt::text_concat("C:\\UP\\", "FILE.ZIP"), "C:\\UP\\FILE.ZIP");
  EXPECT_EQ(rt::text_concat("", ""), "");
  EXPECT_EQ(rt::text_concat("", "b"), "b");
  Text joined = rt::text_concat(std::string(16384, 'x'), std::string(16383, 'y'));
  ASSERT_EQ(joined.size(), size_t(rt::kMaxTextLength));
  EXPECT_EQ(joined.find_first_not_of('x'), 16384u);
  EXPECT_EQ(joined.back(), 'y');
}

TEST(TextCompare, orders_by_unsigned_bytes) {
  struct Row {
    std::string a, b;
    int order;
  };
  const Row rows[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"abc", "ABC", 1},  // case counts
      {"ABC", "abc", -1},
      {"abc", "abcd", -1},  // a prefix is less
      {"abcd", "abc", 1},
      {"", "a", -1},
      {"b", "abc", 1},    // the first difference decides, not the length
      {"9", "A", -1},     // digits before capitals
      {"Z", "a", -1},     // capitals before small letters
      {"z", "\x80", -1},  // high bytes after all of these
      {"\xff", "\x80", 1},
      {std::string("a\0", 2), "a", 1},
      {std::string("a\0b", 3), std::string("a\0c", 3), -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shown(row.a) + " vs " + shown(row.b));
    int order = rt::text_compare(row.a, row.b);
    EXPECT_EQ((order > 0) - (order < 0), row.order);
  }
}

struct ValueRow {
  std::string text;
  double value;
};

void expect_values(const std::vector<ValueRow>& rows) {
  for (const ValueRow& row : rows) {
    SCOPED_TRACE(shown(row.text));
    int code = error_of([&] {
      double value = rt::text_value(row.text);
      EXPECT_EQ(value, row.value);
      EXPECT_FALSE(std::signbit(value) && value == 0) << "negative zero";
    });
    EXPECT_EQ(code, -1);
  }
}

TEST(TextValue, decimal_forms) {
  expect_values({
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"x12", 0},
      {"42", 42},
      {"   42", 42},
      {"\t\n 42", 42},  // blanks, tabs and line feeds lead
      {"3 lines", 3},
      {" 1 2", 12},
      {"1 2 3", 123},
      {"1\t2\r\n3", 123},  // ignored inside the number wherever they stand
      {"\r5", 5},          // a carriage return is ignored once the number has begun
      {"-5", -5},
      {"+5", 5},
      {"- 5", -5},
      {"--5", 0},  // one sign only
      {"+-5", 0},
      {"5-3", 5},
      {"2.5", 2.5},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5},
      {"1 . 5", 1.5},
      {"1.2.3", 1.2},  // a second point ends the number
      {"1,000", 1},
      {"0.1", 0.1},
      {"123.456", 123.456},
      {"-0", 0},
      {"-0.0E5", 0},
      {".", 0},
      {"-", 0},
      {"E5", 0},
      {"12:30 PM", 12},
  });
}

TEST(TextValue, exponents) {
  expect_values({
      {"1E3", 1000},
      {"1e3", 1000},
      {"1d2", 100},
      {"1D-2", 0.01},
      {"2.5E+2", 250},
      {"1e", 1},  // the letter is taken even without digits
      {"1E+", 1},
      {"1E-", 1},
      {"1E 3", 1000},
      {"1 E - 3", 0.001},
      {"1E3E4", 1000},
      {"1E3.5", 1000},
      {"1E22", 1e22},
      {"1E23", 1e23},
      {"0.0001E+312", 1e308},
      {"1E-400", 0},  // too small for a 64-bit real
      {"-1E-400", 0},
      {"0E999", 0},
      {"0E99999999999999", 0},
      {"1E-99999999999999", 0},
  });
}

TEST(TextValue, rounds_to_the_nearest_double) {
  expect_values({
      {"1.7976931348623157E308", DBL_MAX},
      {"1.7976931348623158E308", DBL_MAX},  // still rounds down to the largest real
      {"-1.7976931348623157E+308", -DBL_MAX},
      {"2.2250738585072014E-308", DBL_MIN},
      {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"9007199254740993", 9007199254740992.0},  // halfway: to even
      {"9007199254740995", 9007199254740996.0},
      {"123456789012345678", 123456789012345678.0},
      {"0.000000000000000000001234", 1.234e-21},
      {"00000000000000000000001", 1},  // leading zeros are not significant
      {"0000000000000000000000.5", 0.5},
  });
}

TEST(TextValue, only_eighteen_significant_digits_count) {
  // Past 18 digits only the magnitude counts: ...993.001 reads as ...993.00, which lies
  // exactly halfway and so goes to the even neighbour below, where all digits would round up.
  expect_values({
      {"9007199254740993.001", 9007199254740992.0},
      {"0000009007199254740993.001", 9007199254740992.0},
      {"9007199254740993000001", 9007199254740993000000.0},  // dropped digits keep their places
      {"12345678901234567899999", 12345678901234567800000.0},
  });
}

TEST(TextValue, looks_at_most_at_255_characters) {
  expect_values({
      {"1" + std::string(254, '0'), 1e254},
      {"1" + std::string(299, '0'), 1e254},      // digits past the 255th are not read
      {"1" + std::string(253, ' ') + "23", 12},  // ignored characters count
      {std::string(300, ' ') + "7", 7},          // leading blanks do not
      {"1" + std::string(253, ' ') + "E5", 1},   // the exponent's digit lies past the window
  });
  // A mark past the window is not looked at.
  EXPECT_EQ(rt::text_value("1" + std::string(252, ' ') + ".5%"), 1.5);
  EXPECT_EQ(error_of([] { rt::text_value("1" + std::string(251, ' ') + ".5%"); }),
            rt::kTypeMismatch);
}

TEST(TextValue, prefixed_numbers) {
  expect_values({
      {"&H10", 16},
      {"&h10", 16},
      {"  &H10", 16},
      {"&HfF", 255},
      {"&HFFFF", -1},  // 16-bit reading
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H10000", 65536},  // 32-bit reading once the upper half is used
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&H0000000000FFFF", -1},  // leading zeros do not make it long
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},  // any other character selects octal and is read as a digit
      {"&18", 1},
      {"&8", 0},
      {"&O37777777777", -1},
      {"&", 0},
      {"&H", 0},
      {"&HG", 0},
      {"&H-10", -16},
      {"&H+10", 16},
      {"&H-FFFF", 1},
      {"&-17", -15},
      {"&H-0", 0},
      {"&H1 2", 1},  // nothing is skipped inside a prefixed number
      {"&H1.5", 1},
      {"&H1E", 30},
  });
}

TEST(TextValue, type_marks) {
  expect_values({
      {"12%", 12},
      {"-32768%", -32768},
      {"32767%", 32767},
      {"12 %", 12},
      {"12%34", 12},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"1.5!", 1.5},
      {"1.5#", 1.5},
      {"1E300#", 1e300},
      {"%", 0},
      {"&HFFFF&", 65535},  // "&" keeps the 32-bit reading
      {"&H7FFF&", 32767},
      {"&HFFFFFFFF&", -1},
      {"&H-FFFF&", -65535},
      {"&HFFFF%", -1},
      {"&H8000%", -32768},
      {"&HFFFF!", -1},
      {"&HFFFF#", -1},
      {"&&", 0},
  });
}

TEST(TextValue, failures) {
  struct Row {
    std::string text;
    int code;
  };
  const Row rows[] = {
      {"40000%", rt::kTypeMismatch},
      {"32768%", rt::kTypeMismatch},
      {"-32769%", rt::kTypeMismatch},
      {"1.5%", rt::kTypeMismatch},
      {"1.0%", rt::kTypeMismatch},  // a point is enough
      {"5.%", rt::kTypeMismatch},
      {"1E2%", rt::kTypeMismatch},  // so is an exponent
      {"1e%", rt::kTypeMismatch},
      {"2147483648&", rt::kTypeMismatch},
      {"-2147483649&", rt::kTypeMismatch},
      {"1.5&", rt::kTypeMismatch},
      {"&H10000%", rt::kTypeMismatch},
      {"&HFFFF0000%", rt::kTypeMismatch},
      {"&H-80000000&", rt::kTypeMismatch},
      {"1E309", rt::kOverflow},
      {"-1E309", rt::kOverflow},
      {"1D400", rt::kOverflow},
      {"1.7976931348623159E308", rt::kOverflow},
      {"1E99999999999999", rt::kOverflow},
      {"1E400%", rt::kOverflow},  // the value is formed before the mark is judged
      {"1E400!", rt::kOverflow},
      {"&H100000000", rt::kOverflow},  // prefixed digits beyond 32 bits
      {"&O40000000000", rt::kOverflow},
      {"&HFFFFFFFFFF&", rt::kOverflow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shown(row.text));
    EXPECT_EQ(error_of([&] { rt::text_value(row.text); }), row.code);
  }
}

}  // namespace
