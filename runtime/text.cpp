// File: text.cpp (placeholder)
#include "runtime/text.h"

#include "runtime/errors.h"

namespace rt {

int text_find(TextView text, TextView pattern) {
  if (text.empty()) return 0;
  auto p = text.find(pattern);
  return p == TextView::npos ? 0 : int(p) + 1;
}
Text text_left(TextView t, int n) { if (n < 0) run_error(kIllegalFunctionCall); return Text(t.substr(0, size_t(n))); }
Text text_right(TextView t, int n) { if (n < 0) run_error(kIllegalFunctionCall); return n >= int(t.size()) ? Text(t) : Text(t.substr(t.size() - size_t(n))); }
Text text_mid(TextView t, int s, int n) { if (n < 0 || s < 1) run_error(kIllegalFunctionCall); return s > int(t.size()) ? Text() : Text(t.substr(size_t(s - 1), size_t(n))); }
Text text_trim_left(TextView t) { size_t i = t.find_first_not_of(' '); return i == TextView::npos ? Text() : Text(t.substr(i)); }
Text text_trim_right(TextView t) { size_t i = t.find_last_not_of(' '); return i == TextView::npos ? Text() : Text(t.substr(0, i + 1)); }
Text text_upper(TextView t) { Text r(t); for (char& c : r) if (c >= 'a' && c <= 'z') c = char(c - 32); return r; }
double text_value(TextView) { return 0; }
int text_length(TextView t) { return int(t.size()); }
Text text_concat(TextView a, TextView b) { if (a.size() + b.size() > size_t(kMaxTextLength)) run_error(kIllegalFunctionCall); Text r(a); r += b; return r; }
int text_compare(TextView a, TextView b) { return a.compare(b); }

}  // namespace rt
