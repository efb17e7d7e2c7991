// File: upload_log.cpp (placeholder)
#include "gleanlog/upload_log.h"

namespace gleanlog {
void write_upload_line(int, const UploadEntry&) {}
}  // namespace gleanlog
