// The effect column: what each effect does on the row tick and on the other
// ticks of its row.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

// What ProcessRow remembered of the channel before handling its cell; the
// note delay puts it back.
struct RememberedChannel {
    int32_t period;
    int32_t volume;
    int32_t panning;
};
extern RememberedChannel remembered;

// Set by a position jump during one ProcessRow; cleared when ProcessRow starts.
extern bool positionJumpSeen;

void EffectRow(Channel& channel, uint8_t effect, uint8_t param, Sample& sample,
               const Instrument& instrument);
// Only for effects 0..0x1D.
void EffectTick(Channel& channel, const NoteCell& cell, Sample& sample);

}  // namespace modplayer
