// File: scan.h
// The caller log scan: every 64-byte record of CALLERS shown, every upload record
// turned into an UploadEntry and handed on at once.
#pragma once

#include <cstdint>

#include "runtime/text.h"

namespace gleanlog {

// One upload found in the caller log. The texts are views into the record and
// the scan's own storage, valid while the consumer is called with them.
struct UploadEntry {
  rt::TextView path;      // the upload directory followed by the file name
  rt::TextView uploader;  // the latest caller's name; empty before any caller record
  rt::TextView date;      // "??-??-????" once a caller record was read; else empty
  rt::TextView time;      // the time text; may be empty
};

// What the scan hands each entry to.
using UploadConsumer = void (*)(const UploadEntry& entry);

// Scans CALLERS, open on channel 1 for random access in 64-byte records, from
// record 1 to the last whole record: record_text is the channel's record buffer
// (rt::record_text), which each record_get fills. Hands every upload to the
// consumer before the next record is read; returns the upload count.
int32_t scan_caller_log(rt::TextView record_text, rt::TextView directory, UploadConsumer consumer);

}  // namespace gleanlog
