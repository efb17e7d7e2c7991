// File: textfile_fixture.h
// The fixture of the text-file tests: a run on fakes, with helpers that put a
// file in memory, write to a channel, read every item of a file, and tell
// whether a channel is open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/textfile.h"
#include "tests/support/run_fixture.h"

namespace testing_support {

class TextFileTest : public RunFixture {
 protected:
  std::string& file(const std::string& name) { return files.files["C:\\" + name]; }
  bool exists(const std::string& name) const { return files.files.count("C:\\" + name) > 0; }

  // The three ways to read an item: a new text each, one text kept for every
  // item (its earlier content must not show through), and the view of the item
  // where the channel holds it.
  enum class Reader { new_text, one_text, view };
  static constexpr Reader kReaders[] = {Reader::new_text, Reader::one_text, Reader::view};

  // Every item of content, read as the programs read the upload log.
  std::vector<std::string> items_of(const std::string& content, int record_length = -1,
                                    Reader reader = Reader::new_text) {
    file("T.TXT") = content;
    rt::file_open("T.TXT", 1, record_length, rt::OpenMode::Input);
    std::vector<std::string> items;
    std::string kept = "text left from before, longer than most items";
    while (!rt::file_at_end(1)) {
      switch (reader) {
        case Reader::new_text:
          items.push_back(rt::file_read_item(1));
          break;
        case Reader::one_text:
          rt::file_read_item(1, kept);
          items.push_back(kept);
          break;
        case Reader::view:
          items.emplace_back(rt::file_read_item_view(1));
          break;
      }
    }
    rt::file_close({1});
    return items;
  }

  static void put(int channel, const std::string& text) {
    rt::file_sink(channel).write(text.data(), text.size());
  }

  // Whether the channel is open: an unknown channel is "Bad file name or number".
  static bool is_open(int channel) {
    return error_of([&] { rt::file_length(channel); }) != rt::kBadFileNameOrNumber;
  }
};

}  // namespace testing_support
