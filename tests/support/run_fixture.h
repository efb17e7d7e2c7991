// File: run_fixture.h
// A run on fakes (the memory display, a scripted keyboard and DOS files in
// memory), made current for its lifetime; and a fixture with a fresh one per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/errors.h"
#include "runtime/run.h"

namespace testing_support {

// A run on fakes, current while it lives: for a test that needs a fresh one per
// case, or one outside a fixture.
struct FakeRun {
  FakeRun() : run(display, keyboard, files), scope(run) {}

  platform::MemoryDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::MemoryFiles files;
  rt::Run run;
  rt::RunScope scope;
};

class RunFixture : public ::testing::Test, protected FakeRun {
 protected:
  // Screen row (1..25) as code-page bytes without trailing blanks.
  std::string row(int n) const;
  // Runs a main procedure in the frame, as a program would; returns the exit status.
  int run_main(const rt::ModuleRecord& module, void (*main_procedure)());
};

// The code of the RunError that fn raises, or -1 when it raises none.
template <typename Fn>
int error_of(Fn&& fn) {
  try {
    fn();
  } catch (const rt::RunError& e) {
    return e.code;
  }
  return -1;
}

}  // namespace testing_support
