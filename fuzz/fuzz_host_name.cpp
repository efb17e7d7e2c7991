// File: fuzz_host_name.cpp
// Arbitrary names, as a caller's upload or a configuration can bring them, made
// into DOS names and opened and created on the host files of a start directory:
// whatever opens or is created lies inside that directory's tree, never beside
// or above it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "fuzz/fuzz_run.h"
#include "platform/host_files.h"
#include "runtime/textfile.h"

namespace {

using Inode = std::pair<dev_t, ino_t>;

// A start directory "root" with a file and a subdirectory, inside "outer",
// which holds a file the names must never reach.
struct Tree {
  Tree() {
    char pattern[] = "/tmp/fuzz-host-name-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fuzzing::finding("no temporary directory");
    outer = pattern;
    root = outer + "/root";
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/SUB").c_str(), 0755);
    std::ofstream(outer + "/SECRET") << "outside";
    std::ofstream(root + "/INSIDE") << "inside";
    std::ofstream(root + "/SUB/DEEP.TXT") << "deep";
    files = platform::make_host_files(root);
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(outer, ignored);
  }
  std::string outer;
  std::string root;
  std::unique_ptr<platform::DosFiles> files;
};

// Every entry below dir: its inode and path.
void walk(const std::string& dir, std::set<Inode>& inodes, std::set<std::string>& paths) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    inodes.insert({st.st_dev, st.st_ino});
    paths.insert(path);
    if (S_ISDIR(st.st_mode)) walk(path, inodes, paths);
  }
  ::closedir(d);
}

// The handle's file lies in the tree.
void check_inside(const Tree& tree, platform::Handle h, const char* what) {
  struct stat st;
  if (::fstat(h, &st) != 0) fuzzing::finding("a handle that names nothing");
  std::set<Inode> inodes;
  std::set<std::string> paths;
  struct stat root_st;
  ::stat(tree.root.c_str(), &root_st);
  inodes.insert({root_st.st_dev, root_st.st_ino});
  walk(tree.root, inodes, paths);
  if (!inodes.count({st.st_dev, st.st_ino})) fuzzing::finding(what);
}

// Removes what a create added, so that each input starts from the same tree.
void restore(const Tree& tree) {
  std::set<Inode> inodes;
  std::set<std::string> paths;
  walk(tree.root, inodes, paths);
  for (const std::string& p : paths) {
    if (p != tree.root + "/SUB" && p != tree.root + "/INSIDE" && p != tree.root + "/SUB/DEEP.TXT") {
      ::unlink(p.c_str());
    }
  }
  std::ofstream(tree.root + "/INSIDE") << "inside";
  std::ofstream(tree.root + "/SUB/DEEP.TXT") << "deep";
  std::set<Inode> outer_inodes;
  std::set<std::string> outer_paths;
  walk(tree.outer, outer_inodes, outer_paths);
  for (const std::string& p : outer_paths) {
    if (p.compare(0, tree.root.size(), tree.root) != 0 && p != tree.outer + "/SECRET") {
      fuzzing::finding("a file appeared beside the start directory");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree;
  platform::MemoryDisplay display;
  platform::ScriptedKeyboard keyboard;
  rt::Run run(display, keyboard, *tree.files);
  rt::RunScope scope(run);
  std::string name(reinterpret_cast<const char*>(data), size);
  rt::Text full;
  try {
    full = rt::normalise_dos_name(name);
  } catch (const rt::RunError&) {
    return 0;
  }
  platform::Handle h = -1;
  for (platform::Access access : {platform::Access::read, platform::Access::read_write}) {
    if (tree.files->open(full, access, h) == platform::DosError::none) {
      check_inside(tree, h, "a name opened a file outside the start directory");
      tree.files->close(h);
    }
  }
  if (tree.files->create(full, h) == platform::DosError::none) {
    check_inside(tree, h, "a name created a file outside the start directory");
    tree.files->close(h);
  }
  restore(tree);
  return 0;
}
