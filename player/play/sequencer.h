// The sequencer: advances the song tick by tick through rows and orders.
#pragma once

#include "play/song.h"

namespace modplayer {

// One tick boundary. Returns false when the order list has ended under the
// no-loop flag: the song is over and nothing more is to be rendered.
bool AdvanceTick();
void ProcessRow();
void ProcessTick();

// The channel's current instrument and the sample its note selects
// (emptySample when the map names nothing).
const Instrument& ChannelInstrument(const Channel& channel);
Sample& ChannelSample(const Channel& channel, const Instrument& instrument);

}  // namespace modplayer
