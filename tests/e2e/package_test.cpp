// File: package_test.cpp
// The Debian package that CPack builds from this tree: its control fields, the
// files it installs, and programs that run from a scratch root it unpacks into.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;

const std::string kSource = BBS_SOURCE_DIR;
const std::string kBuild = fs::path(BBS_BIN_DIR).parent_path().string();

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

TEST_F(PackageTest, control_fields_name_the_package_its_release_and_its_needs) {
  EXPECT_EQ(fs::path(deb_).filename().string().rfind("board-tools_1.0.0_", 0), 0u) << deb_;
  const struct {
    const char* field;
    const char* pattern;
  } kFields[] = {
      {"Package", "board-tools\n"},
      {"Version", "1.0.0\n"},
      {"Section", "utils\n"},
      {"Maintainer", "[^<>\n]+ <[^@<>\\s]+@[^@<>\\s]+\\.[a-z]+>\n"},
      // Computed from the binaries: every library with the version it needs.
      {"Depends", "(.*, )?libc6 \\(>= [0-9.]+\\)(, .*)?\n"},
      {"Depends", "(.*, )?libstdc\\+\\+6 \\(>= [0-9.]+\\)(, .*)?\n"},
      // A long description below the summary line.
      {"Description", "[^\n]+\n( [^\n]+\n){4,}"},
  };
  for (const auto& f : kFields) {
    auto [status, value] = run("dpkg-deb -f '" + deb_ + "' " + f.field);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_match(value, std::regex(f.pattern))) << f.field << ": " << value;
  }
}

// The package as Debian's checker sees it. Its information tags are listed
// here with the reason each is accepted; any other tag fails the test, so a
// hardening flag that goes missing shows up.
TEST_F(PackageTest, lintian_finds_nothing_but_the_accepted_information_tags) {
  if (auto why = testing_support::missing_tool("lintian")) {
    if (testing_support::in_ci()) FAIL() << *why;
    GTEST_SKIP() << *why;
  }
  const std::set<std::string> kAccepted = {
      // CPack strips with plain strip, which leaves the compiler's version
      // string in .comment: a few dozen bytes, read by nothing.
      "binary-has-unneeded-section",
  };
  auto [status, output] =
      run("lintian --info --display-info --fail-on error,warning '" + deb_ + "'");
  EXPECT_EQ(status, 0) << output;
  std::istringstream lines(output);
  std::regex tag_line("([A-Z]): board-tools[^:]*: (\\S+).*");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, tag_line)) continue;
    EXPECT_TRUE(m[1] == "I" && kAccepted.count(m[2])) << line;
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

// The bytes of a gzip file, unpacked; "<missing>" when it cannot be.
std::string gunzipped(const fs::path& path) {
  testing_support::CommandResult result =
      testing_support::run_command("gzip -dc '" + path.string() + "'");
  return result.status == 0 ? result.output : "<missing>";
}

TEST_F(PackageTest, manual_pages_documents_and_the_example_board_come_along) {
  for (const char* page : {"gleanlog.1", "postmakr.1", "sifter.1", "board-nightly.1"}) {
    EXPECT_EQ(gunzipped(fs::path(root()) / "usr/share/man/man1" / (std::string(page) + ".gz")),
              read_file(fs::path(kSource) / "man" / page))
        << page;
  }
  fs::path docs = fs::path(root()) / "usr/share/doc/board-tools";
  EXPECT_EQ(read_file(docs / "README.md"), read_file(fs::path(kSource) / "README.md"));
  EXPECT_EQ(gunzipped(docs / "changelog.gz"), read_file(fs::path(kSource) / "packaging/changelog"));
  // The copyright file holds LICENSE's text, one blank indented a line.
  std::string licence = read_file(fs::path(kSource) / "LICENSE");
  licence = licence.substr(licence.find("Permission is hereby granted"));
  std::string copyright = read_file(docs / "copyright");
  size_t body = copyright.find("License: Expat\n");
  ASSERT_NE(body, std::string::npos) << copyright;
  std::string unindented;
  std::istringstream lines(copyright.substr(body + 15));
  for (std::string line; std::getline(lines, line);)
    unindented += (line == " ." ? "" : line.substr(1)) + "\n";
  EXPECT_EQ(unindented, licence);
  EXPECT_TRUE(copyright.find("\nCopyright: 2026 the board tools authors\n") != std::string::npos);
  for (const char* name :
       {"CALLERS", "POSTMAKR.CFG", "gleanlog.answers", "BULLET7.expected", "make_callers.py"}) {
    EXPECT_EQ(read_file(docs / "examples" / name), read_file(fs::path(kSource) / "examples" / name))
        << name;
  }
}

// The installed nightly job on a copy of the installed example board, under
// cron's PATH (the package's /usr/bin is not the machine's here, so the
// programs are found beside the command): the bulletin the example promises.
TEST_F(PackageTest, the_installed_nightly_job_makes_the_example_bulletin_under_crons_path) {
  TempDir board;
  fs::path examples = fs::path(root()) / "usr/share/doc/board-tools/examples";
  for (const char* name : {"CALLERS", "POSTMAKR.CFG"})
    fs::copy_file(examples / name, fs::path(board.path()) / name);
  auto [status, output] = run("cd / && env -i PATH=/usr/bin:/bin '" + root() +
                              "/usr/bin/board-nightly' '" + board.path() + "'");
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
  EXPECT_EQ(board.read("BULLET7"), read_file(examples / "BULLET7.expected"));
}

// The nightly job's systemd units as systemd reads them, with the command at
// its place in the unpacked package (systemd finds it in /usr/bin).
TEST_F(PackageTest, systemd_accepts_the_nightly_jobs_units) {
  if (auto why = testing_support::missing_tool("systemd-analyze")) {
    if (testing_support::in_ci()) FAIL() << *why;
    GTEST_SKIP() << *why;
  }
  TempDir units;
  for (const char* unit : {"board-nightly@.service", "board-nightly@.timer"}) {
    std::string text = read_file(fs::path(root()) / "usr/lib/systemd/system" / unit);
    text = std::regex_replace(text, std::regex("\nExecStart=board-nightly "),
                              "\nExecStart=" + root() + "/usr/bin/board-nightly ");
    units.write(unit, text);
  }
  auto [status, output] =
      run("systemd-analyze verify --man=no '" + units.path() + "/board-nightly@.service' '" +
          units.path() + "/board-nightly@.timer'");
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
}

// The logrotate snippet is a conffile (an upgrade keeps the sysop's changes)
// and rotates a board's NIGHTLY.LOG, once named there: the last month's log
// stays as it is, the older ones are compressed.
TEST_F(PackageTest, the_logrotate_snippet_is_a_conffile_and_rotates_the_nightly_log) {
  EXPECT_EQ(run("dpkg-deb -I '" + deb_ + "' conffiles").second, "/etc/logrotate.d/board-nightly\n");
  if (auto why = testing_support::missing_tool("logrotate")) {
    if (testing_support::in_ci()) FAIL() << *why;
    GTEST_SKIP() << *why;
  }
  TempDir scratch;
  fs::path board = fs::path(scratch.path()) / "bbs";
  fs::create_directories(board);
  std::string snippet = read_file(fs::path(root()) / "etc/logrotate.d/board-nightly");
  ASSERT_NE(snippet.find("/srv/bbs/NIGHTLY.LOG {"), std::string::npos) << snippet;
  scratch.write("logrotate.conf",
                std::regex_replace(snippet, std::regex("/srv/bbs"), board.string()));
  std::string rotate = "logrotate --force --state '" + scratch.path() + "/state' '" +
                       scratch.path() + "/logrotate.conf'";
  for (const char* night : {"night 1\r\n", "night 2\r\n"}) {
    scratch.write("bbs/NIGHTLY.LOG", night);
    auto [status, output] = run(rotate);
    ASSERT_EQ(status, 0) << output;
  }
  EXPECT_FALSE(fs::exists(board / "NIGHTLY.LOG")) << "the job makes a new one";
  EXPECT_EQ(read_file(board / "NIGHTLY.LOG.1"), "night 2\r\n");
  EXPECT_EQ(gunzipped(board / "NIGHTLY.LOG.2.gz"), "night 1\r\n");
}

// A packager builds with the flags of their distribution (dpkg-buildflags).
// CPPFLAGS, CFLAGS (there is no C here: they stand in for an unset CXXFLAGS)
// and LDFLAGS reach the compiler and the linker; where they set a hardening
// point themselves, the build's own flag for it steps aside.
TEST(PackagerFlags, reach_the_compiler_and_the_linker_and_take_the_place_of_ours) {
  TempDir build;
  auto [status, output] = run(
      "env -u CXXFLAGS CPPFLAGS='-D_FORTIFY_SOURCE=3 -DPACKAGER_CPP' "
      "CFLAGS='-O2 -fstack-protector-all' LDFLAGS='-Wl,-z,now -Wl,--as-needed' cmake -S '" +
      kSource + "' -B '" + build.path() + "' -G Ninja -DCMAKE_BUILD_TYPE=Release -DBBS_TESTS=OFF");
  ASSERT_EQ(status, 0) << output;
  std::smatch m;
  std::string commands = read_file(fs::path(build.path()) / "compile_commands.json");
  ASSERT_TRUE(
      std::regex_search(commands, m, std::regex("\"command\": \"([^\"]*gleanlog/main.cpp)\"")))
      << commands;
  std::string compile = m[1];
  for (const char* flag : {" -D_FORTIFY_SOURCE=3 ", " -DPACKAGER_CPP ", " -fstack-protector-all "})
    EXPECT_NE(compile.find(flag), std::string::npos) << flag << " in " << compile;
  for (const char* flag : {"_FORTIFY_SOURCE=2", "-fstack-protector-strong"})
    EXPECT_EQ(compile.find(flag), std::string::npos) << flag << " in " << compile;

  std::string ninja = read_file(fs::path(build.path()) / "build.ninja");
  ASSERT_TRUE(std::regex_search(
      ninja, m, std::regex("\nbuild bin/gleanlog:[^\n]*\n(  [^\n]*\n)*?  LINK_FLAGS = ([^\n]*)")))
      << "no link line for gleanlog";
  std::string link = m[2];
  EXPECT_NE(link.find("-Wl,--as-needed"), std::string::npos) << link;
  EXPECT_NE(link.find("-z,relro"), std::string::npos)
      << "ours, which the packager left out: " << link;
  size_t now = link.find("-z,now");
  EXPECT_TRUE(now != std::string::npos && link.find("-z,now", now + 1) == std::string::npos)
      << link;
}

}  // namespace
