// File: text_bench.cpp
// text_find on the texts the programs search: caller records, trimmed records,
// upload-log lines, and the longest text; the trims on the texts the programs
// cut.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/text.h"

namespace {

struct FindCase {
  const char* name;
  std::string text;
  std::string pattern;
};

// The cases are built once, at the first call, and live until the program ends, so the reference
// stays valid. The index is not checked: it must be 0 to 6.
const FindCase& find_case(int index) {
  // 46 characters of text and 18 blanks, the 64 bytes of a caller-log record.
  static const std::string record = [] {
    std::string r = " GAME1234.ZIP >> uploaded << 9:41 PM  123 blks";
    r.resize(64, ' ');
    return r;
  }();
  static const std::string caller = [] {
    std::string r = "JOHN DOE from ANYTOWN, ST";
    r.resize(64, ' ');
    return r;
  }();
  // The order fixes the benchmark's arguments. In the last case every position matches the
  // pattern's first byte and fails on the second, so looking for the first byte alone skips
  // nothing.
  static const FindCase cases[] = {
      {"caller marker, no match", record, "from"},
      {"caller marker, match", caller, "from"},
      {"upload marker, match", record, ">> uploaded <<"},
      {"time end in a trimmed record", " GAME1234.ZIP >> uploaded << 9:41 PM  123 blks", "M "},
      {"file name in a log line, no match",
       "C:\\BBS\\UPLOADS\\GAME1234.ZIP  JOHN DOE  ?\?-?\?-?\?\?\?  09:41 PM", "CHESS.ZIP"},
      {"one byte in a log line",
       "C:\\BBS\\UPLOADS\\GAME1234.ZIP  JOHN DOE  ?\?-?\?-?\?\?\?  09:41 PM", " "},
      {"longest text, no match", std::string(32767, 'a'), "ab"},
  };
  return cases[index];
}

void BM_TextFind(benchmark::State& state) {
  // Fetched before the timed loop, which keeps the building of the cases out of the measurement.
  const FindCase& c = find_case(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::text_find(c.text, c.pattern));
  }
  // Counts the whole text even when a match ends the search early: "from" at offset 9 of the
  // caller record still counts 64 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.text.size()));
}
// Both bounds are included, so a case added to the table needs a higher upper bound here.
BENCHMARK(BM_TextFind)->DenseRange(0, 6);

struct TrimCase {
  const char* name;
  std::string text;
};

// Works like find_case, with valid indexes 0 to 3.
const TrimCase& trim_case(int index) {
  static const TrimCase cases[] = {
      {"an upload record, its trailing blanks",
       [] {
         std::string r = " GAME1234.ZIP >> uploaded << 9:41 PM  123 blks";
         r.resize(64, ' ');
         return r;
       }()},
      {"a file name with a blank each side", " GAME1234.ZIP "},
      {"a column without blanks", "JOHN DOE"},
      {"blanks only", std::string(64, ' ')},
  };
  return cases[index];
}

void BM_TextTrim(benchmark::State& state) {
  const TrimCase& c = trim_case(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  for (auto _ : state) {
    // Keeps the otherwise unused result alive, so that the compiler cannot drop the call.
    benchmark::DoNotOptimize(rt::text_trim_view(c.text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.text.size()));
}
BENCHMARK(BM_TextTrim)->DenseRange(0, 3);

}  // namespace
