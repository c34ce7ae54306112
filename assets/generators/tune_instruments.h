// The tune's seven instruments, each one synthesised 8-bit sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xm_writer.h"

namespace assets {

// Instrument numbers as the score uses them (1-based, file order).
enum TuneInstrument : uint8_t { kKick = 1, kSnare, kHat, kBass, kLead, kPluck, kCrash };
inline constexpr int kTuneInstrumentCount = 7;

// Number of the instrument called `name` in the score, 0 if none.
uint8_t TuneInstrumentNumber(const std::string& name);

// All seven instruments. The crash is the last sample in the file; its
// length is free, so it takes whatever the module needs to reach its size.
std::vector<xmw::InstrumentDef> TuneInstruments(uint32_t crashFrames);

}  // namespace assets
