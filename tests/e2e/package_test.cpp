// File: package_test.cpp
// The Debian package that CPack builds from this tree: its control fields, the
// files it installs, and programs that run from a scratch root it unpacks into.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const std::string kSource = BBS_SOURCE_DIR;
const std::string kBuild = fs::path(BBS_BIN_DIR).parent_path().string();

std::string read_file(const fs::path& path) {
  return testing_support::read_file(path.string());
}

// Runs a shell command; its exit status and its standard output (and error).
std::pair<int, std::string> run(const std::string& command) {
  testing_support::CommandResult result = testing_support::run_command(command, true);
  return {result.status, result.output};
}

// Builds the package into a scratch directory once for all the tests below
// (CPack installs the built tree; it builds nothing) and unpacks it with dpkg -x.
class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempDir;
    auto [status, output] =
        run("cpack --config '" + kBuild + "/CPackConfig.cmake' -B '" + scratch_->path() + "/out'");
    build_output_ = output;
    for (const auto& entry : fs::directory_iterator(scratch_->path() + "/out")) {
      if (entry.path().extension() == ".deb") deb_ = entry.path().string();
    }
    if (status == 0 && !deb_.empty()) {
      unpack_status_ = run("dpkg -x '" + deb_ + "' '" + root() + "'").first;
    }
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static std::string root() { return scratch_->path() + "/root"; }

  void SetUp() override {
    ASSERT_FALSE(deb_.empty()) << build_output_;
    ASSERT_EQ(unpack_status_, 0);
  }

  static TempDir* scratch_;
  static std::string deb_;
  static std::string build_output_;
  static int unpack_status_;
};

TempDir* PackageTest::scratch_ = nullptr;
std::string PackageTest::deb_;
std::string PackageTest::build_output_;
int PackageTest::unpack_status_ = -1;

TEST_F(PackageTest, control_fields_name_the_package_and_its_release) {
  EXPECT_EQ(fs::path(deb_).filename().string().rfind("board-tools_1.0.0_", 0), 0u) << deb_;
  const struct {
    const char* field;
    const char* value;
  } kFields[] = {
      {"Package", "board-tools\n"}, {"Version", "1.0.0\n"}, {"Depends", "libc6, libstdc++6\n"}};
  for (const auto& f : kFields) {
    auto [status, value] = run("dpkg-deb -f '" + deb_ + "' " + f.field);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, f.value) << f.field;
  }
}

TEST_F(PackageTest, programs_installed_from_the_package_run) {
  for (const char* program : {"gleanlog", "postmakr", "sifter"}) {
    SCOPED_TRACE(program);
    fs::path binary = fs::path(root()) / "usr/bin" / program;
    auto [status, output] = run("'" + binary.string() + "' --version");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.substr(0, output.find('\n') + 1),
              std::string(program) + " (board tools) 1.0.0\n");
    EXPECT_EQ(run("'" + binary.string() + "' --nonsense").first, 2);
  }
}

TEST_F(PackageTest, manual_pages_readme_and_the_example_board_come_along) {
  for (const char* page : {"gleanlog.1", "postmakr.1", "sifter.1"}) {
    EXPECT_EQ(read_file(fs::path(root()) / "usr/share/man/man1" / page),
              read_file(fs::path(kSource) / "man" / page))
        << page;
  }
  fs::path docs = fs::path(root()) / "usr/share/doc/board-tools";
  EXPECT_EQ(read_file(docs / "README.md"), read_file(fs::path(kSource) / "README.md"));
  for (const char* name : {"CALLERS", "POSTMAKR.CFG", "gleanlog.answers", "BULLET7.expected",
                           "nightly.sh", "make_callers.py"}) {
    EXPECT_EQ(read_file(docs / "examples" / name), read_file(fs::path(kSource) / "examples" / name))
        << name;
  }
  EXPECT_NE(fs::status(docs / "examples/nightly.sh").permissions() & fs::perms::owner_exec,
            fs::perms::none);
}

// The installed nightly job with the installed programs, on a copy of the
// installed example board: the bulletin that the example promises.
TEST_F(PackageTest, the_installed_nightly_job_makes_the_example_bulletin) {
  TempDir board;
  fs::path examples = fs::path(root()) / "usr/share/doc/board-tools/examples";
  for (const char* name : {"CALLERS", "POSTMAKR.CFG"})
    fs::copy_file(examples / name, fs::path(board.path()) / name);
  auto [status, output] = run("BBS_BIN='" + root() + "/usr/bin' '" +
                              (examples / "nightly.sh").string() + "' '" + board.path() + "'");
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(board.read("BULLET7"), read_file(examples / "BULLET7.expected"));
}

}  // namespace
