// File: warnings.cpp
// GLEANLOG's warnings for lines that POSTMAKR or SIFTER will not handle: what,
// where (the record of CALLERS), and the fix the README gives.
#include "gleanlog/warnings.h"

#include <string>

#include "runtime/notes.h"

namespace gleanlog {

namespace {

// POSTMAKR finds an uploader only where its two blanks lie in the 31 characters
// after the path's blank; SIFTER finds a name only in the path's last 12.
constexpr size_t kLongestUploader = 28;
// 8 + 1 + 3 characters, as in UPLOADLG.DEF; a name of exactly 12 passes, 13 is warned of.
constexpr size_t kLongestName = 12;

// The number counts from 1, as the scan does: record 3 starts at byte 128 of CALLERS.
std::string record_place(int32_t record_number) {
  return "CALLERS record " + std::to_string(record_number);
}

// Builds a string of its own, so the message does not depend on the scan's storage behind the
// view.
std::string quoted(rt::TextView text) {
  return "\"" + rt::note_glyphs(text) + "\"";
}

// The constant first argument names the kind of warning; the record number goes only into the
// message, so that it does not make a new kind.
[[gnu::noinline]] void warn_before_caller(int32_t record_number) {
  rt::warn_once("before caller",
                record_place(record_number) +
                    ": an upload before any caller record: its line has no uploader and no "
                    "date, and POSTMAKR cannot cut it; fix: put the uploader and the date in the "
                    "line (README: Lines that POSTMAKR cannot cut), and keep CALLERS whole, so "
                    "that it starts with a caller record");
}

[[gnu::noinline]] void warn_long_uploader(rt::TextView uploader, int32_t record_number) {
  rt::warn_once("long uploader",
                record_place(record_number) + ": the uploader " + quoted(uploader) +
                    " is longer than 28 characters: POSTMAKR cannot cut its line; fix: shorten "
                    "the name to 28 characters in the upload log");
}

// Relies on the caller having found one of the two faults: a name that is not too long is taken to
// hold small letters. When both hold, only the length is reported.
[[gnu::noinline]] void warn_unfindable_name(rt::TextView name, int32_t record_number) {
  const bool too_long = name.size() > kLongestName;
  rt::warn_once("unfindable name",
                record_place(record_number) + ": the file name " + quoted(name) +
                    (too_long ? " is longer than 12 characters" : " is in small letters") +
                    ": SIFTER will not find its line; fix: " +
                    (too_long ? "shorten the name in the upload log to 8.3"
                              : "write the name in capitals in the upload log"));
}

// The directory stays the same for the whole run, so the record number only tells where the
// affected lines begin.
[[gnu::noinline]] void warn_no_backslash(rt::TextView directory, int32_t record_number) {
  rt::warn_once("no backslash",
                "the upload directory " + quoted(directory) +
                    " has no closing backslash: SIFTER will not find the files logged after it "
                    "(the first: " +
                    record_place(record_number) +
                    "); fix: type the backslash at the question, and mend the lines logged with "
                    "an editor");
}

}  // namespace

// The path must begin with directory. The tests are independent, so one entry may give several
// warnings.
void warn_of_unreadable_line(const UploadEntry& entry, rt::TextView directory, bool small_letters,
                             int32_t record_number) {
  // With a 16-character directory and a 21-character path, the name is the last 5 characters.
  // Mending swaps byte for byte, so it does not shift this cut.
  const rt::TextView name = rt::TextView(entry.path).substr(directory.size());
  // The date is tested, not the uploader: a caller record that starts with its marker leaves the
  // uploader empty but still sets the date.
  if (entry.date.empty()) [[unlikely]]
    warn_before_caller(record_number);
  if (entry.uploader.size() > kLongestUploader) [[unlikely]]
    warn_long_uploader(entry.uploader, record_number);
  if (name.size() > kLongestName || small_letters) [[unlikely]]
    warn_unfindable_name(name, record_number);
  // The empty test must come first, as back() needs a character; an empty directory gets no
  // warning.
  if (!directory.empty() && directory.back() != '\\') [[unlikely]]
    warn_no_backslash(directory, record_number);
}

}  // namespace gleanlog
