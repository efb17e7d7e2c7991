// File: upload_log.h
// The upload log's line writer.
#pragma once

#include "gleanlog/scan.h"

namespace gleanlog {

// Writes one line for the entry on channel: path, "  ", uploader, "  ", date, "  ", time.
void write_upload_line(int channel, const UploadEntry& entry);

}  // namespace gleanlog
