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
  rt::print_line(rt::file_sink(channel), entry.path, kSeparator, entry.uploader, kSeparator,
                 entry.date, kSeparator, entry.time);
}

}  // namespace gleanlog
