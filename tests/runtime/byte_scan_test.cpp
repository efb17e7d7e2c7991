// File: byte_scan_test.cpp
// Each byte scan's faster forms against its plain form, on every short input at
// every offset with the boundary bytes in every place, and on random input.
#include "runtime/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/text.h"
#include "tests/support/vector_widths.h"

namespace {

using testing_support::EdgeBuffer;
using testing_support::for_each_form;
using testing_support::ScanForm;

using PrintableRunEnd = size_t(const uint8_t*, size_t, size_t);

const ScanForm<PrintableRunEnd> kPrintableRunEndForms[] = {
    {"words", rt::scan::printable_run_end_words},
#if defined(__SSE2__)
    {"sse2", rt::scan::printable_run_end_sse2},
#endif
    {"chosen", rt::scan::printable_run_end},
};

// The bytes a printable run is made of, the boundary ones among them.
constexpr uint8_t kPrintable[] = {0x20, 0x7F, 0x80, 0xFF, 'A'};

// Every form ends the run where the plain one does, from the start and from a
// later byte.
void expect_printable_runs_agree(EdgeBuffer<uint8_t>& bytes) {
  const size_t n = bytes.size();
  for (size_t from : {size_t{0}, n / 3}) {
    const size_t expected = rt::scan::printable_run_end_bytewise(bytes.data(), from, n);
    for_each_form(kPrintableRunEndForms, [&](PrintableRunEnd* scan) {
      ASSERT_EQ(scan(bytes.data(), from, n), expected) << "length " << n << " from " << from;
    });
  }
}

TEST(PrintableRunEnd, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kPrintable, expect_printable_runs_agree);
}

TEST(PrintableRunEnd, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kPrintable, expect_printable_runs_agree);
}

using Trim = size_t(const char*, size_t);

const ScanForm<Trim> kTrimmedEndForms[] = {
    {"words", rt::scan::trimmed_end_words},
#if defined(__SSE2__)
    {"sse2", rt::scan::trimmed_end_sse2},
#endif
#if BBS_AVX2_PATH
    {"avx2", rt::scan::trimmed_end_avx2, true},
#endif
    {"chosen", rt::scan::trimmed_end},
};
const ScanForm<Trim> kTrimmedStartForms[] = {
    {"words", rt::scan::trimmed_start_words},
    {"chosen", rt::scan::trimmed_start},
};

// Mostly blanks, so that the runs to trim are long, and the bytes one bit away
// from a blank.
constexpr uint8_t kTrimBytes[] = {0x20, 0x20, 0x20, 0x20, 0x00, 0x21, 0xA0, 'a'};

// Every form trims where the plain one does, at both ends.
void expect_trims_agree(EdgeBuffer<uint8_t>& bytes) {
  const char* t = reinterpret_cast<const char*>(bytes.data());
  const size_t n = bytes.size();
  const size_t end = rt::scan::trimmed_end_bytewise(t, n);
  const size_t start = rt::scan::trimmed_start_bytewise(t, n);
  for_each_form(kTrimmedEndForms,
                [&](Trim* trim) { ASSERT_EQ(trim(t, n), end) << "length " << n; });
  for_each_form(kTrimmedStartForms,
                [&](Trim* trim) { ASSERT_EQ(trim(t, n), start) << "length " << n; });
}

TEST(Trims, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kTrimBytes, expect_trims_agree);
  // Blanks only, and one byte that is not a blank in each place of them.
  testing_support::for_each_edge_shape([](size_t offset, size_t n) {
    EdgeBuffer<uint8_t> bytes(offset, n);
    std::fill(bytes.begin(), bytes.end(), uint8_t{0x20});
    expect_trims_agree(bytes);
    for (size_t at = 0; at < n; ++at) {
      bytes[at] = 'a';
      expect_trims_agree(bytes);
      bytes[at] = 0x20;
    }
  });
}

TEST(Trims, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kTrimBytes, expect_trims_agree);
}

using BlankMarks = uint64_t(const char*, size_t);

const ScanForm<BlankMarks> kBlankMarksForms[] = {
#if defined(__SSE2__)
    {"sse2", rt::scan::blank_marks_sse2},
#endif
#if BBS_AVX2_PATH
    {"avx2", rt::scan::blank_marks_avx2, true},
#endif
    {"chosen", rt::scan::blank_marks},
};

// Every form marks the blanks the plain one marks, in a text of up to 64
// bytes; a longer input is marked in its first 64.
void expect_blank_marks_agree(EdgeBuffer<uint8_t>& bytes) {
  const char* t = reinterpret_cast<const char*>(bytes.data());
  const size_t n = std::min<size_t>(bytes.size(), 64);
  const uint64_t expected = rt::scan::blank_marks_bytewise(t, n);
  for_each_form(kBlankMarksForms,
                [&](BlankMarks* marks) { ASSERT_EQ(marks(t, n), expected) << "length " << n; });
}

TEST(BlankMarks, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kTrimBytes, expect_blank_marks_agree);
}

TEST(BlankMarks, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kTrimBytes, expect_blank_marks_agree);
}

// The plain form itself: a bit for each blank, none beyond the text.
TEST(BlankMarks, marks_each_blank_and_nothing_past_the_end) {
  const std::string text = std::string(" a  b") + std::string(58, 'x') + " ";
  ASSERT_EQ(text.size(), 64u);
  const uint64_t marks = 0b1101u | uint64_t{1} << 63;
  EXPECT_EQ(rt::scan::blank_marks_bytewise(text.data(), 64), marks);
  EXPECT_EQ(rt::scan::blank_marks_bytewise(text.data(), 63), marks & ~(uint64_t{1} << 63));
  EXPECT_EQ(rt::scan::blank_marks_bytewise(text.data(), 0), 0u);
}

// A form of first_match and the texts it takes: those with at least
// fewest_starts places to start.
struct FirstMatchForm {
  testing_support::ScanForm<const char*(const char*, size_t, std::string_view)> form;
  size_t fewest_starts = 1;
};

const FirstMatchForm kFirstMatchForms[] = {
    {{"bytewise", rt::scan::first_match_bytewise}},
#if defined(__SSE2__)
    {{"sse2", rt::scan::first_match_sse2}, 16},
#endif
#if BBS_AVX2_PATH
    {{"avx2", rt::scan::first_match_avx2, true}, 16},
#endif
};

// Patterns whose first, second and last bytes are the boundary bytes too, of
// the lengths where the forms differ (one byte, two, three, longer than a
// block) and where the compare of the middle takes words of each size.
const std::string kPatterns[] = {
    "\x80",
    "ab",
    "\x80\xFF",
    "\x1F\x20\x7F",
    {'a', '\xFF', 'a'},
    "aab",
    "a\x80\x7F"
    "b",
    "\xFF\x80\xFF\x80\x1F",
    "ab\x20\x20\x1F"
    "ab",
    "a\x80\x80\x80\x80\x80\x80\x80\x80"
    "b",
    "\x7F\x20\x20"
    "ababab\x20\x20\x80\x80\x7F",
    std::string(17, 'a') + "b",
    "ab" + std::string(21, '\x80') + "b",
};

// The bytes the texts are made of: the patterns' own, so that near misses are
// common.
constexpr uint8_t kTextBytes[] = {'a', 'b', 0x1F, 0x20, 0x7F, 0x80, 0xFF};

// Every form that takes the text finds the pattern where the library's search
// does, and the chosen form with each vector width; the search made for the
// pattern's length gives its position, also where the pattern does not fit.
void expect_first_matches_agree(EdgeBuffer<uint8_t>& bytes, const std::string& pattern) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t found = text.find(pattern);
  const int position = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
  testing_support::for_each_vector_width([&] {
    ASSERT_EQ(rt::scan::match_search(pattern.size())(text.data(), text.size(), pattern), position);
  });
  if (pattern.size() > text.size()) return;
  const size_t last_start = text.size() - pattern.size();
  const char* expected = found == std::string_view::npos ? nullptr : text.data() + found;
  for (const FirstMatchForm& each : kFirstMatchForms) {
    const size_t starts = last_start + 1;
    if (!testing_support::runs_here(each.form) || starts < each.fewest_starts) {
      continue;
    }
    ASSERT_EQ(each.form.scan(text.data(), last_start, pattern), expected)
        << each.form.name << ": " << testing::PrintToString(std::string(text));
  }
  testing_support::for_each_vector_width(
      [&] { ASSERT_EQ(rt::scan::first_match(text.data(), last_start, pattern), expected); });
}

// Each pattern at every place in every short text, and nowhere.
TEST(FirstMatch, forms_agree_at_the_edges) {
  for (const std::string& pattern : kPatterns) {
    SCOPED_TRACE(testing::PrintToString(pattern));
    testing_support::for_each_edge_shape([&](size_t offset, size_t n) {
      EdgeBuffer<uint8_t> bytes(offset, n);
      for (uint8_t& byte : bytes) byte = testing_support::random_byte_of(kTextBytes);
      expect_first_matches_agree(bytes, pattern);
      for (size_t at = 0; at + pattern.size() <= n; ++at) {
        EdgeBuffer<uint8_t> placed(offset, n);
        std::copy(bytes.begin(), bytes.end(), placed.begin());
        std::copy(pattern.begin(), pattern.end(), placed.begin() + at);
        expect_first_matches_agree(placed, pattern);
      }
    });
  }
}

// A text that holds the pattern but for one byte of its middle, at every place
// of each edge length: the forms agree that that is no match.
TEST(FirstMatch, forms_agree_on_a_middle_one_byte_off) {
  for (const std::string& pattern : kPatterns) {
    SCOPED_TRACE(testing::PrintToString(pattern));
    for (size_t off = 1; off + 1 < pattern.size(); ++off) {
      std::string near = pattern;
      near[off] = near[off] == 'b' ? 'a' : 'b';
      testing_support::for_each_edge_shape([&](size_t offset, size_t n) {
        if (offset % 8 != 0 || near.size() > n) return;  // each lane: the place moves
        for (size_t at = 0; at + near.size() <= n; ++at) {
          EdgeBuffer<uint8_t> bytes(offset, n);
          std::fill(bytes.begin(), bytes.end(), uint8_t{0x20});
          std::copy(near.begin(), near.end(), bytes.begin() + at);
          expect_first_matches_agree(bytes, pattern);
        }
      });
    }
  }
}

// Random texts of up to 300 bytes, where the vector forms go block by block.
TEST(FirstMatch, forms_agree_on_random_input) {
  for (const std::string& pattern : kPatterns) {
    SCOPED_TRACE(testing::PrintToString(pattern));
    testing_support::for_each_random_input(kTextBytes, [&](EdgeBuffer<uint8_t>& bytes) {
      // Half of them hold the pattern somewhere.
      std::mt19937& draw = testing_support::random_bytes();
      if (pattern.size() <= bytes.size() && draw() % 2 == 0) {
        const size_t at = draw() % (bytes.size() - pattern.size() + 1);
        std::copy(pattern.begin(), pattern.end(), bytes.begin() + at);
      }
      expect_first_matches_agree(bytes, pattern);
    });
  }
}

// Pairs of patterns: of the sizes where the pair search has a form of its own
// (the markers; ends that the texts often hold the middle apart) and where it
// has none (one of them of three bytes or fewer).
const std::pair<std::string, std::string> kPatternPairs[] = {
    {"from", ">> uploaded <<"},
    {"a\x80\x80\x80\x80\x80\x80\x80\x80"
     "b",
     "abab"},
    {"abcab", std::string(17, 'a') + "b"},
    {std::string(18, 'a') + "b", "abcab"},  // a middle compared by the longer compare
    {"ab", "aab"},
    {"\x80", "abcab"},
};

// The first pattern at every place of every short text and the second at
// another (where they overlap, the second wins): the pair search finds each
// where the plain search for it alone does, with each vector width.
TEST(PairSearch, finds_each_pattern_where_a_search_for_it_alone_does) {
  for (const auto& [first, second] : kPatternPairs) {
    SCOPED_TRACE(testing::PrintToString(first) + " / " + testing::PrintToString(second));
    const std::string_view patterns[] = {first, second};
    testing_support::for_each_edge_shape([&](size_t offset, size_t n) {
      if (offset % 8 != 0) return;  // each lane: the places move
      for (size_t at = 0; at <= n; ++at) {
        EdgeBuffer<uint8_t> bytes(offset, n);
        for (uint8_t& byte : bytes) byte = testing_support::random_byte_of(kTextBytes);
        const auto place = [&](const std::string& pattern, size_t where) {
          if (where + pattern.size() <= n)
            std::copy(pattern.begin(), pattern.end(), bytes.begin() + where);
        };
        place(first, at);
        place(second, (at * 7 + 3) % (n + 1));
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), n);
        const auto position = [&](std::string_view pattern) {
          const size_t found = text.find(pattern);
          return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
        };
        testing_support::for_each_vector_width([&] {
          const rt::TextFinds found =
              rt::scan::pair_search(first.size(), second.size())(text.data(), n, patterns);
          ASSERT_EQ(found.first, position(first)) << testing::PrintToString(std::string(text));
          ASSERT_EQ(found.second, position(second)) << testing::PrintToString(std::string(text));
        });
      }
    });
  }
}

}  // namespace
