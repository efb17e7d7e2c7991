// File: file_diagnostic_test.cpp
// The diagnostic line of a run's report over files in memory: the file that
// failed as the files tell it, the message alone without one, the program's own
// detail in its place, and nothing for a run without a report.
#include "runtime/file_diagnostic.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/textfile.h"
#include "tests/support/run_fixture.h"

namespace {

using testing_support::RunFixture;

const rt::ModuleRecord kPostmakr{"POSTMAKR", false, false};
const rt::ModuleRecord kSifter{"SIFTER  ", true, true};

class Diagnostic : public RunFixture {
 protected:
  void TearDown() override { rt::set_report_detail(nullptr); }
};

TEST_F(Diagnostic, names_the_file_the_operation_and_the_reason) {
  files.files["C:\\UPLOADLG.DEF"] = "x\r\n";
  files.fail_nth(platform::FileCall::read, 1, platform::DosError::device_error);
  EXPECT_EQ(run_main(kSifter,
                     [] {
                       rt::file_open("uploadlg.def", 1, -1, rt::OpenMode::Input);
                       rt::file_read_item(1);
                     }),
            rt::kDeviceIOError);
  EXPECT_EQ(rt::report_diagnostic(run),
            "sifter: C:\\UPLOADLG.DEF (C:\\UPLOADLG.DEF): read: failed");
}

TEST_F(Diagnostic, a_report_without_a_file_failure_gives_the_message) {
  files.files["C:\\A.TXT"] = "";
  EXPECT_EQ(run_main(kPostmakr,
                     [] {
                       rt::file_open("A.TXT", 1, -1, rt::OpenMode::Output);
                       rt::file_open("A.TXT", 2, -1, rt::OpenMode::Output);
                     }),
            rt::kFileAlreadyOpen);
  EXPECT_EQ(rt::report_diagnostic(run), "postmakr: File already open");
}

TEST_F(Diagnostic, a_programs_own_detail_takes_the_place_of_the_services_line) {
  rt::set_report_detail([](uint16_t code) -> std::string {
    return code == rt::kIllegalFunctionCall ? "C:\\UPLOADLG.DEF line 3: cannot cut" : "";
  });
  EXPECT_EQ(run_main(kPostmakr, [] { rt::run_error(rt::kIllegalFunctionCall); }), 5);
  EXPECT_EQ(rt::report_diagnostic(run), "postmakr: C:\\UPLOADLG.DEF line 3: cannot cut");
  EXPECT_EQ(run_main(kPostmakr, [] { rt::run_error(rt::kOverflow); }), 6);
  EXPECT_EQ(rt::report_diagnostic(run), "postmakr: Overflow") << "a detail of \"\" leaves the line";
}

TEST_F(Diagnostic, a_run_without_a_report_has_none) {
  EXPECT_EQ(run_main(kPostmakr, [] {}), 0);
  EXPECT_EQ(rt::report_diagnostic(run), "");
}

}  // namespace
