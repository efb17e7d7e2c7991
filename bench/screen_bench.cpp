// File: screen_bench.cpp
// The screen services as the programs drive them: 64-character lines that
// scroll the window (GLEANLOG, in one call and as two items), bytes one at a
// time, and a clear with one line (POSTMAKR's progress), on the memory grid
// and on the transcript.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "platform/transcript_display.h"
#include "runtime/print.h"
#include "runtime/screen.h"

namespace {

// range(0): 0 the memory grid, 1 the transcript (written to /dev/null).
std::unique_ptr<platform::Display> display_for(benchmark::State& state) {
  if (state.range(0) == 1) {
    state.SetLabel("transcript");
    return std::make_unique<platform::TranscriptDisplay>(bench::null_fd());
  }
  state.SetLabel("memory grid");
  return nullptr;
}

const std::string& record_line() {
  static const std::string line = [] {
    std::string r = " GAME1234.ZIP >> uploaded << 9:41 PM  123 blks";
    r.resize(64, ' ');
    return r;
  }();
  return line;
}

// A 64-character line and its line end in one print_line on the screen's
// sink, as GLEANLOG shows a record: every line scrolls the window once it is
// full.
void BM_ScreenPrintLineScrolling(benchmark::State& state) {
  bench::BenchRun run(display_for(state));
  rt::PrintSink& screen = rt::screen_sink();
  const rt::TextView line = record_line();
  for (auto _ : state) rt::print_line(screen, line);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record_line().size()));
}
BENCHMARK(BM_ScreenPrintLineScrolling)->Arg(0)->Arg(1);

// The same statement as its two items, a text then the line end.
void BM_ScreenPrintTextThenLineEndScrolling(benchmark::State& state) {
  bench::BenchRun run(display_for(state));
  rt::PrintSink& screen = rt::screen_sink();
  for (auto _ : state) {
    rt::print_text(screen, record_line());
    rt::print_end_line(screen);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record_line().size()));
}
BENCHMARK(BM_ScreenPrintTextThenLineEndScrolling)->Arg(0)->Arg(1);

// The same line through screen_put_text directly, CR included.
void BM_ScreenPutTextScrolling(benchmark::State& state) {
  bench::BenchRun run(display_for(state));
  const std::string line = record_line() + "\r";
  for (auto _ : state) rt::screen_put_text(line.data(), line.size());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ScreenPutTextScrolling)->Arg(0)->Arg(1);

// The line one byte at a time.
void BM_ScreenPutCharScrolling(benchmark::State& state) {
  bench::BenchRun run(display_for(state));
  const std::string line = record_line() + "\r";
  for (auto _ : state) {
    for (char c : line) rt::screen_put_char(static_cast<uint8_t>(c));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ScreenPutCharScrolling)->Arg(0)->Arg(1);

// POSTMAKR's progress: clear, locate, the line of its text and number.
void BM_ScreenClearAndProgressLine(benchmark::State& state) {
  bench::BenchRun run(display_for(state));
  rt::PrintSink& screen = rt::screen_sink();
  float counter = 1;
  for (auto _ : state) {
    rt::screen_clear();
    rt::screen_locate(12, 20);
    rt::print_line(screen, "WRITING LINE # ", counter);
    counter = counter + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenClearAndProgressLine)->Arg(0)->Arg(1);

}  // namespace
