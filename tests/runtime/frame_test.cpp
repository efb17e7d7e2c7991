// File: frame_test.cpp
// The report forms, the end sequence, the exit status of each way a run ends, and
// the break checks of the statement mark.
#include "runtime/frame.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "runtime/errors.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"
#include "tests/support/run_fixture.h"
#include "tests/support/texts.h"

namespace {

using testing_support::RunFixture;

const rt::ModuleRecord kGlean{"GLEANLOG", true, true};
const rt::ModuleRecord kPost{"POSTMAKR", false, false};
const rt::ModuleRecord kSift{"SIFTER  ", true, true};

class FrameTest : public RunFixture {};

TEST_F(FrameTest, program_end_exits_zero_without_report) {
  int status = run_main(kPost, [] { rt::program_end(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(1), "");
  EXPECT_TRUE(display.finished);
}

TEST_F(FrameTest, falling_off_the_end_is_program_end) {
  EXPECT_EQ(run_main(kPost, [] {}), 0);
}

TEST_F(FrameTest, report_without_line_labels) {
  int status = run_main(kPost, [] { rt::run_error(rt::kFileNotFound); });
  EXPECT_EQ(status, rt::kFileNotFound);
  EXPECT_EQ(row(1), "");
  std::string line = row(2);
  const std::string head = "File not found in module POSTMAKR at address ";
  ASSERT_EQ(line.size(), head.size() + 9) << line;
  EXPECT_EQ(line.substr(0, head.size()), head);
  EXPECT_EQ(line[head.size() + 4], ':');
}

TEST_F(FrameTest, report_with_empty_label_table) {
  run_main(kGlean, [] {
    rt::statement();
    rt::run_error(rt::kBadFileName);
  });
  EXPECT_EQ(row(2).substr(0, 62), "Bad file name in line No line number in module GLEANLOG at add");
}

TEST_F(FrameTest, report_names_the_current_label_and_keeps_name_blanks) {
  run_main(kSift, [] {
    rt::line_label(100);
    rt::statement();
    rt::run_error(rt::kFileNotFound);
  });
  EXPECT_EQ(row(2).substr(0, 51), "File not found in line 100 of module SIFTER   at ad");
}

TEST_F(FrameTest, report_after_text_ends_that_line_first) {
  run_main(kPost, [] {
    rt::screen_put_text("abc", 3);
    rt::run_error(200);
  });
  EXPECT_EQ(row(1), "abc");
  EXPECT_EQ(row(2).substr(0, 28), "Unprintable error in module ");
}

TEST_F(FrameTest, break_writes_break_at_cursor_and_exits_130) {
  keyboard.request_after(platform::kBreakRequest, 0);
  int status = run_main(kGlean, [] {
    rt::screen_put_text("xy", 2);
    rt::statement();
    rt::screen_put_text("never", 5);
  });
  EXPECT_EQ(status, 130);
  EXPECT_EQ(row(1), "xy*Break*");
}

TEST_F(FrameTest, statement_checks_off_ignore_requests) {
  keyboard.request_after(platform::kBreakRequest, 0);
  EXPECT_EQ(run_main(kPost, [] { rt::statement(); }), 0);
}

TEST_F(FrameTest, key_prompt_only_when_both_ends_are_the_console) {
  run.frame.input_is_console = true;
  run.frame.output_is_console = true;
  keyboard.type("x");
  run_main(kPost, [] { rt::run_error(rt::kFileNotFound); });
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "Hit any key to return to system");
  EXPECT_EQ(display.cursor_row(), 5);
  EXPECT_EQ(display.cursor_col(), 1);
}

// A keyboard on which Ctrl+C is struck while the program waits (the terminal
// sends it as an interrupt, not as a key).
class InterruptOnWait : public platform::ScriptedKeyboard {
 public:
  platform::KeyWait wait_key(platform::KeyEvent& out) override {
    if (waits++ == 0) {
      post_request(platform::kBreakRequest);
      return platform::KeyWait::request;
    }
    return ScriptedKeyboard::wait_key(out);
  }
  int waits = 0;
};

TEST(FrameKeyPrompt, ctrl_c_answers_hit_any_key) {
  platform::MemoryDisplay display;
  InterruptOnWait keyboard;
  platform::MemoryFiles files;
  rt::Run run(display, keyboard, files);
  run.frame.input_is_console = true;
  run.frame.output_is_console = true;
  keyboard.type("later");
  EXPECT_EQ(rt::run_program(run, kPost, [] { rt::run_error(rt::kFileNotFound); }),
            rt::kFileNotFound);
  EXPECT_EQ(keyboard.waits, 1);  // the interrupt ended the wait; no key was needed
  EXPECT_EQ(display.cursor_row(), 5);
}

// The signal (0 for Ctrl+C) that break_by_signal's break comes by.
int g_signal = 0;

// A break struck on the first statement, by Ctrl+C or by a signal that asks for the end.
void break_by_signal() {
  rt::Run& run = rt::current_run();
  rt::statement();
  rt::screen_put_text("a", 1);
  if (g_signal != 0) run.keyboard.note_end_signal(g_signal);
  run.keyboard.post_request(platform::kBreakRequest);
  rt::statement();
}

// SIGTERM and SIGHUP end the run as a break does, "*Break*" included, but nobody is
// there to press a key: no key prompt on the console, and 128 + the signal.
TEST(FrameKeyPrompt, a_break_by_sigterm_or_sighup_ends_without_the_key_prompt) {
  const struct {
    int signal;
    int status;
    const char* row_2;
  } cases[] = {
      {0, rt::kExitBreak, "Hit any key to return to system"},
      {SIGTERM, 143, ""},
      {SIGHUP, 129, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    testing_support::FakeRun fake;
    fake.run.frame.input_is_console = true;
    fake.run.frame.output_is_console = true;
    fake.keyboard.type("k");  // typed ahead: the break discards it
    g_signal = c.signal;
    EXPECT_EQ(rt::run_program(fake.run, kGlean, break_by_signal), c.status);
    EXPECT_EQ(testing_support::without_trailing_blanks(fake.display.row_bytes(1)), "a*Break*");
    EXPECT_EQ(testing_support::without_trailing_blanks(fake.display.row_bytes(2)), c.row_2);
  }
}

// What strike_after_the_first_statement strikes.
unsigned g_request = 0;

// The first statement puts the keyboard watch on; the request comes after it, so
// the next statement meets it in its common case.
void strike_after_the_first_statement() {
  rt::statement();
  rt::screen_put_text("a", 1);
  rt::current_run().keyboard.post_request(g_request);
  rt::statement();
  rt::screen_put_text("b", 1);
}

TEST(FrameStatement, a_request_after_the_first_statement_acts_at_the_next) {
  const struct {
    const char* name;
    const rt::ModuleRecord* module;
    unsigned request;
    int status;
    std::string row_1;
    bool key_left;  // the key typed beforehand is still waiting
  } cases[] = {
      // A break discards the keys typed ahead; a pause is ended by one.
      {"break", &kGlean, platform::kBreakRequest, rt::kExitBreak, "a*Break*", false},
      {"pause, ended by a key", &kGlean, platform::kPauseRequest, rt::kExitOk, "ab", false},
      {"break, statement checks off", &kPost, platform::kBreakRequest, rt::kExitOk, "ab", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::FakeRun fake;
    fake.keyboard.type("k");
    g_request = c.request;
    EXPECT_EQ(rt::run_program(fake.run, *c.module, strike_after_the_first_statement), c.status);
    EXPECT_EQ(testing_support::without_trailing_blanks(fake.display.row_bytes(1)), c.row_1);
    EXPECT_EQ(fake.keyboard.key_waiting(), c.key_left);
  }
}

// A keyboard that learns of a break only when it is polled, as a terminal's does
// for the keys typed while the program runs.
class BreakOnPoll : public platform::ScriptedKeyboard {
 public:
  void poll() override { post_request(platform::kBreakRequest); }
};

int g_statements = 0;  // how many statements the long loop below made

TEST(FrameStatement, a_long_run_of_statements_polls_the_keyboard) {
  platform::MemoryDisplay display;
  BreakOnPoll keyboard;
  platform::MemoryFiles files;
  rt::Run run(display, keyboard, files);
  g_statements = 0;
  EXPECT_EQ(rt::run_program(run, kGlean,
                            [] {
                              while (g_statements < 100000) {
                                rt::statement();
                                ++g_statements;
                              }
                            }),
            rt::kExitBreak);
  EXPECT_LT(g_statements, 100000);
}

TEST_F(FrameTest, pause_waits_for_a_key_then_goes_on) {
  keyboard.request_after(platform::kPauseRequest, 0);
  keyboard.type("k");
  EXPECT_EQ(run_main(kGlean, [] { rt::statement(); }), 0);
  EXPECT_FALSE(keyboard.key_waiting());
}

TEST(Arithmetic, count_overflow_traps) {
  EXPECT_EQ(testing_support::error_of([] { rt::checked_add(int32_t{2147483647}, int32_t{1}); }),
            rt::kOverflow);
  EXPECT_EQ(testing_support::error_of([] { rt::checked_divide(1, 0); }), rt::kDivisionByZero);
  EXPECT_EQ(rt::checked_add(int32_t{5}, int32_t{1}), 6);
}

}  // namespace
