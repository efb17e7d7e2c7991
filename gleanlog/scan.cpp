// File: scan.cpp (placeholder)
#include "gleanlog/scan.h"

namespace gleanlog {
int32_t scan_caller_log(rt::TextView, UploadConsumer) { return 0; }
}  // namespace gleanlog
