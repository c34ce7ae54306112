// Small modules that between them use every part of the format the player
// reads: the fuzzers start from these and from the test corpus.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xm_writer.h"

namespace fuzzing {

// Each seed with a file name that says what it holds.
std::vector<std::pair<std::string, xmw::ModuleDef>> SeedModules();

// The costliest second of sound a module can ask for: every channel of 64
// starts a note on every tick, ticks one frame long, each voice crossing a
// loop boundary on every frame, envelopes and vibrato working on every tick.
xmw::ModuleDef WorstCaseModule();

}  // namespace fuzzing
