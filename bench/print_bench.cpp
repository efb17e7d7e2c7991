// File: print_bench.cpp
// format_number for the counters and line numbers the programs print, and the
// other number forms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runtime/print.h"

namespace {

void BM_FormatNumberInteger(benchmark::State& state) {
  int32_t value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rt::format_number(value++));
}
BENCHMARK(BM_FormatNumberInteger);

// POSTMAKR's and SIFTER's line counters: whole single-precision numbers.
void BM_FormatNumberWholeSingle(benchmark::State& state) {
  float value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::format_number(value));
    value = value < 9999999 ? value + 1 : 1;  // whole numbers of up to 7 digits
  }
}
BENCHMARK(BM_FormatNumberWholeSingle);

void BM_FormatNumberFractionSingle(benchmark::State& state) {
  float value = 0.125f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::format_number(value));
    value = value * 1.001f;
  }
}
BENCHMARK(BM_FormatNumberFractionSingle);

void BM_FormatNumberFractionDouble(benchmark::State& state) {
  double value = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::format_number(value));
    value = value * 1.0001;
  }
}
BENCHMARK(BM_FormatNumberFractionDouble);

}  // namespace
