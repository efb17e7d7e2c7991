// File: search.cpp (placeholder)
#include "sifter/finder.h"

namespace sifter {
void search_upload_log() {}
rt::Text upload_line_name(rt::TextView) { return {}; }
}  // namespace sifter
