// File: byte_scan.h
// The byte scans that the services run over every byte of a record or a log line,
// private to the run-time services. Each has a plain form, a byte a step, and
// faster forms that take a 64-bit word or a vector of bytes a step; the services
// call the scan by its plain name, which takes the fastest form the machine runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vector_width.h"

namespace rt {
struct TextFinds;
}  // namespace rt

namespace rt::scan {

// The end of the run of printable bytes (20h and above) of bytes[i, n) that
// starts at i: the first control byte at or after i, else n.
size_t printable_run_end(const uint8_t* bytes, size_t i, size_t n);

// The forms printable_run_end chooses from, for the test that holds them
// against each other.
size_t printable_run_end_bytewise(const uint8_t* bytes, size_t i, size_t n);
size_t printable_run_end_words(const uint8_t* bytes, size_t i, size_t n);
#if defined(__SSE2__)
size_t printable_run_end_sse2(const uint8_t* bytes, size_t i, size_t n);
#endif

// The end of t[0, n) once its trailing blanks (20h) are left out: the place
// after its last byte that is not a blank, 0 when every byte is one.
size_t trimmed_end(const char* t, size_t n);
// The first byte of t[0, n) that is not a blank, n when every byte is one.
size_t trimmed_start(const char* t, size_t n);

// The forms the trims choose from, for the test that holds them against each
// other.
size_t trimmed_end_bytewise(const char* t, size_t n);
size_t trimmed_end_words(const char* t, size_t n);
#if defined(__SSE2__)
size_t trimmed_end_sse2(const char* t, size_t n);
#endif
#if BBS_AVX2_PATH
size_t trimmed_end_avx2(const char* t, size_t n);
#endif
size_t trimmed_start_bytewise(const char* t, size_t n);
size_t trimmed_start_words(const char* t, size_t n);

// The blanks (20h) of t[0, n), n at most 64: bit i set where byte i is one,
// the bits from n on clear.
uint64_t blank_marks(const char* t, size_t n);

// The forms blank_marks chooses from, for the test that holds them against
// each other: any n up to 64; the vector forms read the text in blocks of 16
// or 32 that end where it ends.
uint64_t blank_marks_bytewise(const char* t, size_t n);
#if defined(__SSE2__)
uint64_t blank_marks_sse2(const char* t, size_t n);
#endif
#if BBS_AVX2_PATH
uint64_t blank_marks_avx2(const char* t, size_t n);
#endif

// The first start in t[0, last_start] where t holds pattern, nullptr where none
// does. The pattern is not empty and fits in t from each of those starts.
const char* first_match(const char* t, size_t last_start, std::string_view pattern);

// A search made for patterns of one length on this machine: the position of
// the first match of pattern in t[0, n) as text_find gives it (1 for the first
// byte, 0 for none; any n, the empty pattern too), without first_match's
// choice among the forms at every call. match_search makes that choice once,
// for a pattern of pattern_size bytes; the search is then given patterns of
// that size only.
using MatchSearch = int (*)(const char* t, size_t n, std::string_view pattern);
MatchSearch match_search(size_t pattern_size);

// A search for two patterns in the same text (patterns[0] and patterns[1]):
// the positions of each, as a MatchSearch gives them. pair_search chooses it
// once for patterns of those sizes: where the machine has AVX2 and both are
// longer than three bytes, a text of 32 to 64 starts for each is read once for
// both; else each pattern is looked for on its own.
using PairSearch = TextFinds (*)(const char* t, size_t n, const std::string_view* patterns);
PairSearch pair_search(size_t first_size, size_t second_size);

// The forms first_match chooses from, for the test that holds them against each
// other: any text and pattern; the vector forms texts with at least 16 starts
// (last_start >= 15).
const char* first_match_bytewise(const char* t, size_t last_start, std::string_view pattern);
#if defined(__SSE2__)
const char* first_match_sse2(const char* t, size_t last_start, std::string_view pattern);
#endif
#if BBS_AVX2_PATH
const char* first_match_avx2(const char* t, size_t last_start, std::string_view pattern);
#endif

}  // namespace rt::scan
