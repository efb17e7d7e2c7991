// File: sifter.cpp
// SIFTER's run: the menu, again and again, and the farewell that ends it.
#include "sifter/sifter.h"

#include <chrono>

#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/timed_pause.h"
#include "sifter/listing.h"
#include "sifter/search.h"

namespace sifter {

const rt::ModuleRecord kSifterModule{"SIFTER  ", true, true};

namespace {

// The labelled blocks, as the error reports name them.
constexpr int kMenuLabel = 1;
constexpr int kFarewellLabel = 1000;

// The farewell pause: this many passes of the break check.
constexpr int kFarewellPasses = 20000;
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

// "Goodbye!" in the middle of the screen for a short pause in which a break
// still ends the program, then an empty screen and the orderly end.
void finder_goodbye() {
  rt::line_label(kFarewellLabel);
  rt::statement();
  rt::screen_clear();
  rt::statement();
  rt::screen_locate(12, 35);
  rt::statement();
  rt::print_text(rt::screen_sink(), "Goodbye!");
  rt::print_end_line(rt::screen_sink());
  rt::statement();
  rt::pause_with_break_checks(kFarewellPasses, kFarewellPassTime);
  rt::statement();
  rt::screen_clear();
  rt::statement();
  rt::program_end();
}

}  // namespace sifter
