// File: main.cpp
// POSTMAKR: writes the "Who uploaded what" bulletin from the upload log.
#include "postmakr/postmakr.h"
#include "runtime/arguments.h"

namespace {

// Joins POSTMAKR to the runtime: the help text, the table of its own options and the program's
// entry function are handed to rt::program_main in one call, and its result becomes the exit
// status. The code here keeps no changing state and does no bulletin work. The help repeats
// figures that other files set, so a change there needs one here: 10 is kConfigListSize, 33, 55
// and 69 are the tab stops of write_bulletin_row. The limit of 28 follows from kUploaderWindow:
// the path's second blank, 28 characters and the closing two blanks fill 1 + 28 + 2 = 31; with 29,
// the last blank falls outside and parse_upload_line refuses the line.
const char kHelp[] =
    "Usage: postmakr\n"
    "       postmakr [-C DIR]\n"
    "       postmakr [-C DIR] --check\n"
    "       postmakr --help | --version\n"
    "\n"
    "POSTMAKR turns the upload log UPLOADLG.DEF into the \"Who uploaded what\"\n"
    "bulletin, as POSTMAKR.CFG says. It asks nothing; while it writes it shows\n"
    "\"WRITING LINE # <n>\". The bulletin holds: the board's name and \" Welcomes you\n"
    "to the Who uploaded what Bulletin!\", the header lines, a column heading between\n"
    "rules of 76 \"~\", one row per line of the log (file at column 1, uploader at\n"
    "33, date at 55, time at 69; the attribute strings stand in front of them and\n"
    "take columns too), and last \"{C0\". Lines end with CR LF.\n"
    "\n"
    "POSTMAKR.CFG, one item a line (a comma also ends an item; blanks around an\n"
    "item are dropped; an item in double quotes keeps its commas and blanks):\n"
    "  board name\n"
    "  attribute count, then that many attribute strings: the 1st is written in\n"
    "    front of each file, the 2nd of each uploader and both rules, the 3rd of\n"
    "    each date and the column heading, the 4th of each time and the board name\n"
    "  header count, then that many header lines\n"
    "  bulletin file name\n"
    "A count above 10 is refused (\"Illegal function call\") and a bulletin name that\n"
    "names UPLOADLG.DEF or POSTMAKR.CFG is refused (\"File already open\"), both\n"
    "before anything is written.\n"
    "\n"
    "Files (drive C: is the directory the program is started in)\n"
    "  UPLOADLG.DEF  read, first: a missing log stops POSTMAKR (\"File not found\")\n"
    "  POSTMAKR.CFG  read\n"
    "  <bulletin>    replaced on every run\n"
    "Names match files in any letter case; a file created gets an upper-case name;\n"
    "\"..\" cannot leave drive C:, and other drives are unavailable.\n"
    "\n"
    "Lines of the log that POSTMAKR cannot cut (\"Illegal function call\"; the rows\n"
    "before stay in the bulletin, \"{C0\" is missing): a line without a blank, an\n"
    "uploader longer than 28 characters, an upload logged before any caller (path,\n"
    "six blanks, time), a comma in the uploader. Edit such lines, then run again.\n"
    "The line POSTMAKR stops on is named on standard error, with why and the fix:\n"
    "  postmakr: UPLOADLG.DEF:17: cannot cut \"<line>\": <why>; fix: <fix>\n"
    "Lines are numbered as the rows are: a comma starts a new one.\n"
    "\n"
    "Keys: none are read. Ctrl+C (SIGINT, SIGTERM, SIGHUP) stops POSTMAKR at once;\n"
    "the bulletin is then incomplete.\n"
    "\n"
    "Automation\n"
    "  Standard output not a terminal: the screen is written to it as text at\n"
    "  each screen clear and at the end, so each row gives a \"WRITING LINE #\" line.\n"
    "  Reports go to standard output too, without the \"Hit any key\" wait.\n"
    "  Example:  postmakr < /dev/null >> job.log\n"
    "\n"
    "Options\n"
    "  -C DIR     run in DIR, which becomes drive C: (the board's directory)\n"
    "  --check    read POSTMAKR.CFG and UPLOADLG.DEF as a run does, write nothing,\n"
    "             and list on standard output every line a run cannot cut, in the\n"
    "             form above without \"postmakr: \"; a report goes to standard error.\n"
    "             Exit status 0 when there is none, 1 when there are, the report's\n"
    "             number after a report\n"
    "  --help     this text\n"
    "  --version  the version, the copyright and the licence\n"
    "\n"
    "Exit status\n"
    "  0    the bulletin was written\n"
    "  N    a run-time error was reported; N is its number, e.g. 53 \"File not\n"
    "       found\", 5 \"Illegal function call\", 62 \"Input past end of file\" (a\n"
    "       POSTMAKR.CFG shorter than its counts say)\n"
    "  1    the program could not start (a terminal smaller than 80 by 24, ...)\n"
    "  2    a wrong command line (named on standard error), a -C DIR that is not\n"
    "       a directory, or standard output that cannot be written\n";

// --check lists the lines a run cannot cut, and writes nothing.
const rt::ProgramOption kOptions[] = {{"check", nullptr, postmakr::check_upload_log}};

}  // namespace

// The command line goes on untouched, so the reading of arguments, and the choice between a run
// and --check, lie outside this function. A run and a check are separate functions, postmakr_main
// and check_upload_log; both are passed as pointers and neither is called from here.
int main(int argc, char** argv) {
  // The braces fill the parameter by position, so the order must stay module, entry function,
  // help, options. The object they build lasts until program_main returns, while kHelp and
  // kOptions have static storage and outlive the call. The returned number is passed on unchanged
  // because scripts rely on the statuses that the help lists, such as 53 for a missing log;
  // returning a fixed value here would hide every failure from them.
  return rt::program_main(argc, argv,
                          {postmakr::kPostmakrModule, postmakr::postmakr_main, kHelp, kOptions});
}
