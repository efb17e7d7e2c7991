// File: writer.cpp
// POSTMAKR's run: writes the "Who uploaded what" bulletin from the upload log, with
// the settings of POSTMAKR.CFG, and shows a line counter while it works.
#include "postmakr/bulletin.h"
#include "postmakr/config.h"
#include "postmakr/postmakr.h"
#include "runtime/frame.h"
#include "runtime/print.h"
#include "runtime/textfile.h"

namespace postmakr {

// No line labels, no break checks: each statement mark only records where the
// program stands, for the report's address.
const rt::ModuleRecord kPostmakrModule{"POSTMAKR", false, false};

// Opening, configuration, heading, one row per upload-log item, closing.
void postmakr_main() {
  // The log comes first: a missing log stops the run before the configuration
  // is looked at.
  rt::statement();
  rt::file_open("UPLOADLG.DEF", 1, -1, rt::OpenMode::Input);
  rt::statement();
  rt::file_open("POSTMAKR.CFG", 2, -1, rt::OpenMode::Input);
  rt::statement();
  BulletinConfig config = read_bulletin_config(2);
  rt::statement();
  rt::file_close({2});
  rt::statement();
  refuse_configuration_as_bulletin(config.bulletin_name);
  rt::statement();
  rt::file_open(config.bulletin_name, 3, -1, rt::OpenMode::Output);
  rt::statement();
  write_bulletin_heading(3, config);

  rt::statement();
  float line_counter = 1;
  rt::TextView line;      // the item as the channel holds it, until the next read
  UploadColumns columns;  // one set of columns for every line: its storage is used again
  for (;;) {
    rt::statement();
    if (rt::file_at_end(1)) break;
    rt::statement();
    line = rt::file_read_item_view(1);
    rt::statement();
    parse_upload_line(line, columns);
    rt::statement();
    write_bulletin_row(3, config, columns);
    rt::statement();
    show_progress(line_counter);
    rt::statement();
    line_counter = line_counter + 1;
  }

  rt::statement();
  rt::file_close({1});
  rt::statement();
  rt::PrintSink& bulletin = rt::file_sink(3);
  rt::print_text(bulletin, "{C0");
  rt::print_end_line(bulletin);
  rt::statement();
  rt::file_close({3});
  rt::statement();
  rt::program_end();
}

}  // namespace postmakr
