// File: dos_names_test.cpp
// DOS names: normalised to upper-case full paths of 8.3 components, the current
// directory, the characters and forms refused, the length limit, other drives.
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/textfile.h"
#include "tests/runtime/textfile_fixture.h"

namespace {

using rt::OpenMode;
using testing_support::error_of;
using testing_support::TextFileTest;

TEST_F(TextFileTest, names_are_normalised) {
  struct Case {
    const char* name;
    const char* full;
  };
  // A component without a dot is split after its eighth character and the rest becomes an
  // extension of at most 3: "abcdefghijklm" gives ABCDEFGH.IJK and loses the l and m. Forward
  // slashes stay as written, and bytes above 127 keep their value while the letters around them
  // are raised.
  const Case cases[] = {
      {"abcdefghij", "C:\\ABCDEFGH.IJ"},
      {"abcdefghijklm", "C:\\ABCDEFGH.IJK"},
      {"uploadlg.def", "C:\\UPLOADLG.DEF"},
      {"name.text", "C:\\NAME.TEX"},
      {"c:\\dir\\file.txt", "C:\\DIR\\FILE.TXT"},
      {"c:/dir/file", "C:/DIR/FILE"},
      {"\\a/b", "C:\\A/B"},
      {"directory\\x", "C:\\DIRECTOR.Y\\X"},
      {"dir\\..\\x", "C:\\X"},
      {".\\x\\.", "C:\\X"},
      {"a\\b\\..\\..\\c", "C:\\C"},
      {"*\\x", "C:\\*\\X"},
      {"C:", "C:\\"},
      {"my file", "C:\\MY FILE"},
      {"lpt1", "C:\\LPT1"},
      {"\xE9t\xE9", "C:\\\xE9T\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::normalise_dos_name(c.name), c.full);
  }
}

TEST_F(TextFileTest, names_take_the_current_directory) {
  files.current_dir = "BBS\\UPLOADS";
  EXPECT_EQ(rt::normalise_dos_name("x"), "C:\\BBS\\UPLOADS\\X");
  // Each ".." takes one component off BBS\UPLOADS. Two of them reach the root; a third has nothing
  // left to take and makes the name bad.
  EXPECT_EQ(rt::normalise_dos_name("..\\x"), "C:\\BBS\\X");
  EXPECT_EQ(rt::normalise_dos_name("..\\..\\x"), "C:\\X");
  EXPECT_EQ(rt::normalise_dos_name("\\x"), "C:\\X");
  EXPECT_EQ(rt::normalise_dos_name("c:x"), "C:\\BBS\\UPLOADS\\X");
  EXPECT_EQ(error_of([] { rt::normalise_dos_name("..\\..\\..\\x"); }), rt::kBadFileName);
}

// "\ABCDEFGH" repeated: 9 characters a directory.
std::string deep_path(int directories) {
  std::string path;
  for (int i = 0; i < directories; ++i) path += "\\ABCDEFGH";
  return path;
}

TEST_F(TextFileTest, bad_names_are_refused) {
  // The split after eight characters is only for names without a dot, so ABCDEFGHIJ.TXT is
  // refused. The literals with control characters are built so that the hex escape does not take
  // in the B and the zero byte does not end the string.
  const std::string bad[] = {
      "NAME.EXT.OLD",
      "*.TXT",
      "A?",
      "DIR\\F*",
      "A<B",
      "ABCDEFGHIJ.TXT",
      "..",
      "..\\X",
      "\\..",
      ".A",
      "..A",
      "...",
      "DIR\\.X\\Y",
      "A\"B",
      "A+B",
      "A,B",
      "A;B",
      "A=B",
      "A>B",
      "A[B",
      "A]B",
      "A|B",
      "AB:C",
      std::string("A\x01"
                  "B"),
      std::string("A\0B", 3),
      "A\tB",
      deep_path(20),
  };
  for (const std::string& name : bad) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { rt::normalise_dos_name(name); }), rt::kBadFileName);
    EXPECT_EQ(error_of([&] { rt::file_open(name, 1, -1, OpenMode::Output); }), rt::kBadFileName);
  }
  // Output creates a missing file, so an empty file table shows that each name was refused before
  // anything was created.
  EXPECT_TRUE(files.files.empty());
}

TEST_F(TextFileTest, names_are_at_most_129_characters) {
  std::string dirs = deep_path(13);  // 2 + 117 characters with "C:"
  // The 119 characters of drive and directories plus the 10 of "\ABCDEF.IJ" make exactly 129. One
  // more letter makes 130 and is refused.
  EXPECT_EQ(rt::normalise_dos_name(dirs + "\\ABCDEF.IJ"), "C:" + dirs + "\\ABCDEF.IJ");
  EXPECT_EQ(error_of([&] { rt::normalise_dos_name(dirs + "\\ABCDEFG.IJ"); }), rt::kBadFileName);
  // The finished path would have only 121 characters, but it passes through 130 before ".."
  // shortens it.
  EXPECT_EQ(error_of([&] { rt::normalise_dos_name(dirs + "\\ABCDEFG.IJ\\..\\X"); }),
            rt::kBadFileName)
      << "the limit holds while the path is copied";
}

TEST_F(TextFileTest, other_drives_are_unavailable) {
  EXPECT_EQ(error_of([] { rt::normalise_dos_name("D:X"); }), rt::kDeviceUnavailable);
  EXPECT_EQ(error_of([] { rt::file_open("d:x", 1, -1, OpenMode::Output); }),
            rt::kDeviceUnavailable);
  EXPECT_EQ(error_of([] { rt::file_open("D:\\X", 1, -1, OpenMode::Input); }),
            rt::kDeviceUnavailable);
}

}  // namespace
