// File: dos_files.cpp
// Nothing is shared between the file implementations yet.
#include "platform/dos_files.h"
