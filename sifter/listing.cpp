// File: listing.cpp
// SIFTER's listing: the upload log shown a page of 23 items at a time.
#include "sifter/listing.h"

#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/line_ends.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"
#include "sifter/sifter.h"

namespace sifter {

namespace {

// The labelled block, as the error reports name it.
constexpr int kListingLabel = 500;
constexpr float kPageLength = 23;

}  // namespace

// Shows the log 23 items a page, each page closed by a prompt, then the
// end-of-file prompt. What is typed at the prompts is never looked at.
void list_upload_log() {
  rt::PrintSink& screen = rt::screen_sink();
  rt::TextView line;  // the item as the channel holds it, until the next read
  rt::Text pause_answer;
  float line_count = 0;
  rt::line_label(kListingLabel);
  rt::statement();
  rt::file_open(kUploadLogName, kUploadLogChannel, kDefaultRecordLength, rt::OpenMode::Input);
  rt::warn_of_lf_line_ends(kUploadLogName);
  rt::statement();
  line_count = 0;
  rt::statement();
  rt::screen_clear();
  for (;;) {
    rt::statement();
    if (rt::file_at_end(kUploadLogChannel)) break;
    rt::statement();
    line = rt::file_read_item_view(kUploadLogChannel);
    rt::statement();
    rt::print_text(screen, line);
    rt::print_end_line(screen);
    rt::statement();
    line_count = line_count + 1;
    rt::statement();
    if (line_count == kPageLength) {
      rt::screen_locate(24, 20);
      rt::statement();
      pause_answer = rt::prompt_input("Press ENTER to Continue");
      rt::statement();
      line_count = 0;
      rt::statement();
      rt::screen_clear();
    }
  }
  rt::statement();
  rt::file_close({kUploadLogChannel});
  rt::statement();
  rt::screen_locate(24, 20);
  rt::statement();
  pause_answer = rt::prompt_input("End of file, please press Enter To Continue!");
  rt::statement();
  rt::screen_clear();
}

}  // namespace sifter
