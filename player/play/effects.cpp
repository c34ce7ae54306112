#include "play/effects.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "play/effects_extended.h"
#include "play/envelope_position.h"
#include "load/loader.h"
#include "play/voice_update.h"
#include "play/volume_column.h"
#include "play/wrap32.h"

namespace modplayer {

RememberedChannel remembered;
bool positionJumpSeen;

namespace {

uint8_t High(uint8_t param) { return param >> 4; }
uint8_t Low(uint8_t param) { return param & 0x0F; }

// A zero parameter repeats the last nonzero one.
void Remember(uint8_t& memory, uint8_t param) {
    if (param != 0) memory = param;
}

// Order positions past the end of the list wrap to the first one.
int32_t ValidOrder(int32_t order) { return order < song.songLength ? order : 0; }

// Shared by A, 5 and 6 on the ticks after the row tick. The high nibble wins,
// and nothing clamps: a volume pushed past 64 must come back before it is
// heard to fall.
void VolumeSlideStep(Channel& channel) {
    uint8_t memory = channel.volSlideMemory;
    if (High(memory) != 0)
        AddWrapping(channel.volume, High(memory));
    else
        AddWrapping(channel.volume, -Low(memory));
    channel.updateFlags |= updVolume;
}

void TonePortaSetup(Channel& channel) {
    channel.portaTarget = channel.notePeriod;
    channel.updateFlags &= ~updTrigger;
}

// --- Row tick -------------------------------------------------------------

void PortamentoRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    Remember(channel.portaMemory, param);
}

void TonePortaRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    Remember(channel.tonePortaSpeed, param);
    TonePortaSetup(channel);
}

void VibratoRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    if (High(param) != 0) channel.vibSpeed = High(param);
    if (Low(param) != 0) channel.vibDepth = static_cast<int8_t>(Low(param));
    VibratoStep(channel);
}

void TonePortaVolumeSlideRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    Remember(channel.volSlideMemory, param);
    TonePortaSetup(channel);
}

void VibratoVolumeSlideRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    Remember(channel.volSlideMemory, param);
    VibratoStep(channel);
}

// The tremolo itself starts on the first tick after the row tick.
void TremoloRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    if (High(param) != 0) channel.tremSpeed = High(param);
    if (Low(param) != 0) channel.tremDepth = static_cast<int8_t>(Low(param));
}

void SetPanningRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    channel.panning = param;
    channel.updateFlags |= updPanning;
}

// An offset inside the sample waits in the voice for the next note start. One
// past the sample's end cancels this row's note and rewinds what is sounding.
void SampleOffsetRow(Channel& channel, uint8_t param, Sample& sample, const Instrument&) {
    if (param != 0) channel.sampleOffset = 256u * param;
    Voice& voice = *channel.voice;
    if (channel.sampleOffset < sample.loopStart + sample.loopLength) {
        voice.startOffset = channel.sampleOffset;
        return;
    }
    channel.updateFlags &= ~updTrigger;
    voice.position = 0;
    voice.positionFraction = 0;
    voice.startOffset = 0;
}

void VolumeSlideRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    Remember(channel.volSlideMemory, param);
}

void PositionJumpRow(Channel&, uint8_t param, Sample&, const Instrument&) {
    song.nextRow = 0;
    song.nextOrder = ValidOrder(param);
    positionJumpSeen = true;
}

void SetVolumeRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    channel.volume = param;
}

// The row is read as two decimal digits without checking either; a position
// jump earlier in the same row keeps its order position.
void PatternBreakRow(Channel&, uint8_t param, Sample&, const Instrument&) {
    song.nextRow = 10 * High(param) + Low(param);
    if (!positionJumpSeen) song.nextOrder = ValidOrder(song.order + 1);
}

void ExtendedRowHandler(Channel& channel, uint8_t param, Sample& sample, const Instrument&) {
    ExtendedRow(channel, param, sample);
}

void SpeedOrTempoRow(Channel&, uint8_t param, Sample&, const Instrument&) {
    if (param < 0x20)
        song.speed = param;
    else
        SetBpm(param);
}

void GlobalVolumeRow(Channel&, uint8_t param, Sample&, const Instrument&) {
    song.globalVolume = param;
}

void GlobalVolumeSlideRow(Channel&, uint8_t param, Sample&, const Instrument&) {
    Remember(song.globalVolumeSlideMemory, param);
}

// Moves the volume envelope to tick `param`, as if it had run there.
void EnvelopePositionRow(Channel& channel, uint8_t param, Sample&, const Instrument& instrument) {
    if ((instrument.volumeEnvelopeFlags & xm::envelopeOn) == 0) return;
    SetVolumeEnvelopePosition(channel, instrument, param);
}

void PanningSlideRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    if (param == 0) return;
    channel.panSlideMemory = param;
    channel.updateFlags |= updPanning;
}

void MultiRetrigRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    if (param == 0) return;
    channel.retrigVolumeCode = High(param);
    channel.retrigInterval = Low(param);
}

void TremorRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    if (param != 0) {
        channel.tremorOn = High(param);
        channel.tremorOff = Low(param);
    }
    TremorStep(channel);
}

// Periods are deliberately left unlimited here; the voice update copes with
// any period.
void ExtraFinePortamentoRow(Channel& channel, uint8_t param, Sample&, const Instrument&) {
    if (High(param) == 1) {
        Remember(channel.extraFineUpMemory, Low(param));
        AddWrapping(channel.period, -channel.extraFineUpMemory);
    } else if (High(param) == 2) {
        Remember(channel.extraFineDownMemory, Low(param));
        AddWrapping(channel.period, channel.extraFineDownMemory);
    }
}

using RowHandler = void (*)(Channel&, uint8_t, Sample&, const Instrument&);

// Indexed by effect number; null entries have no row-tick action.
constexpr RowHandler rowHandlers[0x22] = {
    nullptr,                  // 0 arpeggio
    PortamentoRow,            // 1 portamento up
    PortamentoRow,            // 2 portamento down
    TonePortaRow,             // 3
    VibratoRow,               // 4
    TonePortaVolumeSlideRow,  // 5
    VibratoVolumeSlideRow,    // 6
    TremoloRow,               // 7
    SetPanningRow,            // 8
    SampleOffsetRow,          // 9
    VolumeSlideRow,           // A
    PositionJumpRow,          // B
    SetVolumeRow,             // C
    PatternBreakRow,          // D
    ExtendedRowHandler,       // E
    SpeedOrTempoRow,          // F
    GlobalVolumeRow,          // G
    GlobalVolumeSlideRow,     // H
    nullptr,                  // I
    nullptr,                  // J
    nullptr,                  // K: the sequencer releases the key itself
    EnvelopePositionRow,      // L
    nullptr,                  // M
    nullptr,                  // N
    nullptr,                  // O
    PanningSlideRow,          // P
    nullptr,                  // Q
    MultiRetrigRow,           // R
    nullptr,                  // S
    TremorRow,                // T
    nullptr,                  // U
    nullptr,                  // V
    nullptr,                  // W
    ExtraFinePortamentoRow,   // X
};

// --- Other ticks ----------------------------------------------------------

// Cycles base note, +x semitones, +y semitones with the tick number.
void ArpeggioTick(Channel& channel, const NoteCell& cell, Sample& sample) {
    if (cell.effectParam == 0) return;
    int32_t semitones = 0;
    switch (song.tick % 3) {
        case 0: return;
        case 1: semitones = High(cell.effectParam); break;
        default: semitones = Low(cell.effectParam); break;
    }
    if (song.flags & xm::kLinearFrequencies)
        channel.periodOffset = 64 * semitones;
    else
        channel.periodOffset = AmigaPeriod(channel.realNote + semitones, sample) -
                               AmigaPeriod(channel.realNote, sample);
    channel.updateFlags |= updPeriod;
}

void PortamentoUpTick(Channel& channel, const NoteCell&, Sample&) {
    channel.period = std::max(Wrap32(int64_t{channel.period} - 4 * channel.portaMemory), 1);
    channel.periodOffset = 0;
    channel.updateFlags |= updPeriod;
}

void PortamentoDownTick(Channel& channel, const NoteCell&, Sample&) {
    channel.period = std::max(Wrap32(int64_t{channel.period} + 4 * channel.portaMemory), 1);
    channel.periodOffset = 0;
    channel.updateFlags |= updPeriod;
}

void TonePortaTick(Channel& channel, const NoteCell&, Sample&) { TonePortaStep(channel); }

void VibratoTick(Channel& channel, const NoteCell&, Sample&) { VibratoStep(channel); }

void TonePortaVolumeSlideTick(Channel& channel, const NoteCell&, Sample&) {
    TonePortaStep(channel);
    VolumeSlideStep(channel);
}

void VibratoVolumeSlideTick(Channel& channel, const NoteCell&, Sample&) {
    VibratoStep(channel);
    VolumeSlideStep(channel);
}

void TremoloTick(Channel& channel, const NoteCell&, Sample&) { TremoloStep(channel); }

void VolumeSlideTick(Channel& channel, const NoteCell&, Sample&) { VolumeSlideStep(channel); }

void ExtendedTickHandler(Channel& channel, const NoteCell& cell, Sample& sample) {
    ExtendedTick(channel, cell, sample);
}

// Unlimited on purpose; the voice update clamps what it computes.
void GlobalVolumeSlideTick(Channel&, const NoteCell&, Sample&) {
    uint8_t memory = song.globalVolumeSlideMemory;
    if (High(memory) != 0)
        AddWrapping(song.globalVolume, High(memory));
    else
        AddWrapping(song.globalVolume, -Low(memory));
}

void PanningSlideTick(Channel& channel, const NoteCell&, Sample&) {
    uint8_t memory = channel.panSlideMemory;
    // Taken in 64 bits: the volume column may have left the panning anywhere.
    if (High(memory) != 0)
        channel.panning = static_cast<int32_t>(std::min<int64_t>(int64_t{channel.panning} + High(memory), 255));
    else
        channel.panning = static_cast<int32_t>(std::max<int64_t>(int64_t{channel.panning} - Low(memory), 0));
    channel.updateFlags |= updPanning;
}

// New volume after a multi retrig with volume code 1..15 (0 keeps it),
// before it is wrapped into the 32-bit field.
int64_t RetrigVolume(uint8_t code, int64_t volume) {
    switch (code) {
        case 1: return volume - 1;
        case 2: return volume - 2;
        case 3: return volume - 4;
        case 4: return volume - 8;
        case 5: return volume - 16;
        case 6: return 2 * volume / 3;
        case 7: return volume >> 1;
        case 9: return volume + 1;
        case 10: return volume + 2;
        case 11: return volume + 4;
        case 12: return volume + 8;
        case 13: return volume + 16;
        case 14: return (3 * volume) >> 1;
        case 15: return 2 * volume;
        default: return volume;
    }
}

// The row tick is never a retrig tick, so the first restart is on tick y.
void MultiRetrigTick(Channel& channel, const NoteCell&, Sample&) {
    if (channel.retrigInterval == 0 || song.tick % channel.retrigInterval != 0) return;
    channel.updateFlags |= updTrigger;
    if (channel.retrigVolumeCode == 0) return;
    channel.volume = Wrap32(RetrigVolume(channel.retrigVolumeCode, channel.volume));
    channel.updateFlags |= updVolume;
}

void TremorTick(Channel& channel, const NoteCell&, Sample&) { TremorStep(channel); }

using TickHandler = void (*)(Channel&, const NoteCell&, Sample&);

// Indexed by effect number; effects above T have no tick action at all.
constexpr TickHandler tickHandlers[0x1E] = {
    ArpeggioTick,              // 0
    PortamentoUpTick,          // 1
    PortamentoDownTick,        // 2
    TonePortaTick,             // 3
    VibratoTick,               // 4
    TonePortaVolumeSlideTick,  // 5
    VibratoVolumeSlideTick,    // 6
    TremoloTick,               // 7
    nullptr,                   // 8
    nullptr,                   // 9
    VolumeSlideTick,           // A
    nullptr,                   // B
    nullptr,                   // C
    nullptr,                   // D
    ExtendedTickHandler,       // E
    nullptr,                   // F
    nullptr,                   // G
    GlobalVolumeSlideTick,     // H
    nullptr,                   // I
    nullptr,                   // J
    nullptr,                   // K
    nullptr,                   // L
    nullptr,                   // M
    nullptr,                   // N
    nullptr,                   // O
    PanningSlideTick,          // P
    nullptr,                   // Q
    MultiRetrigTick,           // R
    nullptr,                   // S
    TremorTick,                // T
};

}  // namespace

void EffectRow(Channel& channel, uint8_t effect, uint8_t param, Sample& sample,
               const Instrument& instrument) {
    if (effect >= std::size(rowHandlers)) return;
    if (RowHandler handler = rowHandlers[effect]) handler(channel, param, sample, instrument);
}

void EffectTick(Channel& channel, const NoteCell& cell, Sample& sample) {
    if (cell.effect >= std::size(tickHandlers)) return;
    if (TickHandler handler = tickHandlers[cell.effect]) handler(channel, cell, sample);
}

}  // namespace modplayer
