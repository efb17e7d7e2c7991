// File: display_bench.cpp
// The displays' own writers: the transcript (rows as they scroll off, the
// screen at a clear) and the terminal's diff writer (only changed cells).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "platform/cell_scan.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"

namespace {

// Stores a text at column 1 as the screen does: plain ASCII through write_text.
void put(platform::Display& d, int row, const std::string& text, uint8_t attr = 0x07) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int n = static_cast<int>(text.size());
  if (platform::scan::all_ascii(bytes, n)) {
    d.write_text(row, 1, bytes, n, attr);
  } else {
    d.write_cells(row, 1, bytes, n, attr);
  }
}

// A row of text (64 ASCII letters; with code-page glyphs above 7Fh when
// range(0) is 1; a caller record, 25 letters and 39 blanks, when it is 2)
// written at the bottom and scrolled off into the transcript.
void BM_TranscriptScrolledRows(benchmark::State& state) {
  platform::TranscriptDisplay d(bench::null_fd());
  std::string text(64, 'x');
  if (state.range(0) == 1) {
    for (size_t i = 0; i < text.size(); i += 4) text[i] = static_cast<char>(0xC4);
    state.SetLabel("with glyphs");
  } else if (state.range(0) == 2) {
    text = "JOHN DOE from ANYTOWN, ST" + std::string(39, ' ');
    state.SetLabel("caller record");
  } else {
    state.SetLabel("ASCII");
  }
  for (auto _ : state) {
    put(d, 24, text);
    d.scroll_up(1, 24, 0x07);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranscriptScrolledRows)->Arg(0)->Arg(1)->Arg(2);

// A clear of a screen whose row range(0) holds a line: the rows up to it are written.
void BM_TranscriptClear(benchmark::State& state) {
  platform::TranscriptDisplay d(bench::null_fd());
  const int row = static_cast<int>(state.range(0));
  const std::string line = "WRITING LINE # 123456";
  for (auto _ : state) {
    put(d, row, line);
    d.clear(0x07);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranscriptClear)->Arg(12)->Arg(25);

// The terminal's writer, to /dev/null: one update after range(0) rows changed.
void BM_TerminalUpdate(benchmark::State& state) {
  std::string error;
  std::unique_ptr<platform::Display> d = platform::make_terminal_display(bench::null_fd(), error);
  if (!d) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int rows = static_cast<int>(state.range(0));
  std::string text(64, 'a');
  d->present();  // the first update draws everything
  for (auto _ : state) {
    for (int r = 1; r <= rows; ++r) {
      text[static_cast<size_t>(r) % text.size()]++;
      put(*d, r, text, static_cast<uint8_t>(r % 2 ? 0x07 : 0x1E));
    }
    d->present();
  }
  state.SetItemsProcessed(state.iterations());
  d->finish();
}
BENCHMARK(BM_TerminalUpdate)->Arg(0)->Arg(1)->Arg(25);

// A scrolling window: each update sends rows that all moved up by one.
void BM_TerminalUpdateAfterScroll(benchmark::State& state) {
  std::string error;
  std::unique_ptr<platform::Display> d = platform::make_terminal_display(bench::null_fd(), error);
  if (!d) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string text(64, 'a');
  int n = 0;
  for (auto _ : state) {
    ++n;
    text[static_cast<size_t>(n) % text.size()] = static_cast<char>('a' + n % 26);
    put(*d, 24, text);
    d->scroll_up(1, 24, 0x07);
    d->present();
  }
  state.SetItemsProcessed(state.iterations());
  d->finish();
}
BENCHMARK(BM_TerminalUpdateAfterScroll);

}  // namespace
