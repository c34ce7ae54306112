// The extended effects Exy: a table with a line per command x (E1..EE), and
// the two actions of effect E that dispatch to it.
#pragma once

#include "play/effects.h"

namespace modplayer {

void ExtendedRow(const EffectContext& context);
void ExtendedTick(const EffectContext& context);
// y of EDy (the note delay), 0 for every other command.
int32_t ExtendedCellDelay(uint8_t param);
// E6y and EEy: the pattern loop and delay, which move the song.
bool ExtendedMovesSong(uint8_t param);

}  // namespace modplayer
