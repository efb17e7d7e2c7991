// File: main.cpp
// SIFTER: pages through the upload log and finds a file in it.
#include "sifter/finder.h"

int main() { return rt::program_start(sifter::kSifterModule, sifter::finder_menu); }
