// File: texts.cpp
#include "tests/support/texts.h"

namespace testing_support {

namespace {

constexpr size_t kRecordLength = 64;

}  // namespace

std::string record(const std::string& text) {
  std::string bytes = text;
  // Cuts as well as pads: a text of 70 bytes loses its last 6, an empty one becomes 64 blanks.
  bytes.resize(kRecordLength, ' ');
  return bytes;
}

std::string records(const std::vector<std::string>& texts) {
  std::string bytes;
  // Nothing separates the records, so record n, counted from 0, starts at byte 64 * n.
  for (const std::string& text : texts) bytes += record(text);
  return bytes;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string log_line(const std::string& path, const std::string& uploader) {
  return path + "  " + uploader + "  ?\?-?\?-????  9:41 PM";
}

std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace testing_support
