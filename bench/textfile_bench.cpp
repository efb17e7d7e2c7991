// File: textfile_bench.cpp
// Item reading (file_read_item, file_read_item_view) over an upload log, record_get over a caller
// log (in memory and on the host's files), and the file sink as the bulletin uses it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "platform/host_files.h"
#include "runtime/print.h"
#include "runtime/textfile.h"

namespace {

constexpr int kLines = 20000;

// Every item of the log; range(0) 2 looks at each where the channel holds it,
// 1 reads into one text, 0 takes a new text each.
void BM_FileReadItem(benchmark::State& state) {
  bench::BenchRun run;
  const std::string log = bench::upload_log(kLines);
  run.memory_files.files["C:\\UPLOADLG.DEF"] = log;
  const int64_t way = state.range(0);
  state.SetLabel(way == 2 ? "as a view" : way == 1 ? "into one text" : "a new text each");
  rt::Text item;
  for (auto _ : state) {
    rt::file_open("UPLOADLG.DEF", 1, -1, rt::OpenMode::Input);
    while (!rt::file_at_end(1)) {
      if (way == 2) {
        benchmark::DoNotOptimize(rt::file_read_item_view(1).data());
        continue;
      }
      if (way == 1) {
        rt::file_read_item(1, item);
      } else {
        item = rt::file_read_item(1);
      }
      benchmark::DoNotOptimize(item.data());
    }
    rt::file_close({1});
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FileReadItem)->Arg(2)->Arg(1)->Arg(0);

// Records 1 to the last of a 64-byte-record file, each looked at through its view.
void read_all_records(benchmark::State& state, int records) {
  for (auto _ : state) {
    rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
    for (int n = 1; n <= records; ++n) {
      rt::record_get(1, n);
      benchmark::DoNotOptimize(rt::record_text(1).data());
    }
    rt::file_close({1});
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * 64);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records);
}

void BM_RecordGetMemoryFiles(benchmark::State& state) {
  bench::BenchRun run;
  run.memory_files.files["C:\\CALLERS"] = bench::caller_log(kLines);
  read_all_records(state, kLines);
}
BENCHMARK(BM_RecordGetMemoryFiles);

// The same over a file in a temporary directory: the system's reads included.
void BM_RecordGetHostFiles(benchmark::State& state) {
  bench::TempDir dir;
  dir.write("CALLERS", bench::caller_log(kLines));
  bench::BenchRun run(nullptr, platform::make_host_files(dir.path()));
  read_all_records(state, kLines);
}
BENCHMARK(BM_RecordGetHostFiles);

// Bulletin rows on a file of the host, written by write_row, a fresh bulletin
// now and then (bounded disk use).
template <typename WriteRow>
void write_bulletin_rows(benchmark::State& state, WriteRow write_row) {
  bench::TempDir dir;
  bench::BenchRun run(nullptr, platform::make_host_files(dir.path()));
  rt::file_open("BULLET7", 3, -1, rt::OpenMode::Output);
  int64_t rows = 0;
  for (auto _ : state) {
    write_row(rt::file_sink(3));
    if (++rows % 100000 == 0) {
      rt::file_close({3});
      rt::file_open("BULLET7", 3, -1, rt::OpenMode::Output);
    }
  }
  rt::file_close({3});
  state.SetItemsProcessed(state.iterations());
}

// One bulletin row as POSTMAKR writes it: attribute strings, columns, tab
// stops, one print line.
void BM_FileSinkBulletinRow(benchmark::State& state) {
  write_bulletin_rows(state, [](rt::PrintSink& sink) {
    rt::print_line(sink, "{C1", "GAME1234.ZIP", rt::Tab{33}, "{C2", "JOHN DOE", rt::Tab{55}, "{C3",
                   "?\?-?\?-?\?\?\?", rt::Tab{69}, "{C4", "09:41 PM");
  });
}
BENCHMARK(BM_FileSinkBulletinRow);

// The same row item by item, as a line that the room cannot take whole is written.
void BM_FileSinkBulletinRowItemByItem(benchmark::State& state) {
  write_bulletin_rows(state, [](rt::PrintSink& sink) {
    rt::print_text(sink, "{C1");
    rt::print_text(sink, "GAME1234.ZIP");
    rt::print_tab(sink, 33);
    rt::print_text(sink, "{C2");
    rt::print_text(sink, "JOHN DOE");
    rt::print_tab(sink, 55);
    rt::print_text(sink, "{C3");
    rt::print_text(sink, "?\?-?\?-?\?\?\?");
    rt::print_tab(sink, 69);
    rt::print_text(sink, "{C4");
    rt::print_text(sink, "09:41 PM");
    rt::print_end_line(sink);
  });
}
BENCHMARK(BM_FileSinkBulletinRowItemByItem);

}  // namespace
