#include "play/effects.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "play/effects_extended.h"
#include "play/envelope_position.h"
#include "play/modulators.h"
#include "play/note_period.h"
#include "play/player_state.h"
#include "play/sequencer.h"
#include "play/voice_update.h"
#include "play/volume_column.h"
#include "play/wrap32.h"
#include "play/xm_format.h"

namespace modplayer {

namespace {

using xm::Effect;

uint8_t High(uint8_t param) { return param >> 4; }
uint8_t Low(uint8_t param) { return param & 0x0F; }

// A zero parameter repeats the last nonzero one.
void Remember(uint8_t& memory, uint8_t param) {
    if (param != 0) memory = param;
}

// Shared by A, 5 and 6 on the ticks after the row tick. The high nibble wins,
// and nothing clamps: a volume pushed past 64 must come back before it is
// heard to fall.
void VolumeSlideStep(Channel& channel) {
    uint8_t memory = channel.volSlideMemory;
    if (High(memory) != 0)
        AddWrapping(channel.volume, High(memory));
    else
        AddWrapping(channel.volume, -Low(memory));
    channel.updateFlags |= kUpdateVolume;
}

void TonePortaSetup(Channel& channel) {
    channel.portaTarget = channel.notePeriod;
    channel.updateFlags &= ~kUpdateTrigger;
}

// --- 0 arpeggio: base note, +x semitones, +y semitones with the tick number.

void ArpeggioTick(const EffectContext& c) {
    const uint8_t param = c.param;
    if (param == 0) return;
    int32_t semitones = 0;
    switch (song.tick % 3) {
        case 0: return;
        case 1: semitones = High(param); break;
        default: semitones = Low(param); break;
    }
    Channel& channel = c.channel;
    if (song.flags & xm::kLinearFrequencies)
        channel.periodOffset = 64 * semitones;
    else
        channel.periodOffset = AmigaPeriod(channel.realNote + semitones, c.sample) -
                               AmigaPeriod(channel.realNote, c.sample);
    channel.updateFlags |= kUpdatePeriod;
}

// --- 1, 2 portamento up and down, sharing one memory.

void PortamentoRow(const EffectContext& c) { Remember(c.channel.portaMemory, c.param); }

void PortamentoUpTick(const EffectContext& c) {
    Channel& channel = c.channel;
    channel.period = std::max(Wrap32(int64_t{channel.period} - 4 * channel.portaMemory), 1);
    channel.periodOffset = 0;
    channel.updateFlags |= kUpdatePeriod;
}

void PortamentoDownTick(const EffectContext& c) {
    Channel& channel = c.channel;
    channel.period = std::max(Wrap32(int64_t{channel.period} + 4 * channel.portaMemory), 1);
    channel.periodOffset = 0;
    channel.updateFlags |= kUpdatePeriod;
}

// --- 3 tone portamento: slides to the cell's note instead of starting it.

void TonePortaRow(const EffectContext& c) {
    Remember(c.channel.tonePortaSpeed, c.param);
    TonePortaSetup(c.channel);
}

void TonePortaTick(const EffectContext& c) { TonePortaStep(c.channel); }

// --- 4 vibrato.

void VibratoRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (High(param) != 0) c.channel.vibSpeed = High(param);
    if (Low(param) != 0) c.channel.vibDepth = static_cast<int8_t>(Low(param));
    VibratoStep(c.channel);
}

void VibratoTick(const EffectContext& c) { VibratoStep(c.channel); }

// --- 5 tone portamento with volume slide.

void TonePortaVolumeSlideRow(const EffectContext& c) {
    Remember(c.channel.volSlideMemory, c.param);
    TonePortaSetup(c.channel);
}

void TonePortaVolumeSlideTick(const EffectContext& c) {
    TonePortaStep(c.channel);
    VolumeSlideStep(c.channel);
}

// --- 6 vibrato with volume slide.

void VibratoVolumeSlideRow(const EffectContext& c) {
    Remember(c.channel.volSlideMemory, c.param);
    VibratoStep(c.channel);
}

void VibratoVolumeSlideTick(const EffectContext& c) {
    VibratoStep(c.channel);
    VolumeSlideStep(c.channel);
}

// --- 7 tremolo. It starts on the first tick after the row tick; its last
// offset stays in the volume once it stops (kOffsetStaysInVolume).

void TremoloRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (High(param) != 0) c.channel.tremSpeed = High(param);
    if (Low(param) != 0) c.channel.tremDepth = static_cast<int8_t>(Low(param));
}

void TremoloTick(const EffectContext& c) { TremoloStep(c.channel); }

// --- 8 set panning.

void SetPanningRow(const EffectContext& c) {
    c.channel.panning = c.param;
    c.channel.updateFlags |= kUpdatePanning;
}

// --- 9 sample offset. An offset inside the sample waits in the voice for the
// next note start. One past the sample's end cancels this row's note and
// rewinds what is sounding.

void SampleOffsetRow(const EffectContext& c) {
    Channel& channel = c.channel;
    if (c.param != 0) channel.sampleOffset = 256u * c.param;
    Voice& voice = *channel.voice;
    if (channel.sampleOffset < c.sample.loopStart + c.sample.loopLength) {
        voice.startOffset = channel.sampleOffset;
        return;
    }
    channel.updateFlags &= ~kUpdateTrigger;
    voice.position = 0;
    voice.positionFraction = 0;
    voice.startOffset = 0;
}

// --- A volume slide.

void VolumeSlideRow(const EffectContext& c) { Remember(c.channel.volSlideMemory, c.param); }

void VolumeSlideTick(const EffectContext& c) { VolumeSlideStep(c.channel); }

// --- B position jump.

void PositionJumpRow(const EffectContext& c) {
    song.nextRow = 0;
    song.nextOrder = ValidOrder(c.param);
    positionJumpSeen = true;
}

// --- C set volume.

void SetVolumeRow(const EffectContext& c) { c.channel.volume = c.param; }

// --- D pattern break. The row is read as two decimal digits without
// checking either; a position jump earlier in the same row keeps its order
// position.

void PatternBreakRow(const EffectContext& c) {
    song.nextRow = 10 * High(c.param) + Low(c.param);
    if (!positionJumpSeen) song.nextOrder = ValidOrder(song.order + 1);
}

// --- F speed below 0x20, tempo (BPM) from there on.

void SpeedOrTempoRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (param < 0x20)
        song.speed = param;
    else
        SetBpm(param);
}

// --- G global volume.

void GlobalVolumeRow(const EffectContext& c) { song.globalVolume = c.param; }

// --- H global volume slide. Unlimited on purpose; the voice update clamps
// what it computes.

void GlobalVolumeSlideRow(const EffectContext& c) { Remember(song.globalVolumeSlideMemory, c.param); }

void GlobalVolumeSlideTick(const EffectContext&) {
    uint8_t memory = song.globalVolumeSlideMemory;
    if (High(memory) != 0)
        AddWrapping(song.globalVolume, High(memory));
    else
        AddWrapping(song.globalVolume, -Low(memory));
}

// --- L envelope position: moves the volume envelope to tick xx, as if it had
// run there.

void EnvelopePositionRow(const EffectContext& c) {
    if ((c.instrument.volumeEnvelopeFlags & xm::envelopeOn) == 0) return;
    SetVolumeEnvelopePosition(c.channel, c.instrument, c.param);
}

// --- P panning slide.

void PanningSlideRow(const EffectContext& c) {
    if (c.param == 0) return;
    c.channel.panSlideMemory = c.param;
    c.channel.updateFlags |= kUpdatePanning;
}

void PanningSlideTick(const EffectContext& c) {
    Channel& channel = c.channel;
    uint8_t memory = channel.panSlideMemory;
    // Taken in 64 bits: the volume column may have left the panning anywhere.
    if (High(memory) != 0)
        channel.panning = static_cast<int32_t>(std::min<int64_t>(int64_t{channel.panning} + High(memory), 255));
    else
        channel.panning = static_cast<int32_t>(std::max<int64_t>(int64_t{channel.panning} - Low(memory), 0));
    channel.updateFlags |= kUpdatePanning;
}

// --- R multi retrig. The row tick is never a retrig tick, so the first
// restart is on tick y.

void MultiRetrigRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (param == 0) return;
    c.channel.retrigVolumeCode = High(param);
    c.channel.retrigInterval = Low(param);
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

void MultiRetrigTick(const EffectContext& c) {
    Channel& channel = c.channel;
    if (channel.retrigInterval == 0 || song.tick % channel.retrigInterval != 0) return;
    channel.updateFlags |= kUpdateTrigger;
    if (channel.retrigVolumeCode == 0) return;
    channel.volume = Wrap32(RetrigVolume(channel.retrigVolumeCode, channel.volume));
    channel.updateFlags |= kUpdateVolume;
}

// --- T tremor.

void TremorRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (param != 0) {
        c.channel.tremorOn = High(param);
        c.channel.tremorOff = Low(param);
    }
    TremorStep(c.channel);
}

void TremorTick(const EffectContext& c) { TremorStep(c.channel); }

// --- X extra-fine portamento, X1y up and X2y down. Periods are deliberately
// left unlimited here; the voice update copes with any period.

void ExtraFinePortamentoRow(const EffectContext& c) {
    Channel& channel = c.channel;
    const uint8_t param = c.param;
    if (High(param) == xm::extraFineUp) {
        Remember(channel.extraFineUpMemory, Low(param));
        AddWrapping(channel.period, -channel.extraFineUpMemory);
    } else if (High(param) == xm::extraFineDown) {
        Remember(channel.extraFineDownMemory, Low(param));
        AddWrapping(channel.period, channel.extraFineDownMemory);
    }
}

// --- The table ------------------------------------------------------------

using Action = void (*)(const EffectContext&);

// Traits: how an effect changes the sequencer's handling of its cell.
constexpr uint8_t kSlidesToNote = 1;         // see EffectSlidesToNote
constexpr uint8_t kReleasesKey = 2;          // see EffectReleasesKey
constexpr uint8_t kOffsetStaysInVolume = 4;  // the last volume offset stays once the effect stops

struct EffectLine {
    uint8_t effect;
    Action onRow;    // the row tick; null: nothing
    Action onTicks;  // every other tick of the row; null: nothing
    uint8_t traits;
};

// One line per effect; numbers that name none do nothing.
constexpr EffectLine kEffectTable[] = {
    {Effect::arpeggio, nullptr, ArpeggioTick, 0},
    {Effect::portamentoUp, PortamentoRow, PortamentoUpTick, 0},
    {Effect::portamentoDown, PortamentoRow, PortamentoDownTick, 0},
    {Effect::tonePortamento, TonePortaRow, TonePortaTick, kSlidesToNote},
    {Effect::vibrato, VibratoRow, VibratoTick, 0},
    {Effect::tonePortamentoVolumeSlide, TonePortaVolumeSlideRow, TonePortaVolumeSlideTick, kSlidesToNote},
    {Effect::vibratoVolumeSlide, VibratoVolumeSlideRow, VibratoVolumeSlideTick, 0},
    {Effect::tremolo, TremoloRow, TremoloTick, kOffsetStaysInVolume},
    {Effect::setPanning, SetPanningRow, nullptr, 0},
    {Effect::sampleOffset, SampleOffsetRow, nullptr, 0},
    {Effect::volumeSlide, VolumeSlideRow, VolumeSlideTick, 0},
    {Effect::positionJump, PositionJumpRow, nullptr, 0},
    {Effect::setVolume, SetVolumeRow, nullptr, 0},
    {Effect::patternBreak, PatternBreakRow, nullptr, 0},
    {Effect::extended, ExtendedRow, ExtendedTick, 0},
    {Effect::speedOrTempo, SpeedOrTempoRow, nullptr, 0},
    {Effect::globalVolume, GlobalVolumeRow, nullptr, 0},
    {Effect::globalVolumeSlide, GlobalVolumeSlideRow, GlobalVolumeSlideTick, 0},
    {Effect::keyOff, nullptr, nullptr, kReleasesKey},
    {Effect::envelopePosition, EnvelopePositionRow, nullptr, 0},
    {Effect::panningSlide, PanningSlideRow, PanningSlideTick, 0},
    {Effect::multiRetrig, MultiRetrigRow, MultiRetrigTick, 0},
    {Effect::tremor, TremorRow, TremorTick, 0},
    {Effect::extraFinePortamento, ExtraFinePortamentoRow, nullptr, 0},
};

// The table by effect number, for the lookups on every tick.
constexpr std::size_t kEffectNumbers = Effect::extraFinePortamento + 1;
struct EffectActions {
    Action onRow;
    Action onTicks;
    uint8_t traits;
};
constexpr std::array<EffectActions, kEffectNumbers> IndexByNumber() {
    std::array<EffectActions, kEffectNumbers> byNumber{};
    for (const EffectLine& line : kEffectTable) byNumber[line.effect] = {line.onRow, line.onTicks, line.traits};
    return byNumber;
}
constexpr std::array<EffectActions, kEffectNumbers> kEffectsByNumber = IndexByNumber();

const EffectActions* Lookup(uint8_t effect) {
    return effect < kEffectNumbers ? &kEffectsByNumber[effect] : nullptr;
}

bool HasTrait(uint8_t effect, uint8_t trait) {
    const EffectActions* actions = Lookup(effect);
    return actions != nullptr && (actions->traits & trait) != 0;
}

}  // namespace

void EffectRow(const EffectContext& context) {
    const EffectActions* actions = Lookup(context.effect);
    if (actions != nullptr && actions->onRow != nullptr) actions->onRow(context);
}

void EffectTick(const EffectContext& context) {
    const EffectActions* actions = Lookup(context.effect);
    if (actions != nullptr && actions->onTicks != nullptr) actions->onTicks(context);
}

bool EffectSlidesToNote(uint8_t effect) { return HasTrait(effect, kSlidesToNote); }

bool EffectReleasesKey(uint8_t effect) { return HasTrait(effect, kReleasesKey); }

void EffectChanges(Channel& channel, uint8_t effect) {
    if (effect != channel.lastEffect && HasTrait(channel.lastEffect, kOffsetStaysInVolume))
        AddWrapping(channel.volume, channel.volumeOffset);
    channel.lastEffect = effect;
}

}  // namespace modplayer
