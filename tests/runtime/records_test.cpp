// File: records_test.cpp
// The record services of Random channels over files in memory: short records,
// a file that grows, read-ahead in and out of order, and their errors.
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/textfile.h"
#include "tests/runtime/textfile_fixture.h"

namespace {

using platform::DosError;
using platform::FileCall;
using rt::OpenMode;
using testing_support::error_of;
using testing_support::TextFileTest;

// The 130 bytes make two whole 64-byte records and a third of only 2 bytes. The view is taken
// once, before the first read, and then checked after each record_get, so the channel must load
// every record into the same buffer, at a fixed address and length.
TEST_F(TextFileTest, records_pad_a_short_last_record_and_mark_the_end) {
  file("CALLERS") = std::string(64, 'a') + std::string(64, 'b') + "cc";
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  std::string_view record = rt::record_text(1);
  ASSERT_EQ(record.size(), 64u);
  EXPECT_EQ(rt::file_length(1), 130);
  rt::record_get(1, 2);
  EXPECT_EQ(record, std::string(64, 'b')) << "the view shows the buffer's current content";
  EXPECT_FALSE(rt::file_at_end(1));
  rt::record_get(1, 3);
  // The missing 62 bytes come out as NULs, so nothing of record 2, which was in the buffer before,
  // may show through.
  EXPECT_EQ(record, "cc" + std::string(62, '\0'));
  EXPECT_TRUE(rt::file_at_end(1));
  rt::record_get(1, 1);
  EXPECT_EQ(record, std::string(64, 'a'));
  EXPECT_FALSE(rt::file_at_end(1)) << "a whole record clears the mark";
  // Record 1000 would start at byte 999 * 64 = 63936, far past the end. That is no error: the
  // record is all NULs and the end is marked.
  rt::record_get(1, 1000);
  EXPECT_EQ(record, std::string(64, '\0'));
  EXPECT_TRUE(rt::file_at_end(1));
  EXPECT_EQ(rt::record_text(1).data(), record.data());
}

// At first record 2 has only 2 of its 64 bytes. After the append the file holds 66 + 62 + 64 = 192
// bytes, three whole records, and a second read of record 2 must fetch the new bytes instead of
// reusing the short copy.
TEST_F(TextFileTest, records_follow_a_file_that_grows) {
  file("CALLERS") = std::string(64, 'a') + "bb";
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  rt::record_get(1, 2);
  EXPECT_TRUE(rt::file_at_end(1));
  // The bytes are added to the file in memory directly, so the channel gets no notice of the
  // growth.
  file("CALLERS") += std::string(62, 'b') + std::string(64, 'c');
  EXPECT_EQ(rt::file_length(1), 192) << "the length is asked afresh";
  rt::record_get(1, 2);
  EXPECT_EQ(rt::record_text(1), std::string(64, 'b'));
  rt::record_get(1, 3);
  EXPECT_EQ(rt::record_text(1), std::string(64, 'c'));
  // Record 3 ends exactly at the last byte of the file. Only a record that comes up short sets the
  // mark.
  EXPECT_FALSE(rt::file_at_end(1));
}

TEST_F(TextFileTest, many_records_read_in_order_and_out_of_order) {
  std::string content;
  // Neighbouring records hold different letters, so a read that is off by one record shows. Record
  // 1025, for example, holds 'A' + 1024 % 26, a 'K'.
  for (int i = 0; i < 5000; ++i) content += std::string(64, char('A' + i % 26));
  file("CALLERS") = content;
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  // Steps forward alternate with long jumps both ways. Record 1025 starts at byte 1024 * 64 =
  // 65536, and 5000 is the last record; going back to 3 after it must not serve bytes read ahead
  // for a later place.
  for (int n : {1, 2, 1025, 1026, 5000, 3, 4999, 2048}) {
    SCOPED_TRACE(n);
    rt::record_get(1, n);
    EXPECT_EQ(rt::record_text(1), std::string(64, char('A' + (n - 1) % 26)));
  }
  EXPECT_FALSE(rt::file_at_end(1));
  // Record 5001 would start at byte 320000, which is exactly the length of the file.
  rt::record_get(1, 5001);
  EXPECT_TRUE(rt::file_at_end(1));
}

// Records of lengths around the copy's block sizes, over bytes that differ
// from their neighbours: each record holds its own stretch of the file.
TEST_F(TextFileTest, records_of_every_length_hold_their_own_bytes) {
  std::string content(200000, '\0');
  // The pattern repeats every 251 bytes, a prime, so a copy shifted by 16, 32 or 64 bytes cannot
  // match by chance.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i % 251);
  file("DATA") = content;
  for (int length : {1, 5, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 4096}) {
    SCOPED_TRACE(length);
    rt::file_open("DATA", 1, length, OpenMode::Random);
    // The division drops a partial record at the tail, so each record compared is whole: at length
    // 4096 there are 48, and the 3392 bytes left over are not read.
    const int last = int(content.size()) / length;
    for (int n : {1, 2, 3, last / 2, last / 2 - 1, last, 2}) {
      rt::record_get(1, n);
      ASSERT_EQ(rt::record_text(1), content.substr(size_t(n - 1) * size_t(length), size_t(length)))
          << n;
    }
    rt::file_close({1});
  }
}

TEST_F(TextFileTest, record_errors) {
  file("CALLERS") = "x";
  file("IN.TXT") = "x";
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  rt::file_open("IN.TXT", 2, -1, OpenMode::Input);
  EXPECT_EQ(error_of([] { rt::record_get(1, 0); }), rt::kBadRecordNumber);
  EXPECT_EQ(error_of([] { rt::record_get(1, -5); }), rt::kBadRecordNumber);
  // Record 67108865 of 64 bytes starts at byte 2^32.
  EXPECT_EQ(error_of([] { rt::record_get(1, 67108865); }), rt::kBadRecordNumber);
  // This record starts at byte 2^32 - 64, the last start below the limit. It lies far past the end
  // of the one-byte file, which is still no error; error_of gives -1 for that.
  EXPECT_EQ(error_of([] { rt::record_get(1, 67108864); }), -1);
  // Channel 2 is open, but not as Random, which is a mode error. Channel 3 below was never opened,
  // which is a number error.
  EXPECT_EQ(error_of([] { rt::record_get(2, 1); }), rt::kBadFileMode);
  EXPECT_EQ(error_of([] { rt::record_text(2); }), rt::kBadFileMode);
  EXPECT_EQ(error_of([] { rt::record_get(3, 1); }), rt::kBadFileNameOrNumber);
  EXPECT_EQ(error_of([] { rt::record_text(3); }), rt::kBadFileNameOrNumber);
  EXPECT_EQ(rt::file_length(2), 1);
}

// A length of -1 selects 128 bytes. Reading record 1 leaves the channel at byte 128, where the
// item reads go on, and the write then lands after the line end that the second item used up.
TEST_F(TextFileTest, random_default_record_is_128_bytes_and_items_read_on_after_a_record) {
  file("R.DAT") = std::string(128, 'r') + "item one,item two\r\n";
  rt::file_open("R.DAT", 1, -1, OpenMode::Random);
  EXPECT_EQ(rt::record_text(1).size(), 128u);
  rt::record_get(1, 1);
  EXPECT_EQ(rt::file_read_item(1), "item one");
  EXPECT_EQ(rt::file_read_item(1), "item two");
  rt::file_sink(1).write("!", 1);
  rt::file_close({1});
  EXPECT_EQ(file("R.DAT"), std::string(128, 'r') + "item one,item two\r\n!");
}

TEST_F(TextFileTest, a_refused_record_read_closes_the_channel) {
  file("CALLERS") = std::string(64, 'a');
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  // The first read of the file is refused, so the channel opens normally and fails only in
  // record_get.
  files.fail_nth(FileCall::read, 1, DosError::sharing_violation);
  EXPECT_EQ(error_of([] { rt::record_get(1, 1); }), rt::kPermissionDenied);
  EXPECT_FALSE(is_open(1));
}

}  // namespace
