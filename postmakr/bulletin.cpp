// File: bulletin.cpp
// The bulletin writer's steps: the heading, the cut of each upload-log item into
// file, uploader, date and time, the row with its tab stops, the progress line.
#include "postmakr/bulletin.h"

#include "postmakr/postmakr.h"
#include "runtime/errors.h"
#include "runtime/notes.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"

namespace postmakr {

namespace {

// The uploader is looked for in this many characters after a line's first blank.
constexpr int kUploaderWindow = 31;

// The rule above and below the column heading.
const rt::Text kRule(76, '~');

// An empty text and the line end: an empty line of the bulletin.
void write_empty_line(int channel) {
  rt::PrintSink& bulletin = rt::file_sink(channel);
  rt::print_text(bulletin, "");
  rt::print_end_line(bulletin);
}

// One attribute string and a rule of "~".
void write_rule(int channel, const BulletinConfig& config) {
  rt::PrintSink& bulletin = rt::file_sink(channel);
  rt::print_text(bulletin, config.attribute_2);
  rt::print_text(bulletin, kRule);
  rt::print_end_line(bulletin);
}

}  // namespace

UploadColumns parse_upload_line(rt::TextView line, float line_number) {
  // Positions are whole numbers well inside a single-precision real, so p - 1,
  // p + 1 and q - 1 are exact as plain integers. Where a count would be -1 (no
  // blank, no double blank), text_left's "Illegal function call" is raised
  // after the diagnostic that says which line and why. (A position is never
  // negative; testing for one too tells the cuts below that their counts and
  // starts are in range.)
  const rt::TextBlanks blanks(line);  // found once for all the cuts below
  UploadColumns columns;
  int p = blanks.find_blank(line);
  if (p <= 0) [[unlikely]]
    refuse_uncut_line(line, line_number);
  // No blank stands before the first one, so the path's trims take nothing.
  columns.file = rt::text_left_view(line, p - 1);
  rt::TextView window = rt::text_trim_left_view(rt::text_mid_view(line, p + 1, kUploaderWindow));
  int q = blanks.find_double_blank(window);
  if (q <= 0) [[unlikely]]
    refuse_uncut_line(line, line_number);
  // The window starts with a byte that is not a blank, and the byte before its
  // first double blank is none either (else the pair would start there): the
  // uploader's trims take nothing.
  columns.uploader = rt::text_left_view(window, q - 1);
  columns.date = rt::text_left_view(rt::text_trim_left_view(rt::text_right_view(line, 21)), 10);
  columns.time = rt::text_right_view(line, 8);
  return columns;
}

rt::Text uncut_line_text(rt::TextView line, float line_number) {
  const int p = rt::text_find(line, " ");
  const char* why = nullptr;
  const char* fix = nullptr;
  if (p == 0) {
    why = line.empty() ? "an empty line: there is no path to cut"
                       : "no blank in it (a single word, or the part of a line before a comma): "
                         "there is no path to cut";
    fix = "delete the line";
  } else {
    const rt::TextView after = rt::text_mid_view(line, p + 1, rt::kMaxTextLength);
    const rt::TextView rest = rt::text_trim_left_view(after);
    if (rt::text_find(rt::text_trim_left_view(rt::text_mid_view(line, p + 1, kUploaderWindow)),
                      "  ") > 0) {
      return "";
    }
    if (rt::text_find(rest, "  ") > 0) {
      why =
          "an uploader of more than 28 characters: its two blanks fall outside the 31 "
          "characters after the first blank";
      fix = "shorten the name to 28 characters";
    } else if (after.size() - rest.size() >= 2) {
      why =
          "an upload found before any caller record (the path, six blanks, the time): after "
          "the blanks only the time is left, which has no two blanks";
      fix =
          "put the uploader and the date in (C:\\RBBS\\UPLOADS\\X.ZIP  SYSOP  ?\?-?\?-?\?\?\?  "
          "09:41 PM), and keep CALLERS whole, so that it starts with a caller record";
    } else {
      why =
          "the line ends before two blanks follow the uploader, as the part of a line before a "
          "comma in the uploader does (SMITH, JOHN)";
      fix = "take the comma out (JOHN SMITH)";
    }
  }
  std::string text(kUploadLogName);
  if (line_number > 0)
    text += ":" + std::string(rt::text_trim_view(rt::format_number(line_number)));
  return text + ": cannot cut \"" + std::string(line) + "\": " + why + "; fix: " + fix;
}

void refuse_uncut_line(rt::TextView line, float line_number) {
  rt::note_diagnostic(rt::note_glyphs(uncut_line_text(line, line_number)));
  rt::run_error(rt::kIllegalFunctionCall);
}

void write_bulletin_heading(int channel, const BulletinConfig& config) {
  rt::print_line(rt::file_sink(channel), config.attribute_4, config.board_name,
                 " Welcomes you to the Who uploaded what Bulletin!");

  write_empty_line(channel);

  // The count rule of the configuration: 2.5 writes two lines. The reader keeps
  // the count at 10 or below; the bound guards a record made by other means.
  for (float i = 1; i <= config.header_count && i <= kConfigListSize; i = i + 1) {
    rt::print_line(rt::file_sink(channel), config.header_lines[static_cast<size_t>(i)]);
  }

  write_empty_line(channel);
  write_rule(channel, config);

  rt::print_line(rt::file_sink(channel), config.attribute_3, "     Uploaded file", rt::Tab{38},
                 "Uploader", rt::Tab{55}, "DATE", rt::Tab{72}, "TIME");

  write_empty_line(channel);
  write_rule(channel, config);
}

void write_bulletin_row(int channel, const BulletinConfig& config, const UploadColumns& columns) {
  rt::print_line(rt::file_sink(channel), config.attribute_1, columns.file, rt::Tab{33},
                 config.attribute_2, columns.uploader, rt::Tab{55}, config.attribute_3,
                 columns.date, rt::Tab{69}, config.attribute_4, columns.time);
}

void show_progress(float line_counter) {
  rt::screen_clear();
  rt::screen_locate(12, 20);
  rt::print_line(rt::screen_sink(), "WRITING LINE # ", line_counter);
}

void refuse_configuration_as_bulletin(rt::TextView bulletin_name) {
  // An empty name, and a name with ":" as its fifth character (a device, or a
  // name that cannot be normalised), are left to file_open, which judges them
  // first. Any other name is normalised there exactly as here, so a fault of the
  // name is raised the same either way.
  if (bulletin_name.empty()) return;
  if (bulletin_name.size() >= 5 && bulletin_name[4] == ':') return;
  if (rt::same_full_name(rt::normalise_dos_name(bulletin_name),
                         rt::normalise_dos_name(kConfigName))) {
    rt::run_error(rt::kFileAlreadyOpen);
  }
}

}  // namespace postmakr
