// File: postmakr.cpp
// POSTMAKR's run: writes the "Who uploaded what" bulletin from the upload log, with
// the settings of POSTMAKR.CFG, and shows a line counter while it works.
#include "postmakr/postmakr.h"

#include <cstdint>

#include "postmakr/bulletin.h"
#include "postmakr/config.h"
#include "runtime/arguments.h"
#include "runtime/frame.h"
#include "runtime/line_ends.h"
#include "runtime/print.h"
#include "runtime/textfile.h"

namespace postmakr {

// No line labels, no break checks: each statement mark only records where the
// program stands, for the report's address.
const rt::ModuleRecord kPostmakrModule{"POSTMAKR", false, false};

namespace {

// The record length that gives a channel its default buffer.
constexpr int kDefaultRecordLength = -1;

// The log opened, then the configuration read and closed: a missing log stops
// the run before the configuration is looked at. A bulletin name that would
// overwrite the configuration is refused here, before anything is written.
BulletinConfig read_settings() {
  rt::statement();
  rt::file_open(kUploadLogName, kUploadLogChannel, kDefaultRecordLength, rt::OpenMode::Input);
  rt::warn_of_lf_line_ends(kUploadLogName);
  rt::statement();
  rt::file_open(kConfigName, kConfigChannel, kDefaultRecordLength, rt::OpenMode::Input);
  rt::warn_of_lf_line_ends(kConfigName);
  rt::statement();
  BulletinConfig config = read_bulletin_config(kConfigChannel);
  rt::statement();
  rt::file_close({kConfigChannel});
  rt::statement();
  refuse_configuration_as_bulletin(config.bulletin_name);
  return config;
}

}  // namespace

// Opening, configuration, heading, one row per upload-log item, closing.
void postmakr_main() {
  rt::statement();
  BulletinConfig config = read_settings();
  rt::statement();
  rt::file_open(config.bulletin_name, kBulletinChannel, kDefaultRecordLength, rt::OpenMode::Output);
  rt::statement();
  write_bulletin_heading(kBulletinChannel, config);

  rt::statement();
  float line_counter = 1;
  rt::TextView line;      // the item as the channel holds it, until the next read
  UploadColumns columns;  // cut from the line, so valid as long as it is
  for (;;) {
    rt::statement();
    if (rt::file_at_end(kUploadLogChannel)) break;
    rt::statement();
    line = rt::file_read_item_view(kUploadLogChannel);
    rt::statement();
    columns = parse_upload_line(line, line_counter);
    rt::statement();
    write_bulletin_row(kBulletinChannel, config, columns);
    rt::statement();
    show_progress(line_counter);
    rt::statement();
    line_counter = line_counter + 1;
  }

  rt::statement();
  rt::file_close({kUploadLogChannel});
  rt::statement();
  rt::PrintSink& bulletin = rt::file_sink(kBulletinChannel);
  rt::print_text(bulletin, "{C0");
  rt::print_end_line(bulletin);
  rt::statement();
  rt::file_close({kBulletinChannel});
  rt::statement();
  rt::program_end();
}

// The settings as a run reads them, then every item of the log cut as a run cuts
// it; each one that cannot be cut is listed on standard output. Nothing is written.
int check_upload_log(rt::TextView) {
  rt::statement();
  read_settings();
  rt::statement();
  float line_counter = 1;
  int16_t faults = 0;
  rt::TextView line;  // the item as the channel holds it, until the next read
  for (;;) {
    rt::statement();
    if (rt::file_at_end(kUploadLogChannel)) break;
    rt::statement();
    line = rt::file_read_item_view(kUploadLogChannel);
    rt::statement();
    const rt::Text fault = uncut_line_text(line, line_counter);
    if (!fault.empty()) {
      rt::script_print(fault);
      rt::script_end_line();
      faults = 1;
    }
    rt::statement();
    line_counter = line_counter + 1;
  }
  rt::statement();
  rt::file_close({kUploadLogChannel});
  return faults == 0 ? kCheckClean : kCheckFaults;
}

}  // namespace postmakr
