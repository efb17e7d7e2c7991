// File: item_reader.h
// The item reader's byte rules, on their own: the test that holds the reader's
// fast path to them reads a file both ways.
#pragma once

#include "runtime/channel.h"
#include "runtime/text.h"

namespace rt {

// The next item of an open, readable channel by the byte rules alone, never
// taken where it lies in the buffer: what file_read_item_view gives, the slow
// way. The view is valid until the channel is next read.
TextView read_item_by_byte_rules(ChannelEntry& e);

}  // namespace rt
