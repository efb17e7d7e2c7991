// File: dos_names.cpp
// DOS names: the named devices, and the disk names made into upper-case full
// paths of 8.3 components ("C:\DIR\NAME.EXT") with the characters DOS refuses.
#include "runtime/dos_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "runtime/errors.h"
#include "runtime/run.h"

namespace rt {

namespace {

constexpr size_t kMaxFullName = 129;  // characters of a normalised name

constexpr uint8_t kInput = mode_bit(OpenMode::Input);
constexpr uint8_t kOutput = mode_bit(OpenMode::Output);
constexpr uint8_t kAppend = mode_bit(OpenMode::Append);
constexpr uint8_t kRandom = mode_bit(OpenMode::Random);

// What the devices are here: the keyboard device reads the character codes of
// keys (keys without one give nothing; the end of the keys ends the program as
// a break does); the screen and the console write through the screen services;
// the printers and serial ports are opened through the files' open_device (on
// the host a printer is a spool file LPTn.PRN in the start directory and a
// serial port is unavailable). All of them are character devices: unbuffered,
// and they take no Ctrl-Z.
constexpr uint8_t kEveryMode = kInput | kOutput | kAppend | kRandom;
constexpr NamedDevice kDevices[] = {
    {.name = "KYBD",
     .modes = kInput,
     .endpoint = Endpoint::keyboard,
     .readable = true,
     .cr_alone = true},
    {.name = "SCRN",
     .modes = kOutput | kRandom,
     .endpoint = Endpoint::screen,
     .cr_alone = true,
     .width = 80},
    // The console is the screen too, where a CR already starts the next row,
    // so its CR LF shows as the CR alone.
    {.name = "CONS", .modes = kOutput, .endpoint = Endpoint::console, .cr_alone = true},
    {.name = "COM1", .modes = kEveryMode, .readable = true, .cr_alone = true},
    {.name = "COM2", .modes = kEveryMode, .readable = true, .cr_alone = true},
    {.name = "LPT1", .modes = kOutput | kRandom, .printer = true},
    {.name = "LPT2", .modes = kOutput | kRandom, .printer = true},
    {.name = "LPT3", .modes = kOutput | kRandom, .printer = true},
    {.name = "PIPE", .available = false},
};

uint8_t upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// A character below 20h, the double quote and "+,:;<=>[]|" are never part of
// a name.
bool is_bad_name_char(uint8_t c) {
  return c < 0x20 || c == '"' || std::strchr("+,:;<=>[]|", c) != nullptr;
}

// One component in 8.3 form: at most 8 characters of base name, a ninth going
// into the extension, and an extension of at most 3 characters.
Text short_component(TextView raw) {
  Text base;
  Text ext;
  bool in_ext = false;
  for (char c : raw) {
    if (c == '.') {
      if (in_ext) run_error(kBadFileName);
      in_ext = true;
      continue;
    }
    if (!in_ext && base.size() == 8) in_ext = true;
    if (in_ext) {
      if (ext.size() < 3) ext += c;
    } else {
      base += c;
    }
  }
  return in_ext ? base + "." + ext : base;
}

}  // namespace

const NamedDevice* named_device(TextView name) {
  if (name.size() < 5 || name[4] != ':') return nullptr;
  for (const NamedDevice& d : kDevices) {
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && upper(uint8_t(name[i])) == uint8_t(d.name[i]);
    if (same) return &d;
  }
  return nullptr;
}

bool printer_options_ok(TextView options) {
  size_t first = options.find_first_not_of(' ');
  if (first == TextView::npos) return true;
  size_t last = options.find_last_not_of(' ');
  TextView word = options.substr(first, last - first + 1);
  return word.size() == 3 && upper(uint8_t(word[0])) == 'B' && upper(uint8_t(word[1])) == 'I' &&
         upper(uint8_t(word[2])) == 'N';
}

bool same_full_name(TextView a, TextView b) {
  // A name keeps its separators as written, but both separate alike.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '/' ? '\\' : a[i];
    char y = b[i] == '/' ? '\\' : b[i];
    if (x != y) return false;
  }
  return true;
}

Text normalise_dos_name(TextView name) {
  platform::DosFiles& files = current_run().files;
  char drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = static_cast<char>(upper(uint8_t(name[0])));
    name.remove_prefix(2);
  } else {
    drive = files.current_drive();
  }
  // The path as components, each with the separator written in front of it.
  struct Component {
    char separator;
    Text text;
  };
  std::vector<Component> path;
  char root = '\\';
  size_t length = 2;  // "C:"; each component adds its separator and its text
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    root = name[0];
    name.remove_prefix(1);
  } else {
    std::string directory;
    if (files.current_directory(drive, directory) != platform::DosError::none) {
      run_error(kDeviceUnavailable);
    }
    for (size_t i = 0; i < directory.size();) {
      size_t end = directory.find_first_of("\\/", i);
      if (end == std::string::npos) end = directory.size();
      path.push_back({'\\', directory.substr(i, end - i)});
      length += end - i + 1;
      i = end + 1;
    }
  }
  char separator = '\\';  // in front of the name's first component
  for (size_t i = 0;;) {
    size_t end = i;
    while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
    bool last = end == name.size();
    Text raw;
    for (size_t k = i; k < end; ++k) {
      uint8_t c = upper(uint8_t(name[k]));
      if (is_bad_name_char(c)) run_error(kBadFileName);
      raw += char(c);
    }
    if (raw == ".") {
      // removed
    } else if (raw == "..") {
      if (path.empty()) run_error(kBadFileName);
      length -= path.back().text.size() + 1;
      path.pop_back();
    } else if (!raw.empty() && raw[0] == '.') {
      run_error(kBadFileName);
    } else {
      if (last && raw.find_first_of("*?") != Text::npos) run_error(kBadFileName);
      Text component = short_component(raw);
      length += component.size() + 1;
      if (length > kMaxFullName) run_error(kBadFileName);
      path.push_back({separator, std::move(component)});
    }
    if (last) break;
    separator = name[end];
    i = end + 1;
  }
  Text full{drive, ':'};
  if (path.empty()) return full + root;
  for (size_t i = 0; i < path.size(); ++i) {
    full += i == 0 ? root : path[i].separator;
    full += path[i].text;
  }
  return full;
}

}  // namespace rt
