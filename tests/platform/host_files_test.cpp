// File: host_files_test.cpp
// The DOS files over a host directory: what every DosFiles must do (run on the
// host files and on the memory files alike), the mapping of names onto the host
// tree, host errors, the printer spool, and the text files on top of it.
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/host_paths.h"
#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/errors.h"
#include "runtime/run.h"
#include "runtime/textfile.h"
#include "tests/support/e2e.h"
#include "tests/support/run_fixture.h"

namespace {

using platform::Access;
using platform::DosError;
using platform::DosFiles;
using platform::Handle;
using testing_support::TempDir;

// A file's whole content, read in small pieces so that reads that stop short of
// the request are exercised; "<error>" when it cannot be opened.
std::string read_whole(DosFiles& files, const std::string& full_name) {
  Handle h = -1;
  if (files.open(full_name, Access::read, h) != DosError::none) return "<error>";
  std::string bytes;
  // Seven bytes is less than most contents the tests read: "hello world" would take two reads, of
  // 7 and 4 bytes, and a third that reports 0 ends the loop.
  char buffer[7];
  size_t got = 0;
  // End of file is a successful read of 0 bytes. An error ends the loop as well, so a read that
  // fails midway gives the bytes gathered so far, not "<error>".
  while (files.read(h, buffer, sizeof buffer, got) == DosError::none && got > 0)
    bytes.append(buffer, got);
  files.close(h);
  return bytes;
}

// ---------------------------------------------------------------------------
// What every DosFiles does, on both implementations

struct Implementation {
  // Becomes the last part of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P,
  // so it may hold only letters, digits and underscores.
  const char* name;
  // Makes the files with an existing file C:\HAS.TXT ("content") and an empty
  // directory C:\SUB.
  std::function<std::unique_ptr<DosFiles>(TempDir&)> make;
};

// Each TEST_P below runs once per Implementation. SetUp builds a new set of files for every run,
// so a test may change HAS.TXT or fill SUB without another test seeing it. What is checked here
// has to hold for both implementations; what concerns the host tree alone belongs in
// HostFilesTest.
class DosFilesContract : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override { files = GetParam().make(dir); }

  std::string read_all(const std::string& name) { return read_whole(*files, name); }

  // Declared before files, so that it is destroyed after them: the host files work inside this
  // directory until they go.
  TempDir dir;
  std::unique_ptr<DosFiles> files;
};

// The error tells which part of the name failed. A missing last part is not_found, while a missing
// directory, or a file used as one (HAS.TXT\X), is path_not_found. A directory opened as a file
// does exist, so it gives access_denied. Create follows the same rule for a missing directory, and
// a device name that is not known gives unknown_unit.
TEST_P(DosFilesContract, opening_reports_what_is_missing) {
  Handle h = -1;
  EXPECT_EQ(files->open("C:\\NONE.TXT", Access::read, h), DosError::not_found);
  EXPECT_EQ(files->open("C:\\NODIR\\X.TXT", Access::read, h), DosError::path_not_found);
  EXPECT_EQ(files->create("C:\\NODIR\\X.TXT", h), DosError::path_not_found);
  EXPECT_EQ(files->open("C:\\HAS.TXT\\X", Access::read, h), DosError::path_not_found);
  EXPECT_EQ(files->open("C:\\SUB", Access::read, h), DosError::access_denied);
  EXPECT_EQ(files->open("D:\\HAS.TXT", Access::read, h), DosError::invalid_drive);
  EXPECT_EQ(files->open_device("NUL9", Access::write, h), DosError::unknown_unit);
}

// Reads and writes share one position. After seek 6, reading 3 bytes gives "wor" and leaves the
// position at 9, so "LD" replaces the last two bytes and the size stays 11. Truncate cuts at the
// position, here 5, which leaves "hello"; reading there succeeds with 0 bytes.
TEST_P(DosFilesContract, write_seek_read_truncate_and_size) {
  Handle h = -1;
  ASSERT_EQ(files->create("C:\\SUB\\NEW.DAT", h), DosError::none);
  size_t written = 0;
  EXPECT_EQ(files->write(h, "hello world", 11, written), DosError::none);
  EXPECT_EQ(written, 11u);
  EXPECT_FALSE(files->is_char_device(h));
  ASSERT_EQ(files->close(h), DosError::none);

  ASSERT_EQ(files->open("C:\\SUB\\NEW.DAT", Access::read_write, h), DosError::none);
  uint64_t size = 0;
  EXPECT_EQ(files->size(h, size), DosError::none);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(files->seek(h, 6), DosError::none);
  char buffer[16] = {};
  size_t got = 0;
  EXPECT_EQ(files->read(h, buffer, 3, got), DosError::none);
  EXPECT_EQ(std::string(buffer, got), "wor");
  EXPECT_EQ(files->write(h, "LD", 2, written), DosError::none);
  EXPECT_EQ(files->seek(h, 5), DosError::none);
  EXPECT_EQ(files->truncate(h), DosError::none);
  EXPECT_EQ(files->read(h, buffer, sizeof buffer, got), DosError::none);
  EXPECT_EQ(got, 0u) << "nothing after the cut";
  EXPECT_EQ(files->close(h), DosError::none);
  EXPECT_EQ(read_all("C:\\SUB\\NEW.DAT"), "hello");
}

TEST_P(DosFilesContract, create_empties_an_existing_file) {
  Handle h = -1;
  ASSERT_EQ(files->create("C:\\HAS.TXT", h), DosError::none);
  files->close(h);
  EXPECT_EQ(read_all("C:\\HAS.TXT"), "");
}

// Both handles are open on the same file at once, and each keeps the access it was opened with.
// The refused write must not move the reader's position: the read after it still gets the first
// four bytes, "cont".
TEST_P(DosFilesContract, handles_keep_their_access) {
  Handle r = -1, w = -1;
  ASSERT_EQ(files->open("C:\\HAS.TXT", Access::read, r), DosError::none);
  ASSERT_EQ(files->open("C:\\HAS.TXT", Access::write, w), DosError::none);
  char buffer[4];
  size_t n = 0;
  EXPECT_EQ(files->write(r, "x", 1, n), DosError::access_denied);
  EXPECT_EQ(files->read(w, buffer, sizeof buffer, n), DosError::access_denied);
  EXPECT_EQ(files->read(r, buffer, sizeof buffer, n), DosError::none);
  EXPECT_EQ(std::string(buffer, n), "cont");
  files->close(r);
  files->close(w);
}

TEST_P(DosFilesContract, drive_c_is_the_only_drive) {
  // Starts as something other than the answer, so that the empty string below shows that the call
  // set it: the current directory is the root, given without a separator.
  std::string directory = "junk";
  EXPECT_EQ(files->current_drive(), 'C');
  EXPECT_EQ(files->current_directory('C', directory), DosError::none);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(files->current_directory('D', directory), DosError::invalid_drive);
}

TEST_P(DosFilesContract, printers_take_what_is_written) {
  Handle h = -1;
  ASSERT_EQ(files->open_device("LPT1", Access::write, h), DosError::none);
  size_t written = 0;
  EXPECT_EQ(files->write(h, "page", 4, written), DosError::none);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(files->close(h), DosError::none);
}

// Lays out on disk the tree that make_memory builds in its maps. The two must stay the same, since
// the shared tests rely on HAS.TXT and SUB in both.
std::unique_ptr<DosFiles> make_host(TempDir& dir) {
  dir.write("HAS.TXT", "content");
  std::filesystem::create_directory(dir.path() + "/SUB");
  return platform::make_host_files(dir.path());
}

// Needs no directory on the host; the parameter is there to fit Implementation::make. The keys are
// full DOS names, with drive and backslashes, in capitals.
std::unique_ptr<DosFiles> make_memory(TempDir&) {
  auto files = std::make_unique<platform::MemoryFiles>();
  files->files["C:\\HAS.TXT"] = "content";
  files->directories.insert("C:\\SUB");
  return files;
}

INSTANTIATE_TEST_SUITE_P(Both, DosFilesContract,
                         ::testing::Values(Implementation{"host", make_host},
                                           Implementation{"memory", make_memory}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------
// The host tree

class HostFilesTest : public ::testing::Test {
 protected:
  // Uses dir in the initializer of files, which works because dir is declared first and members
  // are initialized in the order of their declaration.
  HostFilesTest() : files(platform::make_host_files(dir.path())) {}

  std::string read(const std::string& full_name) { return read_whole(*files, full_name); }

  TempDir dir;
  std::unique_ptr<DosFiles> files;
};

// A root that cannot serve gives a null pointer instead of files that fail later, so a caller has
// to check the result. The fixture's own files are the case that succeeds.
TEST_F(HostFilesTest, root_must_be_a_directory) {
  dir.write("plain", "x");
  EXPECT_EQ(platform::make_host_files(dir.path() + "/plain"), nullptr);
  EXPECT_EQ(platform::make_host_files(dir.path() + "/missing"), nullptr);
  EXPECT_NE(files, nullptr);
}

TEST_F(HostFilesTest, names_match_host_entries_without_regard_to_case) {
  dir.write("uploadlg.def", "lower");
  dir.write("Bbs/Up/Game.Zip", "nested");
  EXPECT_EQ(read("C:\\UPLOADLG.DEF"), "lower");
  EXPECT_EQ(read("C:\\BBS\\UP\\GAME.ZIP"), "nested");
  EXPECT_EQ(read("C:/BBS/UP/GAME.ZIP"), "nested") << "either separator";
}

// LOG.DEF has an exact match, which is taken. LOG.TXT has none, so the choice falls to byte order:
// "Log.Txt" begins with 4Ch and "lOG.TXT" with 6Ch, so the first wins whatever order the directory
// lists them in. The host's file system must tell case apart for these files to exist side by
// side.
TEST_F(HostFilesTest, an_exact_match_wins_over_other_cases) {
  dir.write("LOG.DEF", "upper");
  dir.write("log.def", "lower");
  dir.write("Log.Txt", "mixed");
  dir.write("lOG.TXT", "other");
  EXPECT_EQ(read("C:\\LOG.DEF"), "upper");
  EXPECT_EQ(read("C:\\LOG.TXT"), "mixed") << "the first in byte order";
}

// A new file is made under the name as asked for, inside the directory that matched in another
// case. When an entry already matches, that one is emptied and keeps its host name, so no second
// file appears that differs in case only.
TEST_F(HostFilesTest, created_files_get_their_dos_name) {
  std::filesystem::create_directory(dir.path() + "/bulletins");
  Handle h = -1;
  ASSERT_EQ(files->create("C:\\BULLETINS\\BLT1.TXT", h), DosError::none);
  files->close(h);
  EXPECT_TRUE(dir.exists("bulletins/BLT1.TXT"));
  dir.write("bulletins/old.txt", "previous");
  ASSERT_EQ(files->create("C:\\BULLETINS\\OLD.TXT", h), DosError::none);
  files->close(h);
  EXPECT_EQ(dir.read("bulletins/old.txt"), "") << "an existing file is reused, whatever its case";
  EXPECT_FALSE(dir.exists("bulletins/OLD.TXT"));
}

TEST_F(HostFilesTest, dot_components_never_leave_the_root) {
  std::filesystem::path outside = std::filesystem::path(dir.path()).parent_path() / "ESCAPE.TXT";
  // A file left by an earlier run would make the last check fail, so it is removed first.
  std::filesystem::remove(outside);
  Handle h = -1;
  EXPECT_NE(files->create("C:\\..\\ESCAPE.TXT", h), DosError::none);
  EXPECT_NE(files->create("C:\\.\\..\\ESCAPE.TXT", h), DosError::none);
  EXPECT_NE(files->create("C:\\..", h), DosError::none);
  EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(HostFilesTest, host_errors_become_dos_errors) {
  dir.write("ro.txt", "kept");
  ::chmod((dir.path() + "/ro.txt").c_str(), 0444);
  Handle h = -1;
  // The superuser may write to a file whatever its mode, so the refusals can only be seen as
  // another user.
  if (::geteuid() != 0) {
    EXPECT_EQ(files->open("C:\\RO.TXT", Access::write, h), DosError::access_denied);
    EXPECT_EQ(files->create("C:\\RO.TXT", h), DosError::access_denied);
  }
  EXPECT_EQ(files->open("C:\\RO.TXT", Access::read, h), DosError::none);
  files->close(h);
  // A handle that was never given out is reported as an error too.
  EXPECT_EQ(files->close(9999), DosError::access_denied);
}

// Drive C: holds through symlinks: each is followed while it stays below the
// directory, by the kernel's check and by the walk that stands in for it.
TEST_F(HostFilesTest, open_beneath_follows_links_inside_and_refuses_the_way_out) {
  namespace fs = std::filesystem;
  dir.write("IN.TXT", "inside");
  dir.write("SUB/DEEP.TXT", "deep");
  fs::create_symlink("IN.TXT", dir.path() + "/REL");
  // A relative target counts from the directory that holds the link: from SUB, "../IN.TXT" is the
  // file in the root, so it stays inside.
  fs::create_symlink("../IN.TXT", dir.path() + "/SUB/UP");
  fs::create_symlink("SUB", dir.path() + "/SUBLINK");
  fs::create_symlink(dir.path() + "/IN.TXT", dir.path() + "/ABS");
  fs::create_symlink("../outside.txt", dir.path() + "/OUT");
  fs::create_symlink("/etc/hostname", dir.path() + "/OUTABS");
  // Goes into SUB, back to the root and then one step above it. The target does not exist, so an
  // open with O_CREAT that followed the link would make it there.
  fs::create_symlink("SUB/../../made-outside", dir.path() + "/DANGLE");
  // Points to itself, so following it never ends; the open has to give up with ELOOP.
  fs::create_symlink("LOOP", dir.path() + "/LOOP");
  const fs::path outside = fs::path(dir.path()).parent_path() / "made-outside";
  fs::remove(outside);
  // Paths are relative to the root descriptor. Leaving the root is EXDEV however it comes about:
  // by an absolute link, by a relative one, or by ".." in the path itself. SUBLINK/../IN.TXT
  // opens, because ".." there is the parent of SUB, which is the root.
  const struct {
    const char* path;
    int flags;
    int error;  // 0: opens
    const char* content;
  } cases[] = {
      {"REL", O_RDONLY, 0, "inside"},
      {"SUB/UP", O_RDONLY, 0, "inside"},
      {"SUBLINK/DEEP.TXT", O_RDONLY, 0, "deep"},
      {"SUBLINK/../IN.TXT", O_RDONLY, 0, "inside"},
      {"ABS", O_RDONLY, EXDEV, nullptr},  // absolute, even to a file inside
      {"OUT", O_RDONLY, EXDEV, nullptr},
      {"OUTABS", O_RDONLY, EXDEV, nullptr},
      {"DANGLE", O_WRONLY | O_CREAT, EXDEV, nullptr},
      {"SUB/../../x", O_RDONLY, EXDEV, nullptr},
      {"LOOP", O_RDONLY, ELOOP, nullptr},
  };
  int root = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(root, 0);
  // Both ways run through the same table, so they must agree on the errno as well as on what
  // opens.
  for (platform::Beneath how : {platform::Beneath::kernel, platform::Beneath::walk}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (how == platform::Beneath::walk ? " (walk)" : ""));
      // Cleared so that the EXDEV or ELOOP of the case before cannot pass for this one's.
      errno = 0;
      int fd = platform::open_beneath(root, c.path, c.flags, 0666, how);
      if (c.error != 0) {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.error);
        continue;
      }
      ASSERT_GE(fd, 0) << std::strerror(errno);
      char buffer[16] = {};
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      ::close(fd);
      // A failed read returns -1, which as a size_t would be a huge length; it is taken as 0, so
      // the comparison fails instead.
      EXPECT_EQ(std::string(buffer, size_t(std::max<ssize_t>(n, 0))), c.content);
    }
  }
  ::close(root);
  EXPECT_FALSE(fs::exists(outside)) << "a dangling link made its target outside";
}

// A name that is no regular file (a FIFO, a device, a directory) is refused in
// every access, at once: a FIFO never hangs the program nor swallows its lines.
TEST_F(HostFilesTest, names_that_are_no_files_are_refused_at_once) {
  // A plain open of a FIFO for reading waits until a writer comes. None ever does here, so an
  // implementation that waits would hang the test.
  ASSERT_EQ(::mkfifo((dir.path() + "/FIFO").c_str(), 0666), 0);
  std::filesystem::create_directory(dir.path() + "/SUB");
  // Not every host has this device; without it the loop below skips the name.
  if (std::filesystem::exists("/dev/full"))
    std::filesystem::create_symlink("/dev/full", dir.path() + "/FULL");
  Handle h = -1;
  for (const char* name : {"C:\\FIFO", "C:\\SUB", "C:\\FULL"}) {
    if (std::string(name) == "C:\\FULL" && !dir.exists("FULL")) continue;
    for (Access access : {Access::read, Access::write, Access::read_write}) {
      SCOPED_TRACE(std::string(name) + " access " + std::to_string(int(access)));
      EXPECT_EQ(files->open(name, access, h), DosError::access_denied);
    }
    EXPECT_EQ(files->open_replacement(name, h), DosError::access_denied) << name;
  }
  // The refusals above must not come from open_replacement failing on everything: for an ordinary
  // new name it succeeds. The name checked after the discard is the one used while the replacement
  // is written, beside its target.
  EXPECT_EQ(files->open_replacement("C:\\SUB\\NEW.TXT", h), DosError::none);
  files->discard(h);
  EXPECT_FALSE(dir.exists("SUB/.NEW.TXT.new")) << "a discarded replacement stays behind";
}

// Each open of the printer adds to the same spool file, named after the device, so the two texts
// end up one after the other. A serial port is no device here and gives unknown_unit.
TEST_F(HostFilesTest, printers_spool_into_the_start_directory) {
  Handle h = -1;
  size_t written = 0;
  for (const char* text : {"first ", "second"}) {
    ASSERT_EQ(files->open_device("LPT2", Access::write, h), DosError::none);
    files->write(h, text, std::strlen(text), written);
    files->close(h);
  }
  EXPECT_EQ(dir.read("LPT2.PRN"), "first second") << "a printer never loses what it printed";
  EXPECT_EQ(files->open_device("COM1", Access::read_write, h), DosError::unknown_unit);
}

// ---------------------------------------------------------------------------
// Text files over the host tree

class HostTextFileTest : public ::testing::Test {
 protected:
  // The run holds the display, keyboard and files, and the scope is made from the run, so the
  // members must stay declared in this order.
  HostTextFileTest()
      : files(platform::make_host_files(dir.path())), run(display, keyboard, *files), scope(run) {}
  // The body of a destructor runs before any member is destroyed, so text files a test leaves open
  // are closed while the run and the files they write to still exist.
  ~HostTextFileTest() override { rt::file_close_all(); }

  TempDir dir;
  platform::MemoryDisplay display;
  platform::ScriptedKeyboard keyboard;
  std::unique_ptr<DosFiles> files;
  rt::Run run;
  rt::RunScope scope;
};

// The name is given in small letters and the file made in capitals, and line_end writes CR LF. The
// text is then read back item by item: a comma, a line end or the end of the file closes an item,
// and the blank after the comma is dropped.
TEST_F(HostTextFileTest, write_append_and_read_back) {
  rt::file_open("uploadlg.def", 1, -1, rt::OpenMode::Output);
  rt::PrintSink& out = rt::file_sink(1);
  out.write("one, two", 8);
  out.line_end();
  rt::file_close({1});
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), "one, two\r\n");

  // The file now ends with the DOS end mark 1Ah. Append has to write over it, since text after the
  // mark would lie beyond the end for a reader.
  dir.write("UPLOADLG.DEF", "one, two\r\n\x1A");
  rt::file_open("UPLOADLG.DEF", 2, -1, rt::OpenMode::Append);
  rt::file_sink(2).write("three", 5);
  rt::file_close({2});
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), "one, two\r\nthree");

  rt::file_open("UPLOADLG.DEF", 3, -1, rt::OpenMode::Input);
  EXPECT_EQ(rt::file_read_item(3), "one");
  EXPECT_EQ(rt::file_read_item(3), "two");
  EXPECT_EQ(rt::file_read_item(3), "three");
  EXPECT_TRUE(rt::file_at_end(3));
}

// Records count from 1, so record 2 is bytes 64 to 127. The file is 64 + 64 + 1 = 129 bytes long
// and record 3 has a single byte: the get succeeds, fills the other 63 with NULs, and the file
// then counts as at its end.
TEST_F(HostTextFileTest, records_of_a_caller_log) {
  dir.write("callers", std::string(64, 'a') + std::string(64, 'b') + "c");
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  EXPECT_EQ(rt::file_length(1), 129);
  rt::record_get(1, 2);
  EXPECT_EQ(rt::record_text(1), std::string(64, 'b'));
  rt::record_get(1, 3);
  EXPECT_EQ(rt::record_text(1), "c" + std::string(63, '\0'));
  EXPECT_TRUE(rt::file_at_end(1));
}

// Names that leave drive C: through a symlink, or that are no files, are
// refused with the error of an inaccessible path, and their targets are untouched.
TEST_F(HostTextFileTest, a_name_out_of_drive_c_or_of_no_file_is_an_access_error) {
  namespace fs = std::filesystem;
  // A second directory outside drive C:, which holds the targets the links lead to.
  testing_support::TempDir other;
  other.write("TARGET", "kept\r\n");
  fs::create_symlink(other.path() + "/TARGET", dir.path() + "/LOG.DEF");
  // Names the other directory by way of the parent, so it leads to TARGET only when both temporary
  // directories lie in the same one.
  fs::create_symlink("../" + fs::path(other.path()).filename().string() + "/TARGET",
                     dir.path() + "/RELOUT");
  // MADE does not exist, so a mode that creates files would make it outside the drive if the link
  // were followed.
  fs::create_symlink(other.path() + "/MADE", dir.path() + "/DANGLING");
  ASSERT_EQ(::mkfifo((dir.path() + "/FIFO").c_str(), 0666), 0);
  for (const char* name : {"LOG.DEF", "RELOUT", "DANGLING", "FIFO"}) {
    for (rt::OpenMode mode :
         {rt::OpenMode::Input, rt::OpenMode::Output, rt::OpenMode::Append, rt::OpenMode::Random}) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(int(mode)));
      // All sixteen opens use file number 1 with no close between them, as none of them may
      // succeed.
      EXPECT_EQ(testing_support::error_of([&] { rt::file_open(name, 1, -1, mode); }),
                rt::kPathFileAccessError);
    }
  }
  EXPECT_EQ(other.read("TARGET"), "kept\r\n");
  EXPECT_FALSE(other.exists("MADE"));
}

// The runtime's errors follow those of the files below it: a missing file, a missing directory and
// a directory opened as a file each have their own. The last check makes sure that the refused
// Input open did not create the file.
TEST_F(HostTextFileTest, missing_things_by_mode) {
  EXPECT_EQ(testing_support::error_of([] { rt::file_open("NONE", 1, -1, rt::OpenMode::Input); }),
            rt::kFileNotFound);
  EXPECT_EQ(
      testing_support::error_of([] { rt::file_open("NODIR\\X", 1, -1, rt::OpenMode::Output); }),
      rt::kPathNotFound);
  std::filesystem::create_directory(dir.path() + "/SUB");
  EXPECT_EQ(testing_support::error_of([] { rt::file_open("SUB", 1, -1, rt::OpenMode::Input); }),
            rt::kPathFileAccessError);
  EXPECT_FALSE(dir.exists("NONE"));
}

}  // namespace
