// File: fuzz_format_number.cpp
// format_number over arbitrary float and double bit patterns, against a slow
// reference: the printed text, read back, is the value rounded to 7 (single) or
// 16 (double) significant digits.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_run.h"
#include "runtime/print.h"

namespace {

// The value rounded as the printed form promises: first to 16 significant digits,
// then, for fewer digits, a dropped first digit of 5 or more rounds up.
double rounded(double value, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15e", std::fabs(value));
  std::string mantissa;
  for (const char* p = buffer; *p && *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  std::string kept = mantissa.substr(0, static_cast<size_t>(digits));
  if (digits < 16 && mantissa[static_cast<size_t>(digits)] >= '5') {
    int i = digits - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exponent;
    } else {
      ++kept[static_cast<size_t>(i)];
    }
  }
  std::string text = kept.substr(0, 1) + "." + kept.substr(1) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

void check(const std::string& text, double value, int digits, char exponent_letter) {
  if (text.size() < 3 || text.back() != ' ') fuzzing::finding("no trailing blank");
  if (text[0] != ' ' && text[0] != '-') fuzzing::finding("no sign position");
  if ((text[0] == '-') != (value < 0 && rounded(value, digits) != 0))
    fuzzing::finding("wrong sign");
  std::string body = text.substr(1, text.size() - 2);
  for (char& c : body) {
    if (c == exponent_letter)
      c = 'e';
    else if (c == 'E' || c == 'D')
      fuzzing::finding("wrong exponent letter");
  }
  double back = std::strtod(body.c_str(), nullptr);
  if (back != rounded(value, digits))
    fuzzing::finding("printed value differs from the rounded value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 4) {
    float f;
    std::memcpy(&f, data, 4);
    if (std::isfinite(f)) check(rt::format_number(f), static_cast<double>(f), 7, 'E');
  }
  if (size >= 12) {
    double d;
    std::memcpy(&d, data + 4, 8);
    if (std::isfinite(d)) check(rt::format_number(d), d, 16, 'D');
  }
  if (size >= 16) {
    int32_t i;
    std::memcpy(&i, data + 12, 4);
    std::string text = rt::format_number(i);
    if (std::strtoll(text.c_str(), nullptr, 10) != i) fuzzing::finding("integer printed wrong");
  }
  return 0;
}
