// File: byte_scan_test.cpp
// Each byte scan's faster forms against its plain form, on every short input at
// every offset with the boundary bytes in every place, and on random input.
#include "runtime/byte_scan.h"

#include <gtest/gtest.h>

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

}  // namespace
