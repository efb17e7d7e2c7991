// File: finder.cpp
// SIFTER's menu, its listing of the upload log a page at a time, and the farewell.
#include "sifter/finder.h"

#include <chrono>
#include <thread>

#include "runtime/input.h"
#include "runtime/print.h"
#include "runtime/run.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"

namespace sifter {

const rt::ModuleRecord kSifterModule{"SIFTER  ", true, true};

namespace {

// The labelled blocks, as the error reports name them.
constexpr int kMenuLabel = 1;
constexpr int kListingLabel = 500;
constexpr int kFarewellLabel = 1000;

constexpr const char* kLogName = "UPLOADLG.DEF";
constexpr int kLogChannel = 1;
constexpr float kPageLength = 23;
constexpr float kFarewellPasses = 20000;
// On a terminal each farewell pass also waits this long, so that the whole
// pause lasts about a second; nobody watches a transcript, so there it does not.
constexpr std::chrono::microseconds kFarewellPassTime{50};

// Whether the answer is one of the two spellings of a menu choice.
bool is_choice(rt::TextView answer, rt::TextView upper, rt::TextView lower) {
  return rt::text_compare(answer, upper) == 0 || rt::text_compare(answer, lower) == 0;
}

}  // namespace

// The main procedure: the menu, again and again, until the farewell ends the
// program. The search and the listing return here and the menu starts afresh.
void finder_menu() {
  rt::Text menu_answer;
  for (;;) {
    rt::line_label(kMenuLabel);
    rt::statement();
    rt::screen_clear();
    rt::statement();
    rt::screen_locate(12, 20);
    rt::statement();
    menu_answer = rt::prompt_input("Enter L)ist, S)earch, Q)uit. (L,S,Q) ");
    rt::statement();
    if (is_choice(menu_answer, "S", "s")) {
      search_upload_log();
      continue;
    }
    rt::statement();
    if (is_choice(menu_answer, "Q", "q")) finder_goodbye();
    rt::statement();
    if (is_choice(menu_answer, "L", "l")) list_upload_log();
  }
}

// Shows the log 23 items a page, each page closed by a prompt, then the
// end-of-file prompt. What is typed at the prompts is never looked at.
void list_upload_log() {
  rt::PrintSink& screen = rt::screen_sink();
  rt::TextView line;  // the item as the channel holds it, until the next read
  rt::Text pause_answer;
  float line_count = 0;
  rt::line_label(kListingLabel);
  rt::statement();
  rt::file_open(kLogName, kLogChannel, -1, rt::OpenMode::Input);
  rt::statement();
  line_count = 0;
  rt::statement();
  rt::screen_clear();
  for (;;) {
    rt::statement();
    if (rt::file_at_end(kLogChannel)) break;
    rt::statement();
    line = rt::file_read_item_view(kLogChannel);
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
  rt::file_close({kLogChannel});
  rt::statement();
  rt::screen_locate(24, 20);
  rt::statement();
  pause_answer = rt::prompt_input("End of file, please press Enter To Continue!");
  rt::statement();
  rt::screen_clear();
}

// "Goodbye!" in the middle of the screen for a short pause in which a break
// still ends the program, then an empty screen and the orderly end.
void finder_goodbye() {
  rt::Run& run = rt::current_run();
  float pause_counter = 0;
  rt::line_label(kFarewellLabel);
  rt::statement();
  rt::screen_clear();
  rt::statement();
  rt::screen_locate(12, 35);
  rt::statement();
  rt::print_text(rt::screen_sink(), "Goodbye!");
  rt::print_end_line(rt::screen_sink());
  rt::statement();
  const bool watched = run.frame.output_is_console;
  // The terminal view is brought up to date on its own only while output
  // flows; the pause writes nothing, so show the farewell now.
  if (watched) run.display.present();
  const auto pause_start = std::chrono::steady_clock::now();
  for (pause_counter = 1; pause_counter <= kFarewellPasses; pause_counter = pause_counter + 1) {
    rt::break_check();
    // Each pass waits for its own slot from the start, so that the sleeps'
    // overshoot does not add up over 20000 passes.
    if (watched) {
      std::this_thread::sleep_until(pause_start +
                                    kFarewellPassTime * static_cast<int>(pause_counter));
    }
  }
  rt::statement();
  rt::screen_clear();
  rt::statement();
  rt::program_end();
}

}  // namespace sifter
