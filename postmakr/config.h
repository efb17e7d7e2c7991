// File: config.h
// POSTMAKR.CFG: the board's name, the attribute strings, the header lines and
// the bulletin's file name.
#pragma once

#include <array>

#include "runtime/text.h"

namespace postmakr {

struct BulletinConfig {
  rt::Text board_name;                         // starts the bulletin's first line
  std::array<rt::Text, 11> attribute_lines;    // elements 1 to 10; 0 unused
  rt::Text attribute_1, attribute_2, attribute_3, attribute_4;
  std::array<rt::Text, 11> header_lines;       // elements 1 to 10; 0 unused
  float header_count = 0;                      // header lines written: 1 up to this
  rt::Text bulletin_name;                      // the file written
};

// Reads the configuration from an Input channel.
BulletinConfig read_bulletin_config(int channel);

}  // namespace postmakr
