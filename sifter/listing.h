// File: listing.h
// SIFTER's listing of the upload log, a page at a time.
#pragma once

namespace sifter {

// Lists the upload log 23 lines a page.
void list_upload_log();

}  // namespace sifter
