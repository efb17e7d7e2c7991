// File: bulletin.h
// The bulletin writer's own steps.
#pragma once

#include "postmakr/config.h"
#include "runtime/text.h"

namespace postmakr {

// The four column texts cut from one upload-log item.
struct UploadColumns {
  rt::Text file, uploader, date, time;
};

// Cuts an item into its columns ("Illegal function call" where it cannot).
UploadColumns parse_upload_line(rt::TextView line);
// The heading, on channel.
void write_bulletin_heading(int channel, const BulletinConfig& config);
// One row, on channel.
void write_bulletin_row(int channel, const BulletinConfig& config, const UploadColumns& columns);
// "WRITING LINE # " and the counter, on a cleared screen.
void show_progress(float line_counter);

}  // namespace postmakr
