// File: bulletin.cpp (placeholder)
#include "postmakr/bulletin.h"

namespace postmakr {
UploadColumns parse_upload_line(rt::TextView) { return {}; }
void write_bulletin_heading(int, const BulletinConfig&) {}
void write_bulletin_row(int, const BulletinConfig&, const UploadColumns&) {}
void show_progress(float) {}
}  // namespace postmakr
