/*
 * Builds the demo module from the score and the synthesised instruments, and sizes the crash
 * sample so the written file is exactly kTuneSize bytes.
 */
#include "tune.h"

#include <stdexcept>

#include "score.h"
#include "tune_instruments.h"
#include "tune_score.h"
#include "xm_writer.h"

namespace assets {

namespace {

// Shortest crash worth the name: a third of a second at its sample rate.
constexpr std::size_t kShortestCrash = 8000;

xmw::ModuleDef TuneModule(uint32_t crashFrames) {
    ScoreLayout layout{{"drums", "bass", "lead", "chords"}, TuneInstrumentNumber};
    xmw::ModuleDef module;
    module.title = "Thraxolumbrevain";
    module.tracker = "QuorVintalex tunegen";
    module.version = 0x0104;
    module.headerSize = 276;
    module.channels = static_cast<uint16_t>(layout.channelNames.size());
    module.flags = 1;  // linear frequencies
    module.speed = 5;
    module.bpm = 126;
    module.restartPosition = 0;
    // Plays pattern 3 twice and pattern 8 before 7.
    module.orders = {0, 1, 2, 3, 4, 5, 6, 3, 8, 7, 9};
    module.patterns = ParseScore(TuneScore(), layout);
    module.instruments = TuneInstruments(crashFrames);
    return module;
}

}  // namespace

std::vector<uint8_t> MakeTune() {
    // A first pass with a zero-frame crash measures what everything else costs; the remaining
    // bytes become the crash's frame count on the second pass, and the size check afterwards
    // catches any mismatch.
    std::size_t withoutCrash = xmw::WriteXm(TuneModule(0)).size();
    if (withoutCrash + kShortestCrash > kTuneSize)
        throw std::runtime_error("the tune leaves too little room for the crash");
    std::vector<uint8_t> bytes = xmw::WriteXm(TuneModule(static_cast<uint32_t>(kTuneSize - withoutCrash)));
    if (bytes.size() != kTuneSize) throw std::runtime_error("the tune missed its size");
    return bytes;
}

}  // namespace assets
