// File: text.h
// String functions over Text: byte strings of 0 to 32767 characters in the PC's
// code page, 1-based positions, blank = 20h only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

using Text = std::string;
using TextView = std::string_view;

constexpr int kMaxTextLength = 32767;

// Position of the first occurrence of pattern in text, 0 when none.
// Examples: text_find("ab from x", "from") is 4; text_find("", "") is 0; text_find("a", "") is 1.
int text_find(TextView text, TextView pattern);
// A pattern made ready for many searches (a marker, a search term): the
// search for its length on this machine is chosen once, when it is made. It
// holds its own copy of the pattern.
class TextPattern {
 public:
  explicit TextPattern(TextView pattern);

 private:
  friend int text_find(TextView text, const TextPattern& pattern);
  using Search = int (*)(const char* t, size_t n, TextView pattern);
  Text bytes_;     // the pattern
  Search search_;  // the search for its length, which gives text_find's answer
};
// text_find of the pattern's text in text, straight to the pattern's search.
inline int text_find(TextView text, const TextPattern& pattern) {
  return pattern.search_(text.data(), text.size(), pattern.bytes_);
}
// The positions of two patterns in one text, as text_find gives each.
struct TextFinds {
  int first;   // of the pair's first pattern
  int second;  // of its second
};
// Two patterns made ready to be looked for in the same texts (a record's two
// markers): one pass over a short text finds both.
class TextPatternPair {
 public:
  TextPatternPair(TextView first, TextView second);
  TextPatternPair(const TextPatternPair&) = delete;  // its views look into its own texts
  TextPatternPair& operator=(const TextPatternPair&) = delete;

 private:
  friend TextFinds text_find(TextView text, const TextPatternPair& patterns);
  using Search = TextFinds (*)(const char* t, size_t n, const TextView* patterns);
  Text first_;         // the first pattern
  Text second_;        // the second
  TextView views_[2];  // both, as the search takes them
  Search search_;      // the search for both on this machine
};
// text_find of each pattern of the pair in text.
inline TextFinds text_find(TextView text, const TextPatternPair& patterns) {
  return patterns.search_(text.data(), text.size(), patterns.views_);
}
// The blanks of a line's first 64 characters, found in one pass, for the
// searches of its parts (views into the line) for blanks: each gives what
// text_find of " " or "  " gives for the part, from the marks where they hold
// the answer, and else as text_find finds it.
class TextBlanks {
 public:
  explicit TextBlanks(TextView line);
  // text_find(part, " ").
  int find_blank(TextView part) const;
  // text_find(part, "  ").
  int find_double_blank(TextView part) const;

 private:
  TextView line_;    // the line
  uint64_t blanks_;  // bit i set where character i + 1 is a blank, for the first 64
  uint64_t pairs_;   // bit i set where characters i + 1 and i + 2 are both blanks
  // text_find(part, pattern), for the pattern whose starts marks holds, width
  // characters long.
  int find_marked(TextView part, uint64_t marks, size_t width, TextView pattern) const;
};
// The first n characters ("Illegal function call" for n < 0).
Text text_left(TextView text, int n);
// The last n characters ("Illegal function call" for n < 0).
Text text_right(TextView text, int n);
// Up to n characters from position s ("Illegal function call" for n < 0 or s < 1).
Text text_mid(TextView text, int s, int n);
// Without the leading / trailing blanks (20h only).
Text text_trim_left(TextView text);
Text text_trim_right(TextView text);
// The cuts as views into text, for the per-record paths: the same characters and
// the same errors as the forms above, without a copy. A view is valid only as
// long as the text it looks into.
TextView text_left_view(TextView text, int n);
TextView text_right_view(TextView text, int n);
TextView text_mid_view(TextView text, int s, int n);
TextView text_trim_left_view(TextView text);
TextView text_trim_right_view(TextView text);
// Without the blanks at both ends: text_trim_left of text_trim_right.
// Example: text_trim_view("  JOHN DOE  ") is "JOHN DOE".
TextView text_trim_view(TextView text);
// a to z become A to Z; nothing else changes.
Text text_upper(TextView text);
// The 64-bit value of the number the text begins with, 0 when it begins with none
// ("Overflow" beyond the real range, "Type mismatch" for a "%" or "&" mark the number does
// not fit). "&H" and "&O" numbers whose digits need more than 32 bits raise "Overflow".
// Examples: text_value(" 1 2") is 12; text_value("&HFFFF") is -1; text_value("&HFFFF&") is
// 65535; text_value("3 lines") is 3; text_value("1e") is 1.
double text_value(TextView text);
int text_length(TextView text);
// a followed by b ("Illegal function call" beyond 32767 characters).
Text text_concat(TextView a, TextView b);
// Byte-wise unsigned comparison: < 0, 0 or > 0; a prefix is less.
int text_compare(TextView a, TextView b);

// ---- the inline parts of the views ----

namespace detail {
// The trims for a text with two or more blanks at that end, or none at all:
// the views' way out of line, not for callers.
TextView trim_left_run(TextView text);
TextView trim_right_run(TextView text);
}  // namespace detail

// Most texts the per-record paths trim have none or one blank at an end: two
// bytes tell, without a call.
inline TextView text_trim_left_view(TextView text) {
  if (!text.empty() && text[0] != ' ') return text;
  if (text.size() >= 2 && text[1] != ' ') return TextView(text.data() + 1, text.size() - 1);
  return detail::trim_left_run(text);
}

inline TextView text_trim_right_view(TextView text) {
  const size_t n = text.size();
  if (n != 0 && text[n - 1] != ' ') return text;
  if (n >= 2 && text[n - 2] != ' ') return TextView(text.data(), n - 1);
  return detail::trim_right_run(text);
}

inline TextView text_trim_view(TextView text) {
  return text_trim_left_view(text_trim_right_view(text));
}

inline int TextBlanks::find_marked(TextView part, uint64_t marks, size_t width,
                                   TextView pattern) const {
  if (part.empty()) return 0;
  const size_t at = static_cast<size_t>(part.data() - line_.data());
  if (at >= 64) [[unlikely]]
    return text_find(part, pattern);
  // The first mark from the part's start on (64 where none is): the answer
  // where the pattern falls in the part, or none where the marks hold the
  // whole part; a part that reaches beyond them is searched.
  const size_t first = static_cast<size_t>(std::countr_zero(marks >> at));
  if (first + width <= part.size() && at + first < 64) return static_cast<int>(first) + 1;
  return at + part.size() <= 64 ? 0 : text_find(part, pattern);
}

inline int TextBlanks::find_blank(TextView part) const {
  return find_marked(part, blanks_, 1, " ");
}

inline int TextBlanks::find_double_blank(TextView part) const {
  return find_marked(part, pairs_, 2, "  ");
}

}  // namespace rt
