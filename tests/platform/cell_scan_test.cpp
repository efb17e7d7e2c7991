// File: cell_scan_test.cpp
// Each cell scan's faster forms against its plain form, on every short row at
// every offset with the boundary bytes in every place, and on random input.
#include "platform/cell_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/vector_widths.h"

namespace {

using platform::Cell;
using testing_support::EdgeBuffer;
using testing_support::for_each_form;
using testing_support::ScanForm;

// Letters, digits and blanks: the bytes most rows are made of.
constexpr uint8_t kRowBytes[] = {'A', 'z', '0', ' ', '.'};

// A cell no scan stores, to show the ones a form leaves alone.
constexpr Cell kUntouched{0xEE, 0xEE};

// ---- spread_cells ----

using SpreadCells = void(const uint8_t*, int, uint8_t, Cell*);

const ScanForm<SpreadCells> kSpreadCellsForms[] = {
    {"words", platform::scan::spread_cells_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::spread_cells_sse2},
#endif
    {"chosen", platform::scan::spread_cells},
};

// Attributes with their high and low bits set, clear and mixed.
constexpr uint8_t kAttributes[] = {0x00, 0x07, 0x80, 0xFF};

// Every form stores the cells the plain one does, in one of the attributes; the
// cells' storage ends with the last one.
void expect_spread_cells_agree(EdgeBuffer<uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  const uint8_t attr = testing_support::random_byte_of(kAttributes);
  EdgeBuffer<Cell> expected(bytes.offset(), bytes.size());
  std::fill(expected.begin(), expected.end(), kUntouched);
  platform::scan::spread_cells_bytewise(bytes.data(), n, attr, expected.data());
  for_each_form(kSpreadCellsForms, [&](SpreadCells* scan) {
    EdgeBuffer<Cell> cells(bytes.offset(), bytes.size());
    std::fill(cells.begin(), cells.end(), kUntouched);
    scan(bytes.data(), n, attr, cells.data());
    ASSERT_TRUE(std::equal(cells.begin(), cells.end(), expected.begin()))
        << "length " << n << ", attribute " << int(attr);
  });
}

TEST(SpreadCells, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kRowBytes, expect_spread_cells_agree);
}

TEST(SpreadCells, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kRowBytes, expect_spread_cells_agree);
}

// ---- gather_ascii ----

using GatherAscii = int(const Cell*, int, char*);

const ScanForm<GatherAscii> kGatherAsciiForms[] = {
    {"words", platform::scan::gather_ascii_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::gather_ascii_sse2},
#endif
    {"chosen", platform::scan::gather_ascii},
};

// The bytes that show as themselves, the boundary ones among them.
constexpr uint8_t kAscii[] = {0x20, 0x7E, 'A', 'z', '0'};

// Every form gathers the run the plain one does, whatever the cells'
// attributes; the storage of the cells and of the bytes gathered ends with the
// row.
void expect_gathered_runs_agree(EdgeBuffer<uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  EdgeBuffer<Cell> cells(bytes.offset(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    cells[i] = Cell{bytes[i], testing_support::random_byte()};
  }
  EdgeBuffer<char> expected(bytes.offset(), bytes.size());
  const int run = platform::scan::gather_ascii_bytewise(cells.data(), n, expected.data());
  for_each_form(kGatherAsciiForms, [&](GatherAscii* scan) {
    EdgeBuffer<char> out(bytes.offset(), bytes.size());
    ASSERT_EQ(scan(cells.data(), n, out.data()), run) << "length " << n;
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + run, expected.begin())) << "length " << n;
  });
}

TEST(GatherAscii, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kAscii, expect_gathered_runs_agree);
}

TEST(GatherAscii, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kAscii, expect_gathered_runs_agree);
}

// ---- trimmed_length ----

using TrimmedLength = int(const uint8_t*, int);

const ScanForm<TrimmedLength> kTrimmedLengthForms[] = {
    {"words", platform::scan::trimmed_length_words},
#if defined(__SSE2__)
    {"sse2", platform::scan::trimmed_length_sse2},
#endif
    {"chosen", platform::scan::trimmed_length},
};

// The two bytes that show as a blank: a row of them, with the boundary bytes
// (none of them blank) put in, ends at the last one.
constexpr uint8_t kBlanks[] = {0x20, 0x00};

// Every form trims to the length the plain one does; the bytes' storage ends
// with the row.
void expect_trimmed_lengths_agree(EdgeBuffer<uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  const int expected = platform::scan::trimmed_length_bytewise(bytes.data(), n);
  for_each_form(kTrimmedLengthForms, [&](TrimmedLength* scan) {
    ASSERT_EQ(scan(bytes.data(), n), expected) << "length " << n;
  });
}

TEST(TrimmedLength, forms_agree_at_the_edges) {
  testing_support::for_each_edge_input(kBlanks, expect_trimmed_lengths_agree);
}

TEST(TrimmedLength, forms_agree_on_random_input) {
  testing_support::for_each_random_input(kBlanks, expect_trimmed_lengths_agree);
}

}  // namespace
