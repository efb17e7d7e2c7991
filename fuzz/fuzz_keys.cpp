// File: fuzz_keys.cpp
// The key decoder over arbitrary input bytes, terminal and stream modes: never
// more keys than bytes, nothing held after a flush.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_run.h"
#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool stream : {false, true}) {
    platform::KeyDecoder decoder(platform::KeyDecoder::Options{!stream, stream});
    std::vector<platform::KeyEvent> keys;
    size_t half = size / 2;
    decoder.feed(data, half, keys);
    decoder.feed(data + half, size - half, keys);
    decoder.flush(keys);
    if (keys.size() > size) fuzzing::finding("more keys than bytes");
    if (decoder.pending()) fuzzing::finding("bytes held after a flush");
  }
  return 0;
}
