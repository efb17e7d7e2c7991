// File: file_diagnostic_test.cpp
// The diagnostic of a run's report over files in memory: the file that failed
// as the files tell it, the message alone without one, nothing more when the
// program kept its own diagnostic, and nothing for a run without a report.
#include "runtime/file_diagnostic.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/notes.h"
#include "runtime/textfile.h"
#include "tests/support/run_fixture.h"

namespace {

using testing_support::RunFixture;

const rt::ModuleRecord kPostmakr{"POSTMAKR", false, false};
const rt::ModuleRecord kSifter{"SIFTER  ", true, true};

using Diagnostic = RunFixture;

TEST_F(Diagnostic, names_the_file_the_operation_and_the_reason) {
  files.files["C:\\UPLOADLG.DEF"] = "x\r\n";
  files.fail_nth(platform::FileCall::read, 1, platform::DosError::device_error);
  EXPECT_EQ(run_main(kSifter,
                     [] {
                       rt::file_open("uploadlg.def", 1, -1, rt::OpenMode::Input);
                       rt::file_read_item(1);
                     }),
            rt::kDeviceIOError);
  EXPECT_EQ(rt::report_diagnostic(run), "C:\\UPLOADLG.DEF (C:\\UPLOADLG.DEF): read: failed");
}

TEST_F(Diagnostic, a_report_without_a_file_failure_gives_the_message) {
  files.files["C:\\A.TXT"] = "";
  EXPECT_EQ(run_main(kPostmakr,
                     [] {
                       rt::file_open("A.TXT", 1, -1, rt::OpenMode::Output);
                       rt::file_open("A.TXT", 2, -1, rt::OpenMode::Output);
                     }),
            rt::kFileAlreadyOpen);
  EXPECT_EQ(rt::report_diagnostic(run), "File already open");
}

// A program's own diagnostic (POSTMAKR's log line it cannot cut) stands for
// its report; a file failure after it (the bulletin's last write on a full
// disk) still gets its line.
TEST_F(Diagnostic, a_programs_own_diagnostic_stands_for_a_report_without_a_file) {
  EXPECT_EQ(run_main(kPostmakr,
                     [] {
                       rt::warn_once("kind", "a warning is no diagnostic");
                       rt::note_diagnostic("UPLOADLG.DEF:3: cannot cut");
                       rt::run_error(rt::kIllegalFunctionCall);
                     }),
            rt::kIllegalFunctionCall);
  EXPECT_EQ(rt::report_diagnostic(run), "");
  files.fail_nth(platform::FileCall::write, 1, platform::DosError::disk_full);
  EXPECT_EQ(run_main(kPostmakr,
                     [] {
                       rt::file_open("BULLET7", 1, -1, rt::OpenMode::Output);
                       rt::file_sink(1).write("row", 3);
                       rt::run_error(rt::kIllegalFunctionCall);
                     }),
            rt::kDiskFull);
  EXPECT_EQ(rt::report_diagnostic(run), "C:\\BULLET7 (C:\\BULLET7): write: disk full");
}

TEST_F(Diagnostic, a_report_without_a_file_and_only_warnings_gives_the_message) {
  EXPECT_EQ(run_main(kPostmakr,
                     [] {
                       rt::warn_once("kind", "a warning is no diagnostic");
                       rt::run_error(rt::kOverflow);
                     }),
            rt::kOverflow);
  EXPECT_EQ(rt::report_diagnostic(run), "Overflow");
}

TEST_F(Diagnostic, a_run_without_a_report_has_none) {
  EXPECT_EQ(run_main(kPostmakr, [] {}), 0);
  EXPECT_EQ(rt::report_diagnostic(run), "");
}

}  // namespace
