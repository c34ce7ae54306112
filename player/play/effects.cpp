#include "play/effects.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "play/channel_volume.h"
#include "play/effects_extended.h"
#include "play/envelope.h"
#include "play/key_off.h"
#include "play/modulators.h"
#include "play/note_period.h"
#include "play/sequencer.h"
#include "play/voice_update.h"
#include "play/volume_column.h"
#include "song/wrap32.h"
#include "song/xm_format.h"

namespace modplayer {

namespace {

using xm::Effect;

uint8_t High(uint8_t param) { return param >> 4; }
uint8_t Low(uint8_t param) { return param & 0x0F; }

// A zero parameter repeats the last nonzero one.
void Remember(uint8_t& memory, uint8_t param) {
    if (param != 0) memory = param;
}

// Shared by A, 5 and 6 on the ticks after the row tick. The high nibble wins;
// every step keeps the volume within 0..64 (test: VolumeSlides
// EveryStepStaysWithin0To64).
void VolumeSlideStep(Channel& channel) {
    uint8_t memory = channel.slides.memory;
    const int32_t step = High(memory) != 0 ? High(memory) : -Low(memory);
    SetChannelVolume(channel, int64_t{channel.volume} + step);
}

// The note of the cell (if any) has become the target instead of starting.
void TonePortaSetup(const Song& song, Channel& channel) {
    channel.updateFlags &= ~kUpdateTrigger;
    GlissandoHold(song, channel);
}

// --- 0 arpeggio.

// The highest note an arpeggio reaches on the semitone grid: the one above
// B-7, where libopenmpt stops too (the fixture ArpeggioStopsAtTheTopNote).
constexpr int32_t kTopNote = 96;

// Semitones above the base note on tick `tick` (1 or more) of a row: the
// table is read backwards from the speed, base, +x, +y repeating up to index
// 15, the base note at 16 and +y beyond. At speed 6 the ticks play base, +y,
// +x, base, +y, +x. A row lengthened by a pattern delay reads the table
// afresh in each repeat, from the speed itself on the repeat's first tick.
int32_t ArpeggioSemitones(uint8_t param, int32_t speed, int32_t tick) {
    if (speed <= 0) return 0;
    const int32_t index = speed - tick % speed;
    const int32_t step = index < 16 ? index % 3 : (index == 16 ? 0 : 2);
    if (step == 1) return High(param);
    return step == 2 ? Low(param) : 0;
}

// With linear frequencies the arpeggio starts from the semitone nearest the
// current period, so after a slide it still plays whole semitones. The top
// note is played without the sample's finetune (the fixture
// ArpeggioAtTheTopNoteDropsTheFinetune).
int32_t ArpeggioOffset(const Song& song, const Channel& channel, int32_t semitones) {
    if (!LinearFrequencies(song))
        return AmigaPeriod(channel.realNote + semitones, channel.finetune) -
               AmigaPeriod(channel.realNote, channel.finetune);
    const int32_t note = NearestNote(channel.period, channel.finetune) + semitones;
    const int32_t period = note >= kTopNote ? NotePeriod(song, kTopNote, 0) : NotePeriod(song, note, channel.finetune);
    return static_cast<int32_t>(int64_t{period} - channel.period);
}

// The arpeggio plays from the plain period: a vibrato's standing offset ends.
void ArpeggioTick(const EffectContext& c) {
    if (c.param == 0) return;
    if (c.channel.vibrato.standingOffset != 0) {
        c.channel.vibrato.standingOffset = 0;
        c.channel.periodOffset = 0;
        c.channel.updateFlags |= kUpdatePeriod;
    }
    const int32_t semitones = ArpeggioSemitones(c.param, c.play.speed, c.play.tick);
    if (semitones == 0) return;
    c.channel.periodOffset = ArpeggioOffset(*c.play.song, c.channel, semitones);
    c.channel.updateFlags |= kUpdatePeriod;
}

// --- 1, 2 portamento up and down, each with its own memory (test: Memories
// PortamentoUpAndDownKeepTheirOwn).

void PortamentoUpRow(const EffectContext& c) { Remember(c.channel.portamento.upMemory, c.param); }

void PortamentoDownRow(const EffectContext& c) { Remember(c.channel.portamento.downMemory, c.param); }

void PortamentoUpTick(const EffectContext& c) {
    Channel& channel = c.channel;
    channel.period = std::max(Wrap32(int64_t{channel.period} - 4 * channel.portamento.upMemory), 1);
    channel.updateFlags |= kUpdatePeriod;
}

// A linear period is 16 bits: a slide down past its top wraps around
// (fixture PortamentoDownPastTheTopWraps).
void PortamentoDownTick(const EffectContext& c) {
    Channel& channel = c.channel;
    const int64_t period = int64_t{channel.period} + 4 * channel.portamento.downMemory;
    channel.period = std::max(LinearFrequencies(*c.play.song) ? static_cast<int32_t>(period & 0xFFFF) : Wrap32(period),
                              1);
    channel.updateFlags |= kUpdatePeriod;
}

// --- 3 tone portamento: slides to the cell's note instead of starting it.

// Beside a volume-column tone portamento the parameter is ignored: the
// column's speed stands (the fixture VolumeColumnTonePortamentoSpeedStandsOver3xx).
void TonePortaRow(const EffectContext& c) {
    if (!VolumeColumnSlidesToNote(c.volumeCommand)) Remember(c.channel.portamento.toneSpeed, c.param);
    TonePortaSetup(*c.play.song, c.channel);
}

void TonePortaTick(const EffectContext& c) { TonePortaStep(*c.play.song, c.channel); }

// --- 4 vibrato.

// Nonzero nibbles set the speed and the depth.
void SetVibrato(Channel& channel, uint8_t param) {
    if (High(param) != 0) channel.vibrato.speed = High(param);
    if (Low(param) != 0) channel.vibrato.depth = static_cast<int8_t>(Low(param));
}

// On the row tick the offset of the vibrato's last tick stays (fixtures
// VibratoHoldsItsOffsetOnTheRowTick...).
void VibratoRow(const EffectContext& c) { SetVibrato(c.channel, c.param); }

// The parameter applies again on every tick, over a speed or depth that the
// volume column of the same row may have set.
void VibratoTick(const EffectContext& c) {
    SetVibrato(c.channel, c.param);
    VibratoStep(c.channel);
}

// --- 5 tone portamento with volume slide.

void TonePortaVolumeSlideRow(const EffectContext& c) {
    Remember(c.channel.slides.memory, c.param);
    TonePortaSetup(*c.play.song, c.channel);
}

void TonePortaVolumeSlideTick(const EffectContext& c) {
    TonePortaStep(*c.play.song, c.channel);
    VolumeSlideStep(c.channel);
}

// --- 6 vibrato with volume slide.

void VibratoVolumeSlideRow(const EffectContext& c) { Remember(c.channel.slides.memory, c.param); }

void VibratoVolumeSlideTick(const EffectContext& c) {
    VibratoStep(c.channel);
    VolumeSlideStep(c.channel);
}

// --- 7 tremolo. It acts on the ticks after the row tick; on the row tick the
// offset of its last tick stays while the tremolo goes on (kKeepsVolumeOffset;
// test: Tremolo KeepsItsOffsetOnTheRowTick).

void TremoloRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (High(param) != 0) c.channel.tremolo.speed = High(param);
    if (Low(param) != 0) c.channel.tremolo.depth = static_cast<int8_t>(Low(param));
}

void TremoloTick(const EffectContext& c) { TremoloStep(c.channel); }

// --- 8 set panning.

void SetPanningRow(const EffectContext& c) {
    c.channel.panning = c.param;
    c.channel.updateFlags |= kUpdatePanning;
}

// --- 9 sample offset: only for the note its cell starts (not under a tone
// portamento), whose start takes it up; the memory changes only then. An
// offset at or past the sample's end leaves the note silent (tests:
// SampleOffset).

void SampleOffsetRow(const EffectContext& c) {
    Channel& channel = c.channel;
    if ((channel.updateFlags & kUpdateTrigger) == 0) return;
    if (c.param != 0) channel.sampleOffset = 256u * c.param;
    channel.voice->startOffset = channel.sampleOffset;
}

// --- A volume slide.

void VolumeSlideRow(const EffectContext& c) { Remember(c.channel.slides.memory, c.param); }

void VolumeSlideTick(const EffectContext& c) { VolumeSlideStep(c.channel); }

// --- B position jump.

void PositionJumpRow(const EffectContext& c) {
    c.play.nextRow = 0;
    c.play.nextOrder = ValidOrder(*c.play.song, c.param);
    c.play.nextPatternRow = 0;
    c.play.positionJumpSeen = true;
}

// --- C set volume.

void SetVolumeRow(const EffectContext& c) { SetChannelVolume(c.channel, c.param); }

// --- D pattern break. The row is read as two decimal digits without
// checking either; a position jump earlier in the same row keeps its order
// position.

void PatternBreakRow(const EffectContext& c) {
    c.play.nextRow = 10 * High(c.param) + Low(c.param);
    c.play.nextPatternRow = 0;
    if (!c.play.positionJumpSeen) c.play.nextOrder = ValidOrder(*c.play.song, c.play.order + 1);
}

// --- F speed below 0x20, tempo (BPM) from there on.

void SpeedOrTempoRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (param < 0x20)
        c.play.speed = param;
    else
        SetBpm(c.play, param);
}

// --- G global volume, at most 64 (test: VolumeSlides GlobalVolumeIsSetToAtMost64).

void GlobalVolumeRow(const EffectContext& c) { c.play.globalVolume = std::min<int32_t>(c.param, 64); }

// --- H global volume slide. Unlimited on purpose; the voice update clamps
// what it computes.

void GlobalVolumeSlideRow(const EffectContext& c) { Remember(c.play.globalVolumeSlideMemory, c.param); }

void GlobalVolumeSlideTick(const EffectContext& c) {
    uint8_t memory = c.play.globalVolumeSlideMemory;
    if (High(memory) != 0)
        AddWrapping(c.play.globalVolume, High(memory));
    else
        AddWrapping(c.play.globalVolume, -Low(memory));
}

// --- K key off: K00 is a key-off in the note column (kReleasesKey); Kxx
// releases the key on tick xx of the row, never when that is past the row
// (tests: KeyOff KxxReleasesOnItsTick, KxxPastTheRowNeverReleases).

// The key was released before the tick's envelope step (ReleaseKeyBeforeEnvelopes);
// the note without a volume envelope falls silent here, after the volume column.
void KeyOffTick(const EffectContext& c) {
    if (EffectReleasesKeyOnTick(c.effect, c.param, TickInRow(c.play))) ReleaseKey(c.channel, c.instrument, true);
}

// --- L envelope position: moves the volume envelope to tick xx, as if it had
// run there, and the panning envelope with it when the volume envelope has
// its sustain flag, on or off (tests: EnvelopePosition).

void EnvelopePositionRow(const EffectContext& c) {
    const uint8_t volumeFlags = c.instrument.volumeEnvelopeFlags;
    if (volumeFlags & xm::envelopeOn) EnvelopeSeek(c.channel, c.instrument, EnvelopeKind::volume, c.param);
    if ((volumeFlags & xm::envelopeSustain) && (c.instrument.panningEnvelopeFlags & xm::envelopeOn))
        EnvelopeSeek(c.channel, c.instrument, EnvelopeKind::panning, c.param);
}

// --- P panning slide.

void PanningSlideRow(const EffectContext& c) {
    if (c.param == 0) return;
    c.channel.slides.panningMemory = c.param;
    c.channel.updateFlags |= kUpdatePanning;
}

void PanningSlideTick(const EffectContext& c) {
    Channel& channel = c.channel;
    uint8_t memory = channel.slides.panningMemory;
    // Taken in 64 bits: the volume column may have left the panning anywhere.
    if (High(memory) != 0)
        channel.panning = static_cast<int32_t>(std::min<int64_t>(int64_t{channel.panning} + High(memory), 255));
    else
        channel.panning = static_cast<int32_t>(std::max<int64_t>(int64_t{channel.panning} - Low(memory), 0));
    channel.updateFlags |= kUpdatePanning;
}

// --- R multi retrig. Each nibble keeps its own memory. A counter runs over
// every tick, across rows, the row tick included unless the cell's volume
// column sets a volume above 0; when it reaches y the note restarts (tests:
// Retrig, among them VolumeColumnWithoutAVolumeLeavesTheRowTickCounted).

// New volume after a multi retrig with volume code 1..15 (0 and 8 keep it).
// Codes 1..5 take 1, 2, 4, 8 or 16 away and 9..13 add as much; the others
// scale the volume.
int64_t RetrigVolume(uint8_t code, int64_t volume) {
    if (code >= 1 && code <= 5) return volume - (1 << (code - 1));
    if (code >= 9 && code <= 13) return volume + (1 << (code - 9));
    switch (code) {
        case 6: return (volume >> 1) + (volume >> 3);
        case 7: return volume >> 1;
        case 14: return (volume >> 1) + volume;
        case 15: return 2 * volume;
        default: return volume;
    }
}

// A volume or a panning in the cell's volume column is set again at every
// restart.
void MultiRetrigCount(const EffectContext& c) {
    Channel& channel = c.channel;
    if (channel.retrig.interval == 0) return;
    if (++channel.retrig.count < channel.retrig.interval) return;
    channel.retrig.count = 0;
    channel.updateFlags |= kUpdateTrigger;
    if (channel.retrig.volumeCode != 0)
        SetChannelVolume(channel, RetrigVolume(channel.retrig.volumeCode, channel.volume));
    VolumeColumnDelayedStart(*c.play.song, channel, c.volumeCommand);
}

void MultiRetrigRow(const EffectContext& c) {
    Remember(c.channel.retrig.volumeCode, High(c.param));
    Remember(c.channel.retrig.interval, Low(c.param));
    const bool setsAVolume = c.volumeCommand > xm::kSetVolumeFirst && c.volumeCommand <= xm::kSetVolumeLast;
    if (!setsAVolume) MultiRetrigCount(c);
}

void MultiRetrigTick(const EffectContext& c) { MultiRetrigCount(c); }

// --- T tremor acts on the ticks after the row tick; T00 takes the memory.

void TremorRow(const EffectContext& c) {
    const uint8_t param = c.param;
    if (param != 0) {
        c.channel.tremor.onTicks = High(param);
        c.channel.tremor.offTicks = Low(param);
    }
}

void TremorTick(const EffectContext& c) { TremorStep(c.channel); }

// --- X extra-fine portamento, X1y up and X2y down. Periods are deliberately
// left unlimited here; the voice update copes with any period.

void ExtraFinePortamentoRow(const EffectContext& c) {
    Channel& channel = c.channel;
    const uint8_t param = c.param;
    if (High(param) == xm::extraFineUp) {
        Remember(channel.portamento.extraFineUpMemory, Low(param));
        AddWrapping(channel.period, -channel.portamento.extraFineUpMemory);
    } else if (High(param) == xm::extraFineDown) {
        Remember(channel.portamento.extraFineDownMemory, Low(param));
        AddWrapping(channel.period, channel.portamento.extraFineDownMemory);
    }
}

// --- The table ------------------------------------------------------------

using Action = void (*)(const EffectContext&);

// Traits: how an effect changes the sequencer's handling of its cell.
constexpr uint8_t kSlidesToNote = 1;       // see EffectSlidesToNote
constexpr uint8_t kReleasesKey = 2;        // with a parameter of 0, see EffectReleasesKey
constexpr uint8_t kKeepsVolumeOffset = 4;  // its volume offset stays over the row tick
constexpr uint8_t kMovesSong = 8;          // see EffectMovesSong
constexpr uint8_t kVibrates = 16;          // 4xy and 6xy

struct EffectLine {
    uint8_t effect;
    Action onRow;    // the row tick; null: nothing
    Action onTicks;  // every other tick of the row; null: nothing
    uint8_t traits;
};

// One line per effect; numbers that name none do nothing.
constexpr EffectLine kEffectTable[] = {
    {Effect::arpeggio, nullptr, ArpeggioTick, 0},
    {Effect::portamentoUp, PortamentoUpRow, PortamentoUpTick, 0},
    {Effect::portamentoDown, PortamentoDownRow, PortamentoDownTick, 0},
    {Effect::tonePortamento, TonePortaRow, TonePortaTick, kSlidesToNote},
    {Effect::vibrato, VibratoRow, VibratoTick, kVibrates},
    {Effect::tonePortamentoVolumeSlide, TonePortaVolumeSlideRow, TonePortaVolumeSlideTick, kSlidesToNote},
    {Effect::vibratoVolumeSlide, VibratoVolumeSlideRow, VibratoVolumeSlideTick, kVibrates},
    {Effect::tremolo, TremoloRow, TremoloTick, kKeepsVolumeOffset},
    {Effect::setPanning, SetPanningRow, nullptr, 0},
    {Effect::sampleOffset, SampleOffsetRow, nullptr, 0},
    {Effect::volumeSlide, VolumeSlideRow, VolumeSlideTick, 0},
    {Effect::positionJump, PositionJumpRow, nullptr, kMovesSong},
    {Effect::setVolume, SetVolumeRow, nullptr, 0},
    {Effect::patternBreak, PatternBreakRow, nullptr, kMovesSong},
    {Effect::extended, ExtendedRow, ExtendedTick, 0},
    {Effect::speedOrTempo, SpeedOrTempoRow, nullptr, kMovesSong},
    {Effect::globalVolume, GlobalVolumeRow, nullptr, 0},
    {Effect::globalVolumeSlide, GlobalVolumeSlideRow, GlobalVolumeSlideTick, 0},
    {Effect::keyOff, nullptr, KeyOffTick, kReleasesKey},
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

const EffectActions* Lookup(uint8_t effect) { return effect < kEffectNumbers ? &kEffectsByNumber[effect] : nullptr; }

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

bool EffectReleasesKey(uint8_t effect, uint8_t param) { return param == 0 && HasTrait(effect, kReleasesKey); }

bool EffectReleasesKeyOnTick(uint8_t effect, uint8_t param, int32_t tick) {
    return param != 0 && tick == param && HasTrait(effect, kReleasesKey);
}

int32_t EffectCellDelay(uint8_t effect, uint8_t param) {
    return effect == Effect::extended ? ExtendedCellDelay(param) : 0;
}

bool EffectMovesSong(uint8_t effect, uint8_t param) {
    return effect == Effect::extended ? ExtendedMovesSong(param) : HasTrait(effect, kMovesSong);
}

// The first row without 4xy/6xy after an effect-column vibrato returns to the
// plain pitch; after a volume-column vibrato the offset stays (fixtures
// EffectColumnVibratoEndsWithTheFirstRowWithoutIt,
// VolumeColumnVibratoOffsetStaysOnLaterRows).
void EffectChanges(Channel& channel, uint8_t effect) {
    if (!HasTrait(effect, kKeepsVolumeOffset)) channel.tremolo.volumeOffset = 0;
    if (HasTrait(channel.lastEffect, kVibrates) && !HasTrait(effect, kVibrates)) channel.vibrato.standingOffset = 0;
    channel.lastEffect = effect;
}

}  // namespace modplayer
