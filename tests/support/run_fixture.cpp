// File: run_fixture.cpp
#include "tests/support/run_fixture.h"

#include "tests/support/texts.h"

namespace testing_support {

std::string RunFixture::row(int n) const {
  // A row of blanks alone comes back as an empty string.
  return without_trailing_blanks(display.row_bytes(n));
}

int RunFixture::run_main(const rt::ModuleRecord& module, void (*main_procedure)()) {
  // The run is the fixture's own, so its fakes show the results afterwards.
  return rt::run_program(run, module, main_procedure);
}

}  // namespace testing_support
