// File: main.cpp
// GLEANLOG: turns the board's caller log into lines of the upload log.
#include "gleanlog/gleanlog.h"
#include "runtime/arguments.h"

namespace {

// The two markers, the two-blank gaps and the date text are set in the scan and the line writer,
// so a change there has to be made here too. An example of the partial last record: 150 bytes of
// CALLERS hold records 1 and 2, ending at 64 and 128; record 3 would need 192, so the scan stops.
// Uploads ahead of any caller record get an empty uploader and date. In the literal, the escaped
// question marks keep two of them before a dash from forming a trigraph, and each backslash shown
// is typed twice.
const char kHelp[] =
    "Usage: gleanlog\n"
    "       gleanlog [-C DIR]\n"
    "       gleanlog --help | --version\n"
    "\n"
    "GLEANLOG reads CALLERS, the board's caller log (fixed 64-byte records), shows\n"
    "every record, and appends one line to the upload log for every upload record\n"
    "(one holding \">> uploaded <<\"), credited to the caller named by the latest\n"
    "caller record (one holding \"from\"). Each line, ended by CR LF, reads:\n"
    "  <directory><file>  <uploader>  ?\?-?\?-?\??\?  <time>\n"
    "It asks two questions first:\n"
    "  Filename is          the upload log's name, e.g. uploadlg.def (used as typed)\n"
    "  Upload directory is  put in front of each file name, in capitals: type its\n"
    "                       closing backslash, e.g. C:\\RBBS\\UPLOADS\\\n"
    "and ends with \"Number of files added to <log> is <count>\".\n"
    "\n"
    "Files (drive C: is the directory the program is started in)\n"
    "  CALLERS     read from its first record (created empty when missing); a\n"
    "              partial last record (under 64 bytes) is not read\n"
    "  <log name>  appended to (created when missing), never rewritten: a second\n"
    "              run on the same CALLERS adds the same lines again\n"
    "  LPT1.PRN    the printer's spool file, appended to while printer echo is on\n"
    "Names match files in any letter case; a file created gets an upper-case name;\n"
    "\"..\" cannot leave drive C:, and other drives are unavailable.\n"
    "\n"
    "Keys at a prompt\n"
    "  Left, Right, Home, End, Ctrl+Left, Ctrl+Right  move    Ins  insert on/off\n"
    "  Backspace, Del  delete    Esc  clear the line    Ctrl+End  delete to the end\n"
    "  Tab  blanks to the next stop of 8    Ctrl+T  function-key line    Enter  done\n"
    "  An answer holding a comma (outside double quotes) gets \"Redo from start\".\n"
    "Keys at any time\n"
    "  Ctrl+C  break: \"*Break*\" and the run ends; the lines added stay in the log\n"
    "  Alt+P   pause; any key goes on\n"
    "  Alt+E   printer echo on or off: the screen's text also goes to LPT1.PRN\n"
    "\n"
    "Automation\n"
    "  Standard input not a terminal: keys are read from it, an answer a line (LF,\n"
    "  CR or CR LF is Enter); if it ends while a key is awaited, the run ends as on\n"
    "  Ctrl+C. Standard output not a terminal: the screen is written to it as text,\n"
    "  each row once (as it scrolls off, at a screen clear, at the end). Reports go\n"
    "  to standard output too, without the \"Hit any key\" wait.\n"
    "  Example:  printf '%s\\n' UPLOADLG.DEF 'C:\\RBBS\\UPLOADS\\' | gleanlog >> job.log\n"
    "\n"
    "Options\n"
    "  -C DIR     run in DIR, which becomes drive C: (the board's directory)\n"
    "  --help     this text\n"
    "  --version  the version, the copyright and the licence\n"
    "\n"
    "Exit status\n"
    "  0    the summary was shown\n"
    "  N    a run-time error was reported; N is its number, e.g. 52 \"Bad file name\n"
    "       or number\" (an empty log name), 55 \"File already open\", 61 \"Disk full\"\n"
    "  1    the program could not start (a terminal smaller than 80 by 24, ...)\n"
    "  2    a wrong command line (named on standard error), a -C DIR that is not\n"
    "       a directory, or standard output that cannot be written\n"
    "  130  a break: Ctrl+C, SIGINT, SIGTERM or SIGHUP, or the end of piped keys\n";

}  // namespace

// Holds no logic of its own: argc and argv go on untouched, so the options listed in kHelp are not
// parsed here, and what rt::program_main returns becomes the exit status a calling script sees.
int main(int argc, char** argv) {
  // gleanlog_main is handed over by name, not called here. The braces fill the parameter by
  // position, so module, entry point, help text and the empty last member must keep this order.
  // kHelp has static storage, so it outlives the call.
  return rt::program_main(argc, argv,
                          {gleanlog::kGleanlogModule, gleanlog::gleanlog_main, kHelp, {}});
}
