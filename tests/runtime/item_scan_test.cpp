// File: item_scan_test.cpp
// The item reader's searches: each vector form finds what the plain form finds,
// for every byte value at every position, on random bytes, and never beyond the
// end of the range it is given; the plain lines of random logs, found alike.
#include "runtime/item_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/vector_widths.h"

namespace {

using Scan = const char* (*)(const char*, const char*);

struct ScanPair {
  const char* name;
  Scan fast;
  Scan plain;
};

const ScanPair kScans[] = {
    {"first_comma_or_low_byte", rt::first_comma_or_low_byte, rt::first_comma_or_low_byte_bytewise},
    {"first_unquoted_stop", rt::first_unquoted_stop, rt::first_unquoted_stop_bytewise},
    {"first_quoted_stop", rt::first_quoted_stop, rt::first_quoted_stop_bytewise},
};

// Where each form stops in [begin, begin + size), as an offset.
void expect_same_stop(const ScanPair& scan, const char* begin, size_t size) {
  const char* end = begin + size;
  const char* plain = scan.plain(begin, end);
  const char* fast = scan.fast(begin, end);
  if (fast != plain) {
    FAIL() << scan.name << " over " << size << " bytes stops at " << fast - begin << ", not at "
           << plain - begin;
  }
}

// Each byte value alone in a run of ordinary bytes, at every position of two
// 64-byte steps and the tail behind them; then every length with a stop byte
// at its end and with none. Stop bytes lie right behind each range: a form
// that looked past its end would stop there.
TEST(ItemScan, every_byte_at_every_position_stops_where_the_plain_scan_does) {
  const std::string behind = std::string(80, ',') + std::string(40, '"');
  testing_support::for_each_vector_width([&] {
    for (const ScanPair& scan : kScans) {
      const size_t size = 140;
      std::string bytes = std::string(size, 'x') + behind;
      for (int value = 0; value < 256; ++value) {
        for (size_t at = 0; at < size; ++at) {
          bytes[at] = char(value);
          expect_same_stop(scan, bytes.data(), size);
          bytes[at] = 'x';
          if (HasFatalFailure()) return;
        }
      }
      for (size_t length = 0; length <= size; ++length) {
        for (char last : {'x', ',', '"', '\r', '\0', '\x1A'}) {
          std::string run = std::string(length, 'x') + behind;
          if (length > 0) run[length - 1] = last;
          expect_same_stop(scan, run.data(), length);
          if (HasFatalFailure()) return;
        }
      }
    }
  });
}

// Random bytes, some mostly ordinary and some full of stop bytes, at every
// alignment of the range's start.
TEST(ItemScan, random_bytes_stop_where_the_plain_scan_does) {
  testing_support::for_each_vector_width([] {
    std::mt19937 random(14);
    for (int round = 0; round < 4000; ++round) {
      const bool sparse = round % 2 == 0;
      const size_t size = random() % 300;
      const size_t shift = random() % 32;
      std::string bytes(shift + size + 64, ',');
      for (size_t i = shift; i < shift + size; ++i) {
        bytes[i] = sparse && random() % 100 != 0 ? char(0x20 + random() % 0xE0) : char(random());
      }
      for (const ScanPair& scan : kScans) {
        expect_same_stop(scan, bytes.data() + shift, size);
        if (HasFatalFailure()) return;
      }
    }
  });
}

const testing_support::ScanForm<size_t(const char*, size_t, size_t, uint32_t*)> kLineScans[] = {
    {"plain_line_ends_sse2", rt::plain_line_ends_sse2},
#if BBS_AVX2_PATH
    {"plain_line_ends_avx2", rt::plain_line_ends_avx2, true},
#endif
    {"plain_line_ends", rt::plain_line_ends},
};

// A log of random lines, most of them plain; the others hold what ends a run of
// plain lines: a comma, a blank at either end, a quote at the start or inside,
// a tab, NUL, Ctrl-Z, a lone CR or LF, an empty line.
std::string random_log(std::mt19937& random, size_t size) {
  static const std::string faults[] = {",",  " lead", "trail ", "\"quoted", "in\"side",
                                       "\t", "\x1A",  "\r",     "\n",       std::string(1, '\0'),
                                       ""};
  std::string log;
  while (log.size() < size) {
    std::string line(random() % 130, 'a');
    for (char& c : line) c = char(0x21 + random() % 0xDF);
    for (char& c : line) {
      if (c == ',' || c == '"') c = 'x';
    }
    if (random() % 12 == 0) {
      const std::string fault = faults[random() % std::size(faults)];
      line = random() % 2 == 0 ? fault + line : line + fault;
      if (fault.empty()) line.clear();
    }
    log += line + "\r\n";
  }
  return log;
}

// The plain lines of bytes[from, end) as one form finds them, into room for
// as many as the stretch can hold and no more (a form that wrote past it would
// meet the sanitizer's check).
template <typename Scan>
std::vector<uint32_t> line_ends_of(Scan* scan, const char* bytes, size_t from, size_t end) {
  std::vector<uint32_t> ends((end - from) / 2);
  ends.resize(scan(bytes, from, end, ends.data()));
  return ends;
}

// Every form finds the plain lines of bytes[from, end) that the plain form
// finds.
void expect_forms_find_the_plain_lines(testing_support::EdgeBuffer<char>& bytes, size_t from) {
  const std::vector<uint32_t> plain =
      line_ends_of(rt::plain_line_ends_bytewise, bytes.data(), from, bytes.size());
  testing_support::for_each_form(kLineScans, [&](auto* scan) {
    ASSERT_EQ(line_ends_of(scan, bytes.data(), from, bytes.size()), plain)
        << "from " << from << " of " << bytes.size();
  });
}

// Every form finds the plain lines the plain form finds, from random starts to
// random ends (so that lines and CR LF pairs are cut at the edges).
TEST(ItemScan, plain_lines_are_found_as_the_plain_scan_finds_them) {
  std::mt19937 random(1205);
  testing_support::for_each_vector_width([&] {
    for (int round = 0; round < 3000; ++round) {
      const std::string log = random_log(random, 50 + random() % 700);
      testing_support::EdgeBuffer<char> bytes(random() % 32, log.size() - random() % 4);
      std::copy(log.begin(), log.begin() + std::ptrdiff_t(bytes.size()), bytes.begin());
      const size_t from = random() % 3 == 0 ? random() % bytes.size() : 0;
      expect_forms_find_the_plain_lines(bytes, from);
      if (HasFatalFailure()) return;
    }
  });
}

// Empty lines, which fill the room to its last slot, scanned from each of 64
// places to ends that cut the last CR LF or not.
TEST(ItemScan, lines_that_fill_the_room_are_found_as_the_plain_scan_finds_them) {
  std::string log;
  while (log.size() < 600) log += "\r\n";
  testing_support::for_each_vector_width([&] {
    for (size_t cut : {0, 1, 2, 3}) {
      testing_support::EdgeBuffer<char> bytes(0, log.size() - cut);
      std::copy(log.begin(), log.begin() + std::ptrdiff_t(bytes.size()), bytes.begin());
      for (size_t from = 0; from < 64; ++from) {
        expect_forms_find_the_plain_lines(bytes, from);
        if (HasFatalFailure()) return;
      }
    }
  });
}

// Lines around the reach of the reader's block scan: of 64 bytes and either side
// of it, of 96 and of 128; starting with a byte the scan of a line's first byte takes
// for a stop (a blank, a quote, and the bytes between 1Ah and them that are
// ordinary); ending with a blank; empty. Scanned from each line's start and the
// bytes either side of it (an empty line behind a blank among them), to ends
// that cut the log anywhere near its last lines.
TEST(ItemScan, plain_lines_around_the_line_test_are_found_as_the_plain_scan_finds_them) {
  std::string log;
  std::vector<size_t> starts;
  for (size_t length : {0, 1, 62, 63, 64, 65, 66, 94, 95, 96, 97, 98, 127, 128, 129}) {
    for (char first : {'x', ' ', '"', '!', '\x1B', '\x1F'}) {
      for (const char* end : {"", " "}) {
        // Each behind a plain line, so that a scan meets it as a next line too.
        starts.push_back(log.size());
        log += "plain\r\n";
        starts.push_back(log.size());
        std::string line(length, 'x');
        if (length > 0) line[0] = first;
        log += line + end + "\r\n";
      }
    }
  }
  testing_support::for_each_vector_width([&] {
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{65}, size_t{66}, size_t{67},
                       size_t{97}, size_t{98}, size_t{99}}) {
      testing_support::EdgeBuffer<char> bytes(cut % 32, log.size() - cut);
      std::copy(log.begin(), log.begin() + std::ptrdiff_t(bytes.size()), bytes.begin());
      for (size_t line_start : starts) {
        for (size_t from = line_start == 0 ? 0 : line_start - 1;
             from <= line_start + 1 && from < bytes.size(); ++from) {
          expect_forms_find_the_plain_lines(bytes, from);
          if (HasFatalFailure()) return;
        }
      }
    }
  });
}

// Runs of plain lines of one length, ended by a line that is not plain in one of
// the ways the scan's marks tell (a comma, a blank before the CR, a blank or a
// quote first, a CR without its LF), scanned from each of 64 places: so that
// every line end and every fault falls at every place of a 64-byte block, and
// a CR LF is split between two of them.
TEST(ItemScan,
     line_ends_and_faults_at_every_place_of_a_block_are_found_as_the_plain_scan_finds_them) {
  static const char* const kLastLines[] = {"a,b\r\n", "ab \r\n", " ab\r\n", "\"ab\r\n",
                                           "ab\rc\r\n"};
  testing_support::for_each_vector_width([&] {
    for (size_t length : {0, 1, 2, 5, 30, 61, 62, 63, 64, 65, 66, 70}) {
      SCOPED_TRACE("lines of " + std::to_string(length));
      for (const char* last : kLastLines) {
        std::string log;
        while (log.size() < 400) log += std::string(length, 'x') + "\r\n";
        log += last;
        log += "xx\r\n";
        testing_support::EdgeBuffer<char> bytes(0, log.size());
        std::copy(log.begin(), log.end(), bytes.begin());
        for (size_t from = 0; from < 64; ++from) {
          expect_forms_find_the_plain_lines(bytes, from);
          if (HasFatalFailure()) return;
        }
      }
    }
  });
}

}  // namespace
