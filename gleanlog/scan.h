// File: scan.h
// The caller log scan: every 64-byte record of CALLERS shown, every upload record
// turned into an UploadEntry and handed on at once.
#pragma once

#include <cstdint>

#include "runtime/text.h"

namespace gleanlog {

// One upload found in the caller log.
struct UploadEntry {
  rt::Text path;      // the upload directory followed by the file name
  rt::Text uploader;  // the latest caller's name; empty before any caller record
  rt::Text date;      // "??-??-????" once a caller record was read; else empty
  rt::Text time;      // the time text; may be empty
};

// What the scan hands each entry to.
using UploadConsumer = void (*)(const UploadEntry& entry);

// Binds the record text to the whole 64-byte record buffer of channel 1, once,
// right after CALLERS is opened: from then on every record_get on channel 1
// changes what the record text reads.
void bind_record_text();

// Scans channel 1 (CALLERS, Random, record length 64, bound to the record text)
// from record 1 to the last whole record; returns the upload count.
int32_t scan_caller_log(rt::TextView directory, UploadConsumer consumer);

}  // namespace gleanlog
