#!/usr/bin/env bash
# The board's nightly job: GLEANLOG adds the uploads in the caller log to the
# upload log UPLOADLG.DEF, then POSTMAKR writes the "Who uploaded what" bulletin.
# Both transcripts go to a log file; the job stops at the first program that
# fails and exits with that program's status, so cron (or whatever starts it)
# can tell the sysop.
#
# Usage: nightly.sh [BOARD_DIR]      (default: the current directory)
#
# Settings, from the environment:
#   UPLOAD_DIR  the upload directory written in front of each file name, with
#               its closing backslash (default C:\RBBS\UPLOADS\)
#   LOG_FILE    the log the transcripts are appended to (default NIGHTLY.LOG in
#               the board's directory)
#   BBS_BIN     the directory that holds gleanlog and postmakr (default: the
#               ones on PATH, else the build/bin of this source tree)
#
# GLEANLOG reads CALLERS from its first record on every run, so after a good
# run the caller log is moved to archive/CALLERS.<date-time>: the next night
# sees only new records and no upload is added twice. Run the job while the
# board is down (its nightly event), so that no caller is writing to CALLERS.
#
# Example crontab line (03:30 every night; mail comes only on failure):
#   30 3 * * *  /usr/share/doc/board-tools/examples/nightly.sh /srv/bbs >/dev/null
set -u

board=${1:-.}
upload_dir=${UPLOAD_DIR:-'C:\RBBS\UPLOADS\'}
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${BBS_BIN:-}" ]; then
  gleanlog=$BBS_BIN/gleanlog
  postmakr=$BBS_BIN/postmakr
elif command -v gleanlog >/dev/null && command -v postmakr >/dev/null; then
  gleanlog=$(command -v gleanlog)
  postmakr=$(command -v postmakr)
else
  gleanlog=$here/../build/bin/gleanlog
  postmakr=$here/../build/bin/postmakr
fi

cd "$board" || exit 1
log=${LOG_FILE:-$PWD/NIGHTLY.LOG}

note() { echo "[$(date "+%Y-%m-%d %H:%M:%S")] nightly: $*" >> "$log"; }
fail() {
  note "$1 failed with exit status $2"
  echo "nightly.sh: $1 failed with exit status $2 (see $log)" >&2
  exit "$2"
}

# The file of the board's directory that the programs see under a DOS name:
# the entry of that exact name, else one that differs only in letter case.
host_name() {
  if [ -e "$1" ]; then echo "$1"; else LC_ALL=C ls -1A | grep -i -x -F -- "$1" | head -n 1; fi
}

# A copy of the upload log, so that a GLEANLOG that fails half-way (a full
# disk, a shutdown) leaves the log as it was and the job can simply be run again.
uploads=$(host_name UPLOADLG.DEF)
backup=
if [ -n "$uploads" ]; then
  backup=$(mktemp .UPLOADLG.XXXXXX) && cp -p -- "$uploads" "$backup" || exit 1
fi
put_back() {
  if [ -n "$backup" ]; then
    cat -- "$backup" > "$uploads" && rm -f -- "$backup"
  else
    made=$(host_name UPLOADLG.DEF)
    [ -z "$made" ] || rm -f -- "$made"
  fi
}

# The two answers, one a line; standard output is not a terminal, so the
# screen is written to the log as text.
note "gleanlog (upload directory $upload_dir)"
printf '%s\r\n%s\r\n' UPLOADLG.DEF "$upload_dir" | "$gleanlog" >> "$log" 2>&1
status=$?
# 70 ("Permission denied") is a GLEANLOG refused at its open because another
# one holds the log or the caller log: it wrote nothing, and the other one's
# lines must stay.
if [ "$status" -ne 0 ]; then
  [ "$status" -eq 70 ] || put_back
  fail gleanlog "$status"
fi
[ -z "$backup" ] || rm -f -- "$backup"

callers=$(host_name CALLERS)
if [ -n "$callers" ] && [ -s "$callers" ]; then
  mkdir -p archive
  kept=archive/CALLERS.$(date '+%Y%m%d-%H%M%S')
  n=1
  while [ -e "$kept" ]; do kept=${kept%-[0-9]}-$n; n=$((n + 1)); done
  mv -- "$callers" "$kept" || fail "moving $callers to $kept" 1
  # The move reaches the disk before anything else happens: the caller log and
  # both directories it left and entered, as the programs sync what they write.
  sync -- "$kept" archive . || fail "syncing $kept" 1
  note "$callers moved to $kept"
fi

# POSTMAKR shows one screen per row it writes; the log gets the last row's
# counter and any report that followed it.
note postmakr
screen=$(mktemp) || exit 1
"$postmakr" < /dev/null > "$screen" 2>&1
status=$?
grep -v '^ *$' "$screen" | tail -n 2 >> "$log"
rm -f "$screen"
[ "$status" -eq 0 ] || fail postmakr "$status"
note "done"
