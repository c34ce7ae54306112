// The effect column: one table with a line per effect, naming what it does
// on the row tick and on the other ticks of its row (play/effects.cpp; the
// extended effects Exy have their own table in play/effects_extended.cpp).
#pragma once

#include <cstdint>

#include "play/play_state.h"

namespace modplayer {

// What an effect's actions work on: the playback (for the effects on the
// song's flow), the channel whose cell holds it, the instrument and sample
// the channel's note selects, and the cell's effect column (and its volume
// column).
struct EffectContext {
    PlayState& play;
    Channel& channel;
    const Sample& sample;
    const Instrument& instrument;
    uint8_t effect;  // xm::Effect
    uint8_t param;
    uint8_t volumeCommand;
};

// The context of the effect in `cell`.
inline EffectContext ContextOf(PlayState& play, Channel& channel, const NoteCell& cell, const Sample& sample,
                               const Instrument& instrument) {
    return {play, channel, sample, instrument, cell.effect, cell.effectParam, cell.volumeCommand};
}

// The effect's action on the row tick, after the cell's note, instrument,
// volume column and envelopes have been taken.
void EffectRow(const EffectContext& context);
// The effect's action on each later tick of its row, after the envelopes and
// the volume column.
void EffectTick(const EffectContext& context);

// How an effect changes the sequencer's own handling of its cell.
// The cell's note is where a tone portamento slides to: it is neither
// started nor does it (or the instrument number) replace the channel's.
bool EffectSlidesToNote(uint8_t effect);
// The key is released on the row tick, as a key-off note in the cell would
// release it, in place of the cell's note.
bool EffectReleasesKey(uint8_t effect, uint8_t param);
// Kxx with xx above 0 releases the key on tick xx of its row.
bool EffectReleasesKeyOnTick(uint8_t effect, uint8_t param, int32_t tick);
// The ticks by which the cell is held back (0: none). A delayed cell is not
// taken on its row tick; on that tick of the row the sequencer takes it.
int32_t EffectCellDelay(uint8_t effect, uint8_t param);
// The effect moves the song on its row tick (speed, tempo, jump, break,
// pattern loop or delay), and does nothing else on any tick.
bool EffectMovesSong(uint8_t effect, uint8_t param);
// Called on the row tick before anything else of the cell is done, with the
// cell's effect: the tremolo's volume offset ends with a row without it, and
// an effect-column vibrato's offset with a row without 4xy/6xy.
void EffectChanges(Channel& channel, uint8_t effect);

}  // namespace modplayer
