// File: textfile.cpp (placeholder)
#include "runtime/textfile.h"

#include "runtime/errors.h"

namespace rt {

struct ChannelEntry {};
ChannelTable::ChannelTable() = default;
ChannelTable::~ChannelTable() = default;

void file_open(TextView, int, int, OpenMode) { run_error(kFileNotFound); }
void file_close(std::initializer_list<int>) {}
void file_close_all() {}
Text file_read_item(int) { run_error(kInputPastEndOfFile); }
bool file_at_end(int) { return true; }
PrintSink& file_sink(int) { run_error(kBadFileNameOrNumber); }
int32_t file_length(int) { return 0; }
void record_get(int, int32_t) {}
std::string_view record_text(int) { return {}; }
Text normalise_dos_name(TextView name) { return Text(name); }
void printer_write(const char*, size_t) {}

}  // namespace rt
