// File: devices_test.cpp
// The named devices: the screen and the console, the printers and the printer
// echo, a serial port, the keyboard, and a disk name that is a character device.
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

// Opens channels on names that stand for devices instead of disk files and checks what arrives at
// the other end: rows of the screen, the byte strings kept per device in files.devices, or items
// read from keys typed beforehand. The tests go through the runtime's open, sink, item and close
// calls and then compare the fixture's state. How a device treats its open mode is probed with
// file_at_end, which raises kBadFileMode on a channel that acts as Output.
TEST_F(TextFileTest, screen_device_writes_at_the_screen_width) {
  rt::file_open("SCRN:", 1, -1, OpenMode::Random);
  rt::PrintSink& sink = rt::file_sink(1);
  EXPECT_EQ(sink.width(), 80);
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileMode) << "Random acts as Output";
  sink.write("HI\x1A!", 4);
  EXPECT_EQ(sink.column(), 4);
  sink.line_end();
  EXPECT_EQ(sink.column(), 1);
  sink.write("NEXT", 4);
  rt::file_close({1});
  EXPECT_EQ(row(1), "HI!");
  EXPECT_EQ(row(2), "NEXT");
}

TEST_F(TextFileTest, console_device_is_a_255_column_screen) {
  rt::file_open("cons:", 1, -1, OpenMode::Output);
  rt::PrintSink& sink = rt::file_sink(1);
  EXPECT_EQ(sink.width(), 255);
  sink.write("ONE", 3);
  sink.line_end();
  sink.write("TWO", 3);
  EXPECT_EQ(sink.column(), 4);
  EXPECT_EQ(row(1), "ONE");
  EXPECT_EQ(row(2), "TWO");
}

TEST_F(TextFileTest, printer_devices_and_the_printer_echo) {
  rt::file_open("LPT2: bin ", 1, -1, OpenMode::Output);
  rt::file_open("LPT1:", 2, -1, OpenMode::Random);
  put(1, std::string("page\x1A", 5));
  rt::file_sink(1).line_end();
  EXPECT_EQ(files.devices["LPT2"], "page\r\n") << "unbuffered, without Ctrl-Z";
  put(2, "two");
  // The echo goes to the same LPT1 as channel 2 and must land after "two", so the channel's text
  // has to be out already. Closing every channel does not stop the echo, hence the final "!".
  rt::printer_write("echo", 4);
  rt::file_close({});
  rt::printer_write("!", 1);
  EXPECT_EQ(files.devices["LPT1"], "twoecho!");
}

TEST_F(TextFileTest, refused_printer_writes) {
  rt::file_open("LPT1:", 1, -1, OpenMode::Output);
  files.fail_nth(FileCall::write, 1, DosError::out_of_paper);
  EXPECT_EQ(error_of([] { put(1, "x"); }), rt::kOutOfPaper);
  EXPECT_FALSE(is_open(1));
  rt::file_open("LPT1:", 1, -1, OpenMode::Output);
  // No error, but one byte less than asked is taken, here 0 of 1. On a disk file the same short
  // write counts as a full disk.
  files.fail_nth(FileCall::write, 1, DosError::none, 1);
  EXPECT_EQ(error_of([] { put(1, "x"); }), rt::kDeviceIOError) << "a short write on a device";
  files.fail_nth(FileCall::write, 1, DosError::device_fault);
  EXPECT_EQ(error_of([] { rt::printer_write("x", 1); }), rt::kDeviceFault);
  // Channel 1 is free again only because the short write closed it. Were it still open, this open
  // would raise kFileAlreadyOpen.
  files.fail_nth(FileCall::open_device, 1, DosError::device_timeout);
  EXPECT_EQ(error_of([] { rt::file_open("LPT3:", 1, -1, OpenMode::Output); }), rt::kDeviceTimeout);
}

TEST_F(TextFileTest, serial_port_lines_end_with_cr_alone) {
  rt::file_open("COM1:9600,N,8,1", 1, -1, OpenMode::Append);
  put(1, "AT");
  rt::file_sink(1).line_end();
  EXPECT_EQ(files.devices["COM1"], "AT\r");
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileMode) << "Append acts as Output";
}

TEST_F(TextFileTest, keyboard_device_reads_keys_and_ends_items_at_cr) {
  keyboard.type("abc\rdef,x\r");
  rt::file_open("KYBD:", 1, -1, OpenMode::Input);
  EXPECT_EQ(rt::file_read_item(1), "abc");
  EXPECT_EQ(rt::file_read_item(1), "def");
  EXPECT_EQ(rt::file_read_item(1), "x");
  // error_of gives -1 when nothing was raised, so asking a keyboard for its length is allowed.
  EXPECT_EQ(error_of([] { rt::file_length(1); }), -1);
}

TEST_F(TextFileTest, a_file_that_is_a_character_device) {
  files.char_devices.insert("C:\\CON");
  file("CON") = "";
  rt::file_open("con", 1, -1, OpenMode::Append);
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileMode) << "Append becomes Output";
  files.fail_nth(FileCall::truncate, 1, DosError::device_error);  // a truncation would fail
  rt::file_close({1});
  rt::file_open("con", 1, -1, OpenMode::Output);
  // The octal escape stops after three digits; written as \x1A, it would swallow the b as another
  // hex digit.
  put(1, "a\032b");
  EXPECT_EQ(files.devices["C:\\CON"], "ab") << "unbuffered, without Ctrl-Z, never truncated";
  rt::file_close({1});
  EXPECT_EQ(files.devices["C:\\CON"], "ab");
}

}  // namespace
