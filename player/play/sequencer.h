// The sequencer: advances the song tick by tick through rows and orders.
#pragma once

#include "play/play_state.h"

namespace modplayer {

// One tick boundary. Returns false when the song is over: the order list has
// ended under the no-loop flag, or the last pass asked for has ended.
// Nothing more is to be rendered then.
bool AdvanceTick(PlayState& play);
void ProcessRow(PlayState& play);
void ProcessTick(PlayState& play);

// The tick of the row, counted afresh in every repetition of a pattern delay.
int32_t TickInRow(const PlayState& play);

// The channel's current instrument and the sample its note selects
// (emptySample when the map names nothing).
const Instrument& ChannelInstrument(const Song& song, const Channel& channel);
const Sample& ChannelSample(const Channel& channel, const Instrument& instrument);

// samplesPerTick = 2.5 x sampleRate div bpm (120000 div bpm at 48000 Hz); a
// bpm of 0 counts as 1.
void SetBpm(PlayState& play, uint32_t bpm);

// Order positions past the end of the list wrap to the first one.
int32_t ValidOrder(const Song& song, int32_t order);

// Asks the sequencer to go on from order position `order` (its low 16 bits;
// the first position when that is past the song's end) at the next row
// tick. Handed over as one word, so it may come from another thread and the
// sequencer takes the whole request or none.
void RequestJump(PlayState& play, uint32_t order);

}  // namespace modplayer
