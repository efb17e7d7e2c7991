// File: bulletin.h
// The bulletin writer's own steps: cutting an upload-log item into its columns,
// the heading, one row, the progress line, and the check of the bulletin's name.
#pragma once

#include "postmakr/config.h"
#include "runtime/text.h"

namespace postmakr {

// The four column texts cut from one upload-log item: views into the item, so
// valid as long as it is (its row is written before the next item is read).
struct UploadColumns {
  rt::TextView file;      // the path, before the first blank
  rt::TextView uploader;  // up to the double blank in the 31 characters after it
  rt::TextView date;      // 10 characters from the end's last 21, blanks skipped
  rt::TextView time;      // the last 8 characters
};

// Cuts an item into its columns ("Illegal function call" where it cannot, after
// the item's diagnostic, with line_number (0: none)).
// Example: 'E:\UP\GAME.ZIP  JOHN DOE  ??-??-????  09:41 PM' gives 'E:\UP\GAME.ZIP',
// 'JOHN DOE', '??-??-????' and '09:41 PM'.
UploadColumns parse_upload_line(rt::TextView line, float line_number = 0);
// Why an item cannot be cut, and the fix, for a diagnostic and for --check:
// 'UPLOADLG.DEF:17: cannot cut "<the item>": <why>; fix: <fix>' (no number for a
// line_number of 0), in the code page as the item is; empty for an item that
// can be cut.
rt::Text uncut_line_text(rt::TextView line, float line_number);
// Keeps that diagnostic for the end of the run and raises "Illegal function call".
[[noreturn]] void refuse_uncut_line(rt::TextView line, float line_number);
// The heading, on channel.
void write_bulletin_heading(int channel, const BulletinConfig& config);
// One row, on channel: tab stops at columns 33, 55 and 69.
void write_bulletin_row(int channel, const BulletinConfig& config, const UploadColumns& columns);
// "WRITING LINE # " and the counter on row 12 of a cleared screen.
void show_progress(float line_counter);
// "File already open" when the bulletin's name names POSTMAKR.CFG, which
// writing the bulletin would destroy.
void refuse_configuration_as_bulletin(rt::TextView bulletin_name);

}  // namespace postmakr
