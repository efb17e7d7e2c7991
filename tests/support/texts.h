// File: texts.h
// Texts the tests build and compare: records and lines as the board's files hold
// them, and screen rows without their trailing blanks.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// One 64-byte record of CALLERS: the text, cut or padded with blanks to 64.
std::string record(const std::string& text);
// A caller log of these records, in order.
std::string records(const std::vector<std::string>& texts);
// Lines as a text file holds them, each ended by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);
// An upload log line as GLEANLOG writes it: path, uploader, the unknown date, a time.
std::string log_line(const std::string& path, const std::string& uploader = "JOHN DOE");
// The text without its trailing blanks, as the tests compare screen rows.
std::string without_trailing_blanks(std::string text);

}  // namespace testing_support
