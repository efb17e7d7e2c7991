// File: cell_scan_test.cpp
// Each cell scan's faster forms against its plain form, on every short row at
// every offset with the boundary bytes in every place, and on random input.
#include "platform/cell_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/vector_widths.h"

namespace {

using testing_support::EdgeBuffer;
using testing_support::for_each_form;
using testing_support::ScanForm;

// ---- copy_ascii ----

using CopyAscii = int(const uint8_t*, int, char*);

const ScanForm<CopyAscii> kCopyAsciiForms[] = {
    {"words", platform::scan::copy_ascii_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::copy_ascii_sse2},
#endif
    {"chosen", platform::scan::copy_ascii},
};

// The bytes that show as themselves, the boundary ones among them.
constexpr uint8_t kAscii[] = {0x20, 0x7E, 'A', 'z', '0'};

// Every form copies the run the plain one does; the storage of the row and of
// the bytes copied ends with the row.
void expect_copied_runs_agree(EdgeBuffer<uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  EdgeBuffer<char> expected(bytes.offset(), bytes.size());
  const int run = platform::scan::copy_ascii_bytewise(bytes.data(), n, expected.data());
  for_each_form(kCopyAsciiForms, [&](CopyAscii* scan) {
    EdgeBuffer<char> out(bytes.offset(), bytes.size());
    ASSERT_EQ(scan(bytes.data(), n, out.data()), run) << "length " << n;
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + run, expected.begin())) << "length " << n;
  });
}

TEST(CopyAscii, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kAscii, expect_copied_runs_agree);
}

TEST(CopyAscii, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kAscii, expect_copied_runs_agree);
}

// ---- row_text_length ----

using RowTextLength = int(const uint8_t*, int);

const ScanForm<RowTextLength> kRowTextLengthForms[] = {
    {"words", platform::scan::row_text_length_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::row_text_length_sse2},
#endif
    {"chosen", platform::scan::row_text_length},
};

// A row of 80 cells written up to every reach, blanks after it: its last cell
// that is not a blank (20h, 00h) in every place up to the reach, or none, the
// cells before it of every kind. Calls check(row, reach, length) for each, with
// the length the plain scan finds.
template <typename Check>
void for_each_reach_and_end(int max_reach, Check check) {
  constexpr int kRow = platform::scan::kRowCells;
  const uint8_t kinds[] = {' ', '\0', 'x', 0xFF, 0xDF, 0x01};
  for (int reach = 0; reach <= max_reach; ++reach) {
    for (int last = -1; last < reach; ++last) {
      for (int fill = 0; fill < 3; ++fill) {
        uint8_t row[kRow];
        for (int i = 0; i < kRow; ++i) {
          row[i] = i < last ? kinds[(i * 7 + fill * 3) % sizeof kinds] : (i + fill) % 2 ? ' ' : 0;
        }
        if (last >= 0) row[last] = fill == 0 ? 'x' : fill == 1 ? 0xDF : 0x01;
        for (int i = reach; i < kRow; ++i) row[i] = ' ';
        const int expected = platform::scan::row_text_length_bytewise(row, reach);
        ASSERT_EQ(expected, last + 1);
        check(row, reach, expected);
      }
    }
  }
}

// Every form finds the text's end where the plain one does.
TEST(RowTextLength, forms_agree_for_every_reach_and_end) {
  for_each_reach_and_end(platform::scan::kRowCells, [](const uint8_t* row, int reach, int length) {
    for_each_form(kRowTextLengthForms, [&](RowTextLength* scan) {
      ASSERT_EQ(scan(row, reach), length) << "reach " << reach << ", length " << length;
    });
  });
}

// ---- copy_row_front ----

using CopyRowFront = int(const uint8_t*, char*);

const ScanForm<CopyRowFront> kCopyRowFrontForms[] = {
    {"words", platform::scan::copy_row_front_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::copy_row_front_sse2},
#endif
#if BBS_AVX2_PATH
    {"avx2", platform::scan::copy_row_front_avx2, true},
#endif
    {"chosen", platform::scan::copy_row_front},
};

// Every form of a row that reaches no further than its front finds the text's
// end where the plain scan does, and copies the whole front, into storage that
// ends with it; copy(scan, row, reach, out) calls one form.
template <typename Scan, size_t N, typename Copy>
void expect_front_copies_agree(const ScanForm<Scan> (&forms)[N], Copy copy) {
  constexpr int kFront = platform::scan::kRowFront;
  for_each_reach_and_end(kFront, [&](const uint8_t* row, int reach, int length) {
    for_each_form(forms, [&](Scan* scan) {
      EdgeBuffer<char> out(0, kFront);
      ASSERT_EQ(copy(scan, row, reach, out.data()), length)
          << "reach " << reach << ", length " << length;
      ASSERT_EQ(std::memcmp(out.data(), row, kFront), 0) << "reach " << reach;
    });
  });
}

TEST(CopyRowFront, forms_agree_for_every_reach_and_end) {
  expect_front_copies_agree(kCopyRowFrontForms, [](CopyRowFront* scan, const uint8_t* row, int,
                                                   char* out) { return scan(row, out); });
}

// ---- copy_row_front_by_reach ----

using CopyRowFrontByReach = int(const uint8_t*, int, char*);

const ScanForm<CopyRowFrontByReach> kCopyRowFrontByReachForms[] = {
    {"words", platform::scan::copy_row_front_by_reach_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::copy_row_front_by_reach_sse2},
#endif
    {"chosen", platform::scan::copy_row_front_by_reach},
};

// The same for the forms that start at the block ending at the reach: a text
// that ends in that block, below it (the block all blanks), at the first
// cell, or no text at all, for every reach of the front up to its last cell.
TEST(CopyRowFrontByReach, forms_agree_for_every_reach_and_end) {
  expect_front_copies_agree(kCopyRowFrontByReachForms,
                            [](CopyRowFrontByReach* scan, const uint8_t* row, int reach,
                               char* out) { return scan(row, reach, out); });
}

// ---- all_ascii ----

using AllAscii = bool(const uint8_t*, int);

const ScanForm<AllAscii> kAllAsciiForms[] = {
#if defined(__SSE2__)
    {"sse2", platform::scan::all_ascii_sse2},
#endif
#if BBS_AVX2_PATH
    {"avx2", platform::scan::all_ascii_avx2, true},
#endif
    {"chosen", platform::scan::all_ascii},
};

// Every form finds a text all ASCII exactly where the plain one does; the
// bytes' storage ends with the text.
void expect_ascii_texts_agree(EdgeBuffer<uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  const bool expected = platform::scan::all_ascii_bytewise(bytes.data(), n);
  for_each_form(kAllAsciiForms, [&](AllAscii* scan) {
    ASSERT_EQ(scan(bytes.data(), n), expected) << "length " << n;
  });
}

TEST(AllAscii, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kAscii, expect_ascii_texts_agree);
}

TEST(AllAscii, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kAscii, expect_ascii_texts_agree);
}

// ---- copy_cells ----

using CopyCells = void(void*, const void*, int);

const ScanForm<CopyCells> kCopyCellsForms[] = {
    {"16-byte blocks", platform::scan::copy_cells},
#if BBS_AVX2_PATH
    {"avx2", platform::scan::copy_cells_avx2, true},
#endif
};

// Every form copies a run of each length up to a row, at each offset, exactly:
// all of its bytes and none before them; the storage of both ends with the
// run, so that the address sanitizer reports a byte written past it.
TEST(CopyCells, forms_copy_every_run_and_nothing_else) {
  testing_support::for_each_edge_shape([](size_t offset, size_t n) {
    EdgeBuffer<uint8_t> from(offset, n);
    for (size_t i = 0; i < n; ++i) from[i] = static_cast<uint8_t>(i + 1);
    for_each_form(kCopyCellsForms, [&](CopyCells* copy) {
      constexpr size_t kGuard = 32;
      EdgeBuffer<uint8_t> to(kGuard, n);  // the guard bytes lie before the run
      uint8_t* const guard = to.data() - kGuard;
      std::memset(guard, 0xEE, kGuard + n);
      copy(to.data(), from.data(), static_cast<int>(n));
      ASSERT_TRUE(std::all_of(guard, to.data(), [](uint8_t b) { return b == 0xEE; }))
          << "length " << n << ", offset " << offset;
      ASSERT_TRUE(std::equal(from.begin(), from.end(), to.begin()))
          << "length " << n << ", offset " << offset;
    });
  });
}

}  // namespace
