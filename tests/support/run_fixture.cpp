// File: run_fixture.cpp
#include "tests/support/run_fixture.h"

namespace testing_support {

std::string RunFixture::row(int n) const {
  std::string bytes = display.row_bytes(n);
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return bytes;
}

int RunFixture::run_main(const rt::ModuleRecord& module, void (*main_procedure)()) {
  return rt::run_program(run, module, main_procedure);
}

}  // namespace testing_support
