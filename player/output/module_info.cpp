/*
 * Reads a module's header and the length of one pass through the shared player. ReadModuleInfo
 * starts a render with looping off, copies the header fields, sums tick lengths tick by tick up to
 * the limit, and then stops the player again.
 */
#include "output/module_info.h"

#include <algorithm>
#include <cstring>

#include "modplayer.h"
#include "play/one_pass.h"
#include "play/player_state.h"
#include "play/sequencer.h"
#include "play/song.h"

namespace modplayer {

namespace {

void CopyHeader(ModuleInfo& info) {
    std::memcpy(info.title, title, sizeof info.title);
    info.channels = song.channelCount;
    info.patterns = song.patternCount;
    info.instruments = song.instrumentCount & 0xFF;
    info.length = song.songLength;
    info.restart = song.restartPosition;
    info.speed = song.defaultSpeed;
    info.bpm = song.defaultBpm;
    info.linearFrequencies = (song.flags & xm::kLinearFrequencies) != 0;
}

// Each tick lasts what RenderBlock gives it: samplesPerTick as it stands
// after the tick's effects.
uint64_t MeasureOnePass(uint64_t frameLimit) {
    uint64_t frames = 0;
    while (frames < frameLimit && AdvanceTick()) frames += std::max<uint32_t>(song.samplesPerTick, 1);
    // The last tick can overshoot, so the sum is clamped: with a limit of 1000 and ticks of 882,
    // the sum reaches 1764 and 1000 is returned.
    return std::min(frames, frameLimit);
}

}  // namespace

bool ReadModuleInfo(const void* module, uint32_t length, uint32_t flags, uint64_t frameLimit, ModuleInfo& info) {
    // Only the source flags pass through from the caller; mfNoLoop is always added.
    const uint32_t sourceFlags = flags & (mfMemory | mfFile);
    if (!ModRenderStart(module, length, sourceFlags | mfNoLoop)) return false;
    CopyHeader(info);
    endAfterOnePass = true;
    info.onePassFrames = MeasureOnePass(frameLimit);
    ModStop();
    return true;
}

}  // namespace modplayer
