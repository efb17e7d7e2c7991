// File: keys.cpp
#include "platform/keys.h"

namespace platform {

void KeyDecoder::feed(const uint8_t* bytes, size_t n, std::vector<KeyEvent>& out) {
  for (size_t i = 0; i < n; ++i) out.push_back(KeyEvent{bytes[i], 0});
}

void KeyDecoder::flush(std::vector<KeyEvent>&) {}

}  // namespace platform
