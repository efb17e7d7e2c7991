// File: print.cpp (placeholder)
#include "runtime/print.h"

#include <string>

#include "runtime/screen.h"

namespace rt {

namespace {
class ScreenSink : public PrintSink {
 public:
  int column() const override { return screen_column(); }
  int width() const override { return 80; }
  void write(const char* b, size_t n) override { screen_put_text(b, n); }
  void line_end() override { screen_put_char('\r'); }
};
}  // namespace

PrintSink& screen_sink() { static ScreenSink sink; return sink; }
void print_text(PrintSink& s, TextView t) { s.write(t.data(), t.size()); }
void print_number(PrintSink& s, int32_t v) { print_text(s, format_number(v)); }
void print_number(PrintSink& s, float v) { print_text(s, format_number(v)); }
void print_number(PrintSink& s, double v) { print_text(s, format_number(v)); }
void print_tab(PrintSink&, int) {}
void print_end_line(PrintSink& s) { s.line_end(); }
Text format_number(int32_t v) { return (v < 0 ? "" : " ") + std::to_string(v) + " "; }
Text format_number(float v) { return format_number(int32_t(v)); }
Text format_number(double v) { return format_number(int32_t(v)); }

}  // namespace rt
