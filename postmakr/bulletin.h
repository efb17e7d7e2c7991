// File: bulletin.h
// The bulletin writer's own steps: cutting an upload-log item into its columns,
// the heading, one row, the progress line, and the check of the bulletin's name.
#pragma once

#include "postmakr/config.h"
#include "runtime/text.h"

namespace postmakr {

// The four column texts cut from one upload-log item.
struct UploadColumns {
  rt::Text file, uploader, date, time;
};

// Cuts an item into its columns ("Illegal function call" where it cannot).
// Example: 'E:\UP\GAME.ZIP  JOHN DOE  ??-??-????  09:41 PM' gives 'E:\UP\GAME.ZIP',
// 'JOHN DOE', '??-??-????' and '09:41 PM'.
UploadColumns parse_upload_line(rt::TextView line);
// The same into columns, whose texts' storage is used again (one per run); an
// item it cannot cut gets its diagnostic, with line_number (0: none), first.
void parse_upload_line(rt::TextView line, float line_number, UploadColumns& columns);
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
