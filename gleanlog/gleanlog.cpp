// File: gleanlog.cpp
// GLEANLOG's run: asks for the upload log's name and the board's upload directory,
// then turns every upload recorded in the caller log into a line of the upload log.
#include "gleanlog/gleanlog.h"

#include <cstdint>

#include "gleanlog/scan.h"
#include "gleanlog/upload_log.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/text.h"
#include "runtime/textfile.h"

namespace gleanlog {

// Line labels present (reports carry "line No line number in") but empty.
const rt::ModuleRecord kGleanlogModule{"GLEANLOG", true, true};

namespace {

// The record length that gives a channel its default buffer.
constexpr int kDefaultRecordLength = -1;

// The scan's consumer: each upload becomes one line of the upload log.
void append_upload_line(const UploadEntry& entry) {
  write_upload_line(kUploadLogChannel, entry);
}

// Prints one line on the screen at the cursor.
void show_line(rt::TextView text) {
  rt::print_line(rt::screen_sink(), text);
}

}  // namespace

// The run: the caller log opened before the questions, the upload log after
// them, the scan into it, both closed, then the count.
void gleanlog_main() {
  rt::TextView record_text;  // channel 1's record buffer, once CALLERS is open
  rt::Text log_name;
  rt::Text directory;
  int32_t upload_count;

  rt::statement();
  rt::screen_clear();

  rt::statement();  // every record_get on channel 1 changes what the record text reads
  rt::file_open(kCallersName, kCallersChannel, kCallersRecordLength, rt::OpenMode::Random);
  record_text = rt::record_text(kCallersChannel);

  rt::statement();
  upload_count = 0;  // the scan's record number starts at 1 with it

  rt::statement();
  rt::screen_locate(12, 10);
  show_line("Enter file name you wish to create, e.g uploadlg.def");

  rt::statement();
  log_name = rt::prompt_input(" Filename is : ");

  rt::statement();
  rt::screen_locate(14, 1);
  show_line("ENTER THE DRIVE AND PATH OF YOUR UPLOAD DIRECTORY EG C:\\RBBS\\UPLOADS\\");

  rt::statement();
  directory = rt::prompt_input(" Upload directory is : ");

  rt::statement();  // the log name stays as typed; the directory goes into the log in capitals
  directory = rt::text_upper(directory);

  rt::statement();
  rt::file_open(log_name, kUploadLogChannel, kDefaultRecordLength, rt::OpenMode::Append);

  rt::statement();
  upload_count = scan_caller_log(record_text, directory, append_upload_line);

  rt::statement();
  rt::file_close({kCallersChannel, kUploadLogChannel});

  rt::statement();
  rt::screen_clear();

  rt::statement();  // the count as a number item: " is ", a sign blank, digits, a blank
  rt::PrintSink& screen = rt::screen_sink();
  rt::print_text(screen, "Number of files added to ");
  rt::print_text(screen, log_name);
  rt::print_text(screen, " is ");
  rt::print_number(screen, upload_count);
  rt::print_end_line(screen);

  rt::statement();
  rt::program_end();
}

}  // namespace gleanlog
