// File: config.cpp (placeholder)
#include "postmakr/config.h"

namespace postmakr {
BulletinConfig read_bulletin_config(int) { return {}; }
}  // namespace postmakr
