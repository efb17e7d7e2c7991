// File: notes_test.cpp
// The end-of-run notes: one warning per kind among the diagnostics, in the order
// made, and the form they reach standard error in.
#include "runtime/notes.h"

#include <gtest/gtest.h>

#include "tests/support/run_fixture.h"

namespace {

using testing_support::RunFixture;

class NotesTest : public RunFixture {};

TEST_F(NotesTest, each_kind_warns_once_and_diagnostics_keep_their_order) {
  rt::warn_once("long name", "first long name");
  rt::note_diagnostic("C:\\X (./X): open for input: No such file or directory");
  EXPECT_FALSE(rt::warning_due("long name"));
  EXPECT_TRUE(rt::warning_due("no caller"));
  rt::warn_once("long name", "second long name");
  rt::warn_once("no caller", "no caller yet");
  EXPECT_EQ(run.notes.lines,
            (std::vector<std::string>{"warning: first long name",
                                      "C:\\X (./X): open for input: No such file or directory",
                                      "warning: no caller yet"}));
}

TEST_F(NotesTest, written_after_the_program_name_with_file_bytes_as_glyphs) {
  rt::warn_once("escape", "name \"" + rt::note_glyphs("A\x1b[2J\r,\xfe") + "\"");
  testing::internal::CaptureStderr();
  rt::write_notes(run.notes, "SIFTER  ");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sifter: warning: name \"A\u2190[2J\u266a,\u25a0\"\n");
}

}  // namespace
