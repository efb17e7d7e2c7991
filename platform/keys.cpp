// File: keys.cpp
// Input bytes to PC key events: the control bytes, the ESC sequences of the
// cursor, editing, keypad and function keys with their modifiers, Alt as an ESC
// prefix, and UTF-8 characters turned into the code page.
#include "platform/keys.h"

#include <array>

#include "platform/cp437.h"

namespace platform {

namespace {

// Modifier bits as the terminals number them (the parameter is 1 + these bits).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;  // counted as Alt

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

// The scan code of the US keyboard key that types each ASCII character.
constexpr std::array<uint8_t, 128> make_ascii_scans() {
  std::array<uint8_t, 128> scans{};
  struct KeyRow {
    const char* plain;
    const char* shifted;
    uint8_t first_scan;
  };
  constexpr KeyRow rows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  };
  for (const KeyRow& row : rows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      scans[static_cast<uint8_t>(row.plain[i])] = static_cast<uint8_t>(row.first_scan + i);
      scans[static_cast<uint8_t>(row.shifted[i])] = static_cast<uint8_t>(row.first_scan + i);
    }
  }
  scans[' '] = 0x39;
  return scans;
}
constexpr std::array<uint8_t, 128> kAsciiScan = make_ascii_scans();

// A key's events without a modifier and with Shift, Ctrl or Alt (Alt wins over
// Ctrl, Ctrl over Shift). {0, 0} where the keyboard gives nothing of its own.
struct KeyForms {
  KeyEvent plain, shift, ctrl, alt;
};

enum NamedKey : int {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kCentre,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kTab,
  kEnter,
  kEscape,
  kBackspace,
  kNamedKeys
};

// The separate cursor keys report E0h as their character; F-keys and the keypad
// centre report none.
constexpr std::array<KeyForms, kNamedKeys> make_named_keys() {
  std::array<KeyForms, kNamedKeys> keys{};
  auto cursor_key = [](uint8_t scan, uint8_t ctrl, uint8_t alt) {
    return KeyForms{{0xE0, scan}, {0xE0, scan}, {0xE0, ctrl}, {0, alt}};
  };
  keys[kUp] = cursor_key(0x48, 0x8D, 0x98);
  keys[kDown] = cursor_key(0x50, 0x91, 0xA0);
  keys[kRight] = cursor_key(0x4D, 0x74, 0x9D);
  keys[kLeft] = cursor_key(0x4B, 0x73, 0x9B);
  keys[kHome] = cursor_key(0x47, 0x77, 0x97);
  keys[kEnd] = cursor_key(0x4F, 0x75, 0x9F);
  keys[kPgUp] = cursor_key(0x49, 0x84, 0x99);
  keys[kPgDn] = cursor_key(0x51, 0x76, 0xA1);
  keys[kIns] = cursor_key(0x52, 0x92, 0xA2);
  keys[kDel] = cursor_key(0x53, 0x93, 0xA3);
  keys[kCentre] = KeyForms{{0, 0x4C}, {0, 0x4C}, {0, 0x8F}, {0, 0x4C}};
  for (int i = 0; i < 10; ++i) {
    uint8_t n = static_cast<uint8_t>(i);
    keys[kF1 + i] = KeyForms{{0, uint8_t(0x3B + n)},
                             {0, uint8_t(0x54 + n)},
                             {0, uint8_t(0x5E + n)},
                             {0, uint8_t(0x68 + n)}};
  }
  keys[kF11] = KeyForms{{0, 0x85}, {0, 0x87}, {0, 0x89}, {0, 0x8B}};
  keys[kF12] = KeyForms{{0, 0x86}, {0, 0x88}, {0, 0x8A}, {0, 0x8C}};
  keys[kTab] = KeyForms{{0x09, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}};
  keys[kEnter] = KeyForms{{kCr, 0x1C}, {kCr, 0x1C}, {kLf, 0x1C}, {0, 0x1C}};
  keys[kEscape] = KeyForms{{kEsc, 0x01}, {kEsc, 0x01}, {kEsc, 0x01}, {0, 0x01}};
  keys[kBackspace] = KeyForms{{0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}};
  return keys;
}
constexpr std::array<KeyForms, kNamedKeys> kNamed = make_named_keys();

// The event of a named key under the modifier bits.
KeyEvent pick(NamedKey key, int mods) {
  const KeyForms& forms = kNamed[key];
  KeyEvent chosen = forms.plain;
  if (mods & (kAlt | kMeta)) {
    chosen = forms.alt;
  } else if (mods & kCtrl) {
    chosen = forms.ctrl;
  } else if (mods & kShift) {
    chosen = forms.shift;
  }
  return chosen == KeyEvent{} ? forms.plain : chosen;
}

bool is_letter(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Alt with the key that types c: the letters and punctuation give the key's scan
// code, the digit row 78h to 83h.
KeyEvent alt_key(uint8_t c) {
  uint8_t scan = kAsciiScan[c & 0x7F];
  if (c == ' ') return KeyEvent{' ', 0x39};
  if (scan >= 0x02 && scan <= 0x0D) return KeyEvent{0, static_cast<uint8_t>(scan + 0x76)};
  return KeyEvent{0, scan};
}

// Ctrl with the key that types c, as the control character the PC gives.
KeyEvent ctrl_key(uint8_t c) {
  uint8_t scan = kAsciiScan[c & 0x7F];
  if (is_letter(c)) return KeyEvent{static_cast<uint8_t>(c & 0x1F), scan};
  switch (c) {
    case '2':
    case '@':
    case ' ':
      return KeyEvent{0x00, 0x03};
    case '6':
    case '^':
      return KeyEvent{0x1E, 0x07};
    case '-':
    case '_':
      return KeyEvent{0x1F, 0x0C};
    case '[':
      return KeyEvent{0x1B, 0x1A};
    case '\\':
      return KeyEvent{0x1C, 0x2B};
    case ']':
      return KeyEvent{0x1D, 0x1B};
    default:
      return KeyEvent{c, scan};
  }
}

// A control byte as the key that sends it: Ctrl with a letter and the few
// control keys that have keys of their own.
KeyEvent control_key(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return KeyEvent{0x00, 0x03};
    case 0x08:
      return kNamed[kBackspace].plain;
    case 0x09:
      return kNamed[kTab].plain;
    case kCr:
      return kNamed[kEnter].plain;
    case kEsc:
      return kNamed[kEscape].plain;
    case 0x1C:
      return KeyEvent{0x1C, 0x2B};
    case 0x1D:
      return KeyEvent{0x1D, 0x1B};
    case 0x1E:
      return KeyEvent{0x1E, 0x07};
    case 0x1F:
      return KeyEvent{0x1F, 0x0C};
    default:
      return KeyEvent{byte, kAsciiScan[byte + 0x60]};
  }
}

// Alt with the key that sent a byte below 80h (ESC prefix).
KeyEvent alt_with_byte(uint8_t byte) {
  switch (byte) {
    case 0x08:
    case 0x7F:
      return kNamed[kBackspace].alt;
    case 0x09:
      return kNamed[kTab].alt;
    case kCr:
      return kNamed[kEnter].alt;
    default:
      break;
  }
  if (byte >= 0x01 && byte <= 0x1A) return alt_key(static_cast<uint8_t>(byte + 0x60));
  if (byte < 0x20) return KeyEvent{0, control_key(byte).scan};
  return alt_key(byte);
}

// The parameters of a CSI or SS3 sequence: up to three numbers separated by ';'
// (sub-parameters after ':' are ignored). False for private sequences.
struct Params {
  int n[3] = {0, 0, 0};
  int count = 0;
};
bool parse_params(const uint8_t* bytes, int count, Params& out) {
  if (count > 0 && bytes[0] >= 0x3C && bytes[0] <= 0x3F) return false;
  bool in_sub = false;
  int index = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (b == ';') {
      ++index;
      in_sub = false;
      continue;
    }
    if (b == ':') {
      in_sub = true;
      continue;
    }
    if (b < '0' || b > '9') return false;
    if (in_sub || index >= 3) continue;
    any = true;
    if (out.n[index] < 100000) out.n[index] = out.n[index] * 10 + (b - '0');
  }
  out.count = any || count > 0 ? (index < 3 ? index + 1 : 3) : 0;
  return true;
}

// The modifier bits of an xterm modifier parameter (1 or absent: none).
int modifier_bits(int parameter) {
  return parameter > 1 ? (parameter - 1) & 0x0F : 0;
}

// The keys that ESC [ n ~ names.
bool tilde_key(int n, NamedKey& key, int& extra_mods) {
  extra_mods = 0;
  switch (n) {
    case 1:
    case 7:
      key = kHome;
      return true;
    case 2:
      key = kIns;
      return true;
    case 3:
      key = kDel;
      return true;
    case 4:
    case 8:
      key = kEnd;
      return true;
    case 5:
      key = kPgUp;
      return true;
    case 6:
      key = kPgDn;
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      key = NamedKey(kF1 + (n - 11));
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      key = NamedKey(kF6 + (n - 17));
      return true;
    case 23:
      key = kF11;
      return true;
    case 24:
      key = kF12;
      return true;
    default:
      break;
  }
  // The Linux console and rxvt send Shift+F3 to Shift+F10 as F13 to F20.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (n == kShifted[i]) {
      key = NamedKey(kF3 + i);
      extra_mods = kShift;
      return true;
    }
  }
  return false;
}

// The keys named by the final byte of ESC [ ... X or ESC O ... X.
bool letter_key(uint8_t final_byte, NamedKey& key) {
  switch (final_byte) {
    case 'A':
      key = kUp;
      return true;
    case 'B':
      key = kDown;
      return true;
    case 'C':
      key = kRight;
      return true;
    case 'D':
      key = kLeft;
      return true;
    case 'H':
      key = kHome;
      return true;
    case 'F':
      key = kEnd;
      return true;
    case 'E':
    case 'G':
      key = kCentre;
      return true;
    case 'P':
      key = kF1;
      return true;
    case 'Q':
      key = kF2;
      return true;
    case 'R':
      key = kF3;
      return true;
    case 'S':
      key = kF4;
      return true;
    default:
      return false;
  }
}

// rxvt's Shift (ESC [ a..d) and Ctrl (ESC O a..d) cursor keys.
bool rxvt_arrow(uint8_t final_byte, NamedKey& key) {
  switch (final_byte) {
    case 'a':
      key = kUp;
      return true;
    case 'b':
      key = kDown;
      return true;
    case 'c':
      key = kRight;
      return true;
    case 'd':
      key = kLeft;
      return true;
    default:
      return false;
  }
}

// The keypad in application mode (ESC O p .. y and the operators).
bool keypad_key(uint8_t final_byte, KeyEvent& out) {
  static constexpr uint8_t kDigitScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                              0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (final_byte >= 'p' && final_byte <= 'y') {
    int digit = final_byte - 'p';
    out = KeyEvent{static_cast<uint8_t>('0' + digit), kDigitScans[digit]};
    return true;
  }
  switch (final_byte) {
    case 'M':
      out = KeyEvent{kCr, 0xE0};
      return true;
    case 'j':
      out = KeyEvent{'*', 0x37};
      return true;
    case 'k':
      out = KeyEvent{'+', 0x4E};
      return true;
    case 'l':
      out = KeyEvent{',', 0x33};
      return true;
    case 'm':
      out = KeyEvent{'-', 0x4A};
      return true;
    case 'n':
      out = KeyEvent{'.', 0x53};
      return true;
    case 'o':
      out = KeyEvent{'/', 0xE0};
      return true;
    case 'X':
      out = KeyEvent{'=', 0x0D};
      return true;
    default:
      return false;
  }
}

// The number of continuation bytes after a UTF-8 lead byte, 0 for a byte that
// cannot lead.
int utf8_continuations(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Whether b may follow the bytes held so far (overlong forms, surrogates and
// code points above 10FFFFh are refused).
bool utf8_continues(const uint8_t* held, int have, uint8_t b) {
  if ((b & 0xC0) != 0x80) return false;
  if (have != 1) return true;
  switch (held[0]) {
    case 0xE0:
      return b >= 0xA0;
    case 0xED:
      return b <= 0x9F;
    case 0xF0:
      return b >= 0x90;
    case 0xF4:
      return b <= 0x8F;
    default:
      return true;
  }
}

}  // namespace

void KeyDecoder::feed(const uint8_t* bytes, size_t n, std::vector<KeyEvent>& out) {
  for (size_t i = 0; i < n; ++i) step(bytes[i], out);
}

void KeyDecoder::step(uint8_t byte, std::vector<KeyEvent>& out) {
  if (skip_lf_) {
    skip_lf_ = false;
    if (byte == kLf && state_ == State::ground) return;  // CR LF is one Enter
  }
  switch (state_) {
    case State::ground:
      ground(byte, out);
      break;
    case State::esc:
    case State::esc_esc:
      after_esc(byte, out);
      break;
    case State::csi:
      in_csi(byte, out);
      break;
    case State::csi_bracket:
      // The Linux console's F1 to F5: ESC [ [ A .. E.
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        out.push_back(pick(NamedKey(kF1 + (byte - 'A')), alt_ ? kAlt : 0));
      } else if (byte < 0x20 || byte >= 0x7F) {
        ground(byte, out);
      }
      break;
    case State::ss3:
      in_ss3(byte, out);
      break;
    case State::utf8:
      in_utf8(byte, out);
      break;
  }
}

void KeyDecoder::start_esc() {
  state_ = State::esc;
  alt_ = false;
  param_count_ = 0;
  params_overflow_ = false;
}

void KeyDecoder::ground(uint8_t byte, std::vector<KeyEvent>& out) {
  if (byte == kEsc) {
    start_esc();
    return;
  }
  if (byte == kCr || (byte == kLf && options_.enter_crlf)) {
    out.push_back(kNamed[kEnter].plain);
    skip_lf_ = options_.enter_crlf && byte == kCr;
    return;
  }
  if (byte == kLf) {
    out.push_back(KeyEvent{kLf, 0x24});  // Ctrl+J
    return;
  }
  if (byte == 0x7F) {
    // Terminals send DEL for the Backspace key; in a stream it is the character.
    out.push_back(options_.enter_crlf ? KeyEvent{0x7F, 0x0E} : kNamed[kBackspace].plain);
    return;
  }
  if (byte < 0x20) {
    out.push_back(control_key(byte));
    return;
  }
  if (byte < 0x80) {
    out.push_back(KeyEvent{byte, kAsciiScan[byte]});
    return;
  }
  utf8_need_ = utf8_continuations(byte);
  if (utf8_need_ == 0) {
    out.push_back(KeyEvent{byte, 0});  // not UTF-8: the byte is the character
    return;
  }
  utf8_bytes_[0] = byte;
  utf8_have_ = 1;
  state_ = State::utf8;
}

void KeyDecoder::after_esc(uint8_t byte, std::vector<KeyEvent>& out) {
  bool second_esc = state_ == State::esc_esc;
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::csi : State::ss3;
    alt_ = second_esc;
    param_count_ = 0;
    params_overflow_ = false;
    return;
  }
  if (!options_.alt_prefix) {
    // A stream: ESC is the Esc key, and the byte after it is a key of its own.
    out.push_back(kNamed[kEscape].plain);
    state_ = State::ground;
    ground(byte, out);
    return;
  }
  if (second_esc) {
    out.push_back(kNamed[kEscape].alt);
    state_ = State::ground;
    ground(byte, out);
    return;
  }
  if (byte == kEsc) {
    state_ = State::esc_esc;
    return;
  }
  state_ = State::ground;
  if (byte >= 0x80) {
    ground(byte, out);  // Alt with a character outside ASCII: the character
    return;
  }
  out.push_back(alt_with_byte(byte));
}

void KeyDecoder::in_csi(uint8_t byte, std::vector<KeyEvent>& out) {
  if (byte == '[' && param_count_ == 0 && !params_overflow_) {
    state_ = State::csi_bracket;
    return;
  }
  // rxvt ends Shift+editing keys with '$', which is otherwise an intermediate byte.
  if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
    state_ = State::ground;
    finish_csi(byte, out);
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {
    if (param_count_ < static_cast<int>(sizeof params_)) {
      params_[param_count_++] = byte;
    } else {
      params_overflow_ = true;  // still consumed up to its final byte
    }
    return;
  }
  // A byte that cannot be inside a sequence: the broken sequence is dropped.
  state_ = State::ground;
  ground(byte, out);
}

void KeyDecoder::finish_csi(uint8_t final_byte, std::vector<KeyEvent>& out) {
  Params p;
  if (params_overflow_ || !parse_params(params_, param_count_, p)) return;
  int alt = alt_ ? kAlt : 0;
  NamedKey key;
  if (letter_key(final_byte, key)) {
    out.push_back(pick(key, modifier_bits(p.n[1]) | alt));
    return;
  }
  if (rxvt_arrow(final_byte, key)) {
    out.push_back(pick(key, kShift | alt));
    return;
  }
  int extra = 0;
  switch (final_byte) {
    case 'Z':
      out.push_back(pick(kTab, kShift | modifier_bits(p.n[1]) | alt));
      return;
    case 'u':
      // Keys reported by code: ESC [ code ; modifiers u.
      key_by_code(static_cast<uint32_t>(p.n[0]), modifier_bits(p.n[1]) | alt, out);
      return;
    case '~':
      if (p.n[0] == 27 && p.count == 3) {
        // xterm's other keys with modifiers: ESC [ 27 ; modifiers ; code ~.
        key_by_code(static_cast<uint32_t>(p.n[2]), modifier_bits(p.n[1]) | alt, out);
        return;
      }
      break;
    case '^':
      extra = kCtrl;
      break;
    case '$':
      extra = kShift;
      break;
    case '@':
      extra = kCtrl | kShift;
      break;
    default:
      return;  // a sequence no key sends: consumed, nothing typed
  }
  int more = 0;
  if (!tilde_key(p.n[0], key, more)) return;
  out.push_back(pick(key, modifier_bits(p.n[1]) | extra | more | alt));
}

void KeyDecoder::in_ss3(uint8_t byte, std::vector<KeyEvent>& out) {
  if (byte >= 0x30 && byte <= 0x3F) {
    if (param_count_ < static_cast<int>(sizeof params_)) {
      params_[param_count_++] = byte;
    } else {
      params_overflow_ = true;
    }
    return;
  }
  state_ = State::ground;
  if (byte < 0x40 || byte > 0x7E) {
    ground(byte, out);
    return;
  }
  Params p;
  if (params_overflow_ || !parse_params(params_, param_count_, p)) return;
  int mods = modifier_bits(p.n[p.count > 0 ? p.count - 1 : 0]) | (alt_ ? kAlt : 0);
  NamedKey key;
  KeyEvent keypad;
  if (letter_key(byte, key)) {
    out.push_back(pick(key, mods));
  } else if (rxvt_arrow(byte, key)) {
    out.push_back(pick(key, kCtrl | mods));
  } else if (keypad_key(byte, keypad)) {
    out.push_back(keypad);
  }
}

void KeyDecoder::in_utf8(uint8_t byte, std::vector<KeyEvent>& out) {
  if (!utf8_continues(utf8_bytes_, utf8_have_, byte)) {
    // Not UTF-8 after all: the bytes held are characters of their own.
    for (int i = 0; i < utf8_have_; ++i) out.push_back(KeyEvent{utf8_bytes_[i], 0});
    state_ = State::ground;
    ground(byte, out);
    return;
  }
  utf8_bytes_[utf8_have_++] = byte;
  if (utf8_have_ <= utf8_need_) return;
  uint32_t code_point = utf8_bytes_[0] & (0x3Fu >> utf8_need_);
  for (int i = 1; i < utf8_have_; ++i) code_point = (code_point << 6) | (utf8_bytes_[i] & 0x3Fu);
  state_ = State::ground;
  emit_code_point(code_point, out);
}

void KeyDecoder::emit_code_point(uint32_t code_point, std::vector<KeyEvent>& out) {
  int byte = cp437_from_unicode(code_point);
  if (byte <= 0) {
    ++dropped_;  // the code page has no such character: no key
    return;
  }
  out.push_back(KeyEvent{static_cast<uint8_t>(byte), 0});
}

void KeyDecoder::key_by_code(uint32_t code, int mods, std::vector<KeyEvent>& out) {
  if (code >= 0x80) {
    // Codes in the private use area name keys without a character.
    if (code < 0xE000 || code > 0xF8FF) emit_code_point(code, out);
    return;
  }
  uint8_t c = static_cast<uint8_t>(code);
  if (c == 0x09) {
    out.push_back(pick(kTab, mods));
  } else if (c == kCr) {
    out.push_back(pick(kEnter, mods));
  } else if (c == kEsc) {
    out.push_back(pick(kEscape, mods));
  } else if (c == 0x7F || c == 0x08) {
    out.push_back(pick(kBackspace, mods));
  } else if (c < 0x20) {
    out.push_back(control_key(c));
  } else if (mods & (kAlt | kMeta)) {
    out.push_back(alt_key(c));
  } else if (mods & kCtrl) {
    out.push_back(ctrl_key(c));
  } else {
    if ((mods & kShift) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
    out.push_back(KeyEvent{c, kAsciiScan[c]});
  }
}

void KeyDecoder::flush(std::vector<KeyEvent>& out) {
  bool bare = param_count_ == 0 && !params_overflow_;
  switch (state_) {
    case State::ground:
      break;
    case State::esc:
      out.push_back(kNamed[kEscape].plain);
      break;
    case State::esc_esc:
      out.push_back(kNamed[kEscape].alt);
      break;
    case State::csi:
    case State::ss3: {
      // ESC [ or ESC O alone was typed as such; a longer unfinished sequence is dropped.
      if (!bare) break;
      uint8_t second = state_ == State::csi ? '[' : 'O';
      if (options_.alt_prefix) {
        out.push_back(alt_key(second));
      } else {
        out.push_back(kNamed[kEscape].plain);
        out.push_back(KeyEvent{second, kAsciiScan[second]});
      }
      break;
    }
    case State::csi_bracket:
      break;
    case State::utf8:
      for (int i = 0; i < utf8_have_; ++i) out.push_back(KeyEvent{utf8_bytes_[i], 0});
      break;
  }
  state_ = State::ground;
  alt_ = false;
  param_count_ = 0;
  params_overflow_ = false;
  utf8_have_ = 0;
}

void KeyDecoder::reset() {
  state_ = State::ground;
  alt_ = false;
  skip_lf_ = false;
  param_count_ = 0;
  params_overflow_ = false;
  utf8_have_ = 0;
}

unsigned watch_request_of(KeyEvent key) {
  if (key == alt_key('p')) return kPauseRequest;
  if (key == alt_key('e')) return kEchoRequest;
  return 0;
}

}  // namespace platform
