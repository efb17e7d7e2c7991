// File: config.h
// POSTMAKR.CFG: the board's name, the attribute strings, the header lines and
// the bulletin's file name.
#pragma once

#include <array>

#include "runtime/text.h"

namespace postmakr {

// Each list holds elements 1 to 10; a count above this is refused when read.
constexpr int kConfigListSize = 10;
using ConfigLines = std::array<rt::Text, kConfigListSize + 1>;  // element 0 unused

// The settings, as read.
struct BulletinConfig {
  rt::Text board_name;          // starts the bulletin's first line
  ConfigLines attribute_lines;  // elements 1 to 10 as read
  rt::Text attribute_1;         // before each file name
  rt::Text attribute_2;         // before both rules and each uploader
  rt::Text attribute_3;         // before the column heading and each date
  rt::Text attribute_4;         // before the board's name and each time
  ConfigLines header_lines;     // the operator's header lines, elements 1 to 10
  float header_count = 0;       // header lines written: 1 up to this (at most 10)
  rt::Text bulletin_name;       // the file written
};

// Reads the configuration from an Input channel ("Input past end of file" when it
// is too short; "Illegal function call" for a count above 10).
BulletinConfig read_bulletin_config(int channel);

}  // namespace postmakr
