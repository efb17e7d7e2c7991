// File: config.cpp
// Reads POSTMAKR.CFG item by item: the board's name, the attribute strings, the
// header lines and the bulletin's file name.
#include "postmakr/config.h"

#include <cmath>
#include <limits>

#include "runtime/errors.h"
#include "runtime/textfile.h"

namespace postmakr {

namespace {

// A count item as a single-precision real. A count that would read past the
// lists is refused at once, before anything else is read or written.
float read_count(int channel) {
  double value = rt::text_value(rt::file_read_item(channel));
  if (std::fabs(value) > std::numeric_limits<float>::max()) rt::run_error(rt::kOverflow);
  float count = static_cast<float>(value);
  if (count > kConfigListSize) rt::run_error(rt::kIllegalFunctionCall);
  return count;
}

// Reads list elements 1, 2, ... while the loop counter is not above count: a
// count below 1 reads nothing, 2.5 reads two.
void read_lines(int channel, float count, ConfigLines& lines) {
  for (float i = 1; i <= count; i = i + 1) {
    lines[static_cast<size_t>(i)] = rt::file_read_item(channel);
  }
}

}  // namespace

BulletinConfig read_bulletin_config(int channel) {
  BulletinConfig config;
  config.board_name = rt::file_read_item(channel);
  float attribute_count = read_count(channel);
  read_lines(channel, attribute_count, config.attribute_lines);
  config.attribute_1 = config.attribute_lines[1];
  config.attribute_2 = config.attribute_lines[2];
  config.attribute_3 = config.attribute_lines[3];
  config.attribute_4 = config.attribute_lines[4];
  config.header_count = read_count(channel);
  read_lines(channel, config.header_count, config.header_lines);
  config.bulletin_name = rt::file_read_item(channel);
  return config;
}

}  // namespace postmakr
