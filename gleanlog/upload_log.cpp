// File: upload_log.cpp
// The upload log's line writer: one line per upload, fields joined by two blanks.
#include "gleanlog/upload_log.h"

#include "runtime/print.h"
#include "runtime/textfile.h"

namespace gleanlog {

namespace {
constexpr rt::TextView kSeparator = "  ";
}  // namespace

void write_upload_line(int channel, const UploadEntry& entry) {
  rt::PrintSink& sink = rt::file_sink(channel);
  rt::print_text(sink, entry.path);
  rt::print_text(sink, kSeparator);
  rt::print_text(sink, entry.uploader);
  rt::print_text(sink, kSeparator);
  rt::print_text(sink, entry.date);
  rt::print_text(sink, kSeparator);
  rt::print_text(sink, entry.time);
  rt::print_end_line(sink);
}

}  // namespace gleanlog
