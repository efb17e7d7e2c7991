// File: channel_table.cpp
// The channel table of a run: its entries in the order they were opened, and
// the printer the printer echo opened.
#include <memory>

#include "runtime/channel.h"

namespace rt {

ChannelEntry no_entry_kept;

ChannelTable::ChannelTable() {
  found.fill(&no_entry_kept);
}

ChannelTable::~ChannelTable() {
  if (printer_files != nullptr && printer >= 0) printer_files->close(printer);
}

ChannelEntry& open_entry_by_search(int channel) {
  ChannelEntry* entry = find_entry(channel);
  if (entry == nullptr) run_error(kBadFileNameOrNumber);
  channel_table().found[size_t(channel)] = entry;
  return *entry;
}

std::unique_ptr<ChannelEntry> take_entry(ChannelEntry& entry) {
  auto& entries = channel_table().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->get() == &entry) {
      channel_table().found[size_t(entry.number)] = &no_entry_kept;
      std::unique_ptr<ChannelEntry> owned = std::move(*it);
      entries.erase(it);
      return owned;
    }
  }
  return nullptr;
}

}  // namespace rt
