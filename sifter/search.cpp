// File: search.cpp
// SIFTER's search: asks for a file name, shows every log line on which that file
// was logged with its line number, and offers another search.
#include "sifter/search.h"

#include <cstdint>

#include "runtime/arguments.h"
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
constexpr int kSearchLabel = 100;
// The file name stands in the last this many characters of a line's path.
constexpr int kNameWindow = 12;

// An empty line on the screen.
void print_empty_line(rt::PrintSink& screen) {
  rt::print_text(screen, "");
  rt::print_end_line(screen);
}

}  // namespace

// The path is the text before the first double blank; the name is what follows
// the last backslash in the path's last 12 characters, or all 12 without one.
// Example: upload_line_name("C:\UP\CHESS.ZIP  JOHN DOE") is "CHESS.ZIP".
rt::Text upload_line_name(rt::TextView line) {
  const int d = rt::text_find(line, "  ");
  const rt::TextView path = d > 0 ? rt::text_left_view(line, d - 1) : rt::TextView();
  rt::TextView window = rt::text_right_view(path, kNameWindow);
  const size_t backslash = window.rfind('\\');
  if (backslash != rt::TextView::npos) window.remove_prefix(backslash + 1);
  return rt::Text(window);
}

namespace {

// What a search does with a line logged under its name: the line's number and the line.
using HitShower = void (*)(float line_number, rt::TextView line);

// Reads the log on channel 1 to its end and hands every line whose name is term
// to show_hit, with its number (1 for the first, counting every item read);
// whether there was one. The cheap pre-test (the term somewhere in the line)
// comes first, so that only the rare candidates have their name cut out.
bool find_upload_lines(rt::TextView term, HitShower show_hit) {
  const rt::TextPattern term_pattern(term);  // made ready once for every line
  rt::TextView line;  // the item as the channel holds it, until the next read
  float line_number = 0;
  bool found = false;
  rt::statement();
  line_number = 1;
  for (;;) {
    rt::statement();
    if (rt::file_at_end(kUploadLogChannel)) break;
    rt::statement();
    line = rt::file_read_item_view(kUploadLogChannel);
    rt::statement();
    if (rt::text_find(line, term_pattern) > 0 &&
        rt::text_compare(upload_line_name(line), term) == 0) {
      show_hit(line_number, line);
      found = true;
    }
    rt::statement();
    line_number = line_number + 1;
  }
  return found;
}

// A hit on the screen: its number after "... on line  #", the line, two empty lines.
void show_hit_on_screen(float line_number, rt::TextView line) {
  rt::PrintSink& screen = rt::screen_sink();
  rt::print_text(screen, "Found file listed in UPLOADLG.DEF on line  #");
  rt::print_number(screen, line_number);
  rt::print_end_line(screen);
  rt::statement();
  rt::print_text(screen, line);
  rt::print_end_line(screen);
  rt::statement();
  print_empty_line(screen);
  print_empty_line(screen);
  rt::statement();
}

// A hit on standard output: the number as the screen shows it, without its
// blanks, a colon and the line.
void print_hit(float line_number, rt::TextView line) {
  rt::script_print(rt::text_trim_view(rt::format_number(line_number)));
  rt::script_print(":");
  rt::script_print(line);
  rt::script_end_line();
}

}  // namespace

// One search after another over the whole log, until the answer to "another
// search" is N or n.
void search_upload_log() {
  rt::PrintSink& screen = rt::screen_sink();
  rt::Text term;
  rt::Text again_answer;
  int16_t found = 0;
  for (;;) {
    rt::line_label(kSearchLabel);
    rt::statement();
    rt::file_open(kUploadLogName, kUploadLogChannel, kDefaultRecordLength, rt::OpenMode::Input);
    rt::warn_of_lf_line_ends(kUploadLogName);
    rt::statement();
    rt::screen_clear();
    rt::statement();
    found = 0;
    rt::statement();
    rt::screen_locate(12, 20);
    rt::statement();
    term = rt::prompt_input("Enter filename you wish to search for");
    rt::statement();
    term = rt::text_upper(term);
    rt::statement();
    print_empty_line(screen);
    print_empty_line(screen);
    if (find_upload_lines(term, show_hit_on_screen)) found = 1;
    rt::statement();
    rt::file_close({kUploadLogChannel});
    rt::statement();
    if (found == 0) {
      rt::print_text(screen, "Sorry File was not able to be located");
      rt::print_end_line(screen);
      print_empty_line(screen);
      print_empty_line(screen);
    }
    rt::statement();
    again_answer = rt::prompt_input("Do you wish to try another search Y/n");
    rt::statement();
    print_empty_line(screen);
    rt::statement();
    if (rt::text_compare(again_answer, "N") == 0 || rt::text_compare(again_answer, "n") == 0)
      return;
  }
}

int find_upload(rt::TextView name) {
  rt::line_label(kSearchLabel);
  rt::statement();
  rt::file_open(kUploadLogName, kUploadLogChannel, kDefaultRecordLength, rt::OpenMode::Input);
  rt::warn_of_lf_line_ends(kUploadLogName);
  rt::statement();
  const rt::Text term = rt::text_upper(name);
  const bool found = find_upload_lines(term, print_hit);
  rt::statement();
  rt::file_close({kUploadLogChannel});
  return found ? kFindFound : kFindNotFound;
}

}  // namespace sifter
