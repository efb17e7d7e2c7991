// File: main.cpp
// SIFTER: pages through the upload log and finds a file in it.
#include "runtime/arguments.h"
#include "sifter/search.h"
#include "sifter/sifter.h"

namespace {

// The text repeats facts that the code keeps elsewhere, so a change there needs one here too: the
// page of 23 items in the listing, the wording of the prompts, the log's name and the statuses
// find_upload returns. The remark on commas follows from reading by items: the reader ends an item
// at a comma as well as at a line end, and the search counts items. With a first line "A,B", A is
// number 1 and B is number 2, so the log's second line is reported as 3. Adjacent literals join
// into one string, so each row needs its own \n.
const char kHelp[] =
    "Usage: sifter\n"
    "       sifter [-C DIR]\n"
    "       sifter [-C DIR] --find NAME\n"
    "       sifter --help | --version\n"
    "\n"
    "SIFTER pages through the upload log UPLOADLG.DEF and finds a file in it. Its\n"
    "menu \"Enter L)ist, S)earch, Q)uit. (L,S,Q) ? \" takes one letter, small or\n"
    "capital; any other answer shows the menu again.\n"
    "  L  lists the log 23 lines a page (\"Press ENTER to Continue\") up to\n"
    "     \"End of file, please press Enter To Continue!\"\n"
    "  S  asks \"Enter filename you wish to search for\" and shows every line whose\n"
    "     file name (after the last backslash, before the two blanks) is that name\n"
    "     in capitals, with its line number, or \"Sorry File was not able to be\n"
    "     located\"; then \"Do you wish to try another search Y/n\": only N goes back\n"
    "     to the menu\n"
    "  Q  shows \"Goodbye!\" and ends\n"
    "A line holding a comma is read as two lines (it shows as two rows, and the\n"
    "line numbers after it are one higher).\n"
    "\n"
    "Files (drive C: is the directory the program is started in)\n"
    "  UPLOADLG.DEF  read (never written); missing: \"File not found\"\n"
    "  LPT1.PRN      the printer's spool file, appended to while printer echo is on\n"
    "Names match files in any letter case; \"..\" cannot leave drive C:, and other\n"
    "drives are unavailable.\n"
    "\n"
    "Keys at a prompt\n"
    "  Left, Right, Home, End, Ctrl+Left, Ctrl+Right  move    Ins  insert on/off\n"
    "  Backspace, Del  delete    Esc  clear the line    Ctrl+End  delete to the end\n"
    "  Tab  blanks to the next stop of 8    Ctrl+T  function-key line    Enter  done\n"
    "  An answer holding a comma (outside double quotes) gets \"Redo from start\".\n"
    "Keys at any time\n"
    "  Ctrl+C  break: \"*Break*\" and the program ends\n"
    "  Alt+P   pause; any key goes on\n"
    "  Alt+E   printer echo on or off: the screen's text also goes to LPT1.PRN\n"
    "\n"
    "Automation\n"
    "  Standard input not a terminal: keys are read from it, an answer a line (LF,\n"
    "  CR or CR LF is Enter); if it ends while a key is awaited, the program ends as\n"
    "  on Ctrl+C. Standard output not a terminal: the screen is written to it as\n"
    "  text, each row once (as it scrolls off, at a screen clear, at the end).\n"
    "  Reports go to standard output too, without the \"Hit any key\" wait.\n"
    "  Example:  printf '%s\\n' S chess.zip n Q | sifter > found.txt\n"
    "\n"
    "Options\n"
    "  -C DIR     run in DIR, which becomes drive C: (the board's directory)\n"
    "  --find NAME\n"
    "             the search without the menu: each line whose file name is NAME\n"
    "             in capitals, as \"number:line\" (12:C:\\UP\\CHESS.ZIP  ...), one a\n"
    "             line on standard output, numbered as the search numbers them;\n"
    "             a report goes to standard error. Exit status 0 when found, 1 when\n"
    "             not, the report's number (53 when UPLOADLG.DEF is missing)\n"
    "  --help     this text\n"
    "  --version  the version, the copyright and the licence\n"
    "\n"
    "Exit status\n"
    "  0    Q was answered\n"
    "  N    a run-time error was reported; N is its number, e.g. 53 \"File not\n"
    "       found\", 62 \"Input past end of file\" (blanks after the last line end)\n"
    "  1    the program could not start (a terminal smaller than 80 by 24, ...)\n"
    "  2    a wrong command line (named on standard error), a -C DIR that is not\n"
    "       a directory, or standard output that cannot be written\n"
    "  130  a break: Ctrl+C, SIGINT, SIGTERM or SIGHUP, or the end of piped keys\n";

// --find runs the search without the menu.
const rt::ProgramOption kOptions[] = {{"find", "NAME", sifter::find_upload}};

}  // namespace

// Two ways lead through the program. The menu loops without a return of its own: Q reaches
// finder_goodbye, which ends the run through program_end, so no status comes back from
// finder_menu. The search behind --find does return, with kFindFound or kFindNotFound, after it
// has closed the log.
int main(int argc, char** argv) {
  // The four values are matched by position, so their order must stay as it is. finder_menu is
  // handed over uncalled, as find_upload is in its row of kOptions, and neither runs before
  // program_main has been entered. A new option needs a row in kOptions, with a handler that takes
  // the option's text and returns an int as find_upload does, and its own lines in kHelp, since
  // the two are written separately.
  return rt::program_main(argc, argv,
                          {sifter::kSifterModule, sifter::finder_menu, kHelp, kOptions});
}
