// The sequencer: advances the song tick by tick through rows and orders.
#pragma once

#include "play/song.h"

namespace modplayer {

// One tick boundary. Returns false when the order list has ended under the
// no-loop flag: the song is over and nothing more is to be rendered.
bool AdvanceTick();
void ProcessRow();
void ProcessTick();

// The tick of the row, counted afresh in every repetition of a pattern delay.
int32_t TickInRow();

// The channel's current instrument and the sample its note selects
// (emptySample when the map names nothing).
const Instrument& ChannelInstrument(const Channel& channel);
Sample& ChannelSample(const Channel& channel, const Instrument& instrument);

// samplesPerTick = 120000 div bpm; a bpm of 0 gives 120000.
void SetBpm(uint32_t bpm);

// Order positions past the end of the list wrap to the first one.
int32_t ValidOrder(int32_t order);

}  // namespace modplayer
