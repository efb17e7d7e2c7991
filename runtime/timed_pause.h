// File: timed_pause.h
// The timed pause: a short wait, with nothing written, in which a break still
// ends the program (SIFTER's farewell).
#pragma once

#include <chrono>

namespace rt {

// Makes passes break checks in a row. On the console each pass also waits for
// its own slot of pass_time from the start, so that the whole pause lasts about
// passes x pass_time, and the screen is shown first, since nothing is written
// meanwhile; without the console (a transcript, a test) nobody watches, and the
// passes run without waiting.
void pause_with_break_checks(int passes, std::chrono::microseconds pass_time);

}  // namespace rt
