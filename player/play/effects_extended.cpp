#include "play/effects_extended.h"

#include <array>
#include <cstdint>

#include "play/effects.h"
#include "play/player_state.h"
#include "play/volume_column.h"
#include "play/wrap32.h"
#include "play/xm_format.h"

namespace modplayer {

namespace {

using xm::ExtendedEffect;

// The value y of Exy.
uint8_t Y(const EffectContext& c) { return c.param & 0x0F; }

// A control keeps its oscillator position when bit 2 or 3 is set.
constexpr uint8_t kKeepPositionBits = 0x0C;

// --- E1y, E2y fine portamento up and down, on the row tick only. Periods are
// deliberately left unlimited here; the voice update copes with any period.

void FinePortamentoUpRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.finePortaUpMemory = Y(c);
    AddWrapping(c.channel.period, -4 * c.channel.finePortaUpMemory);
}

void FinePortamentoDownRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.finePortaDownMemory = Y(c);
    AddWrapping(c.channel.period, 4 * c.channel.finePortaDownMemory);
}

// --- E4y vibrato control.

void VibratoControlRow(const EffectContext& c) {
    c.channel.waveControl = (c.channel.waveControl & 0xF0) | Y(c);
}

// --- E5y set finetune. The sample is shared by every channel and lasts for
// the whole song, so the change reaches every later note that uses it. The
// silent stand-in for missing samples must stay all zero.

void SetFinetuneRow(const EffectContext& c) {
    if (&c.sample == &emptySample) return;
    c.sample.finetune = static_cast<int8_t>(Y(c));
}

// --- E6y pattern loop. The rows from the loop start to this one play y + 1
// times, after which the counter is back at 0, ready for the next loop.

void PatternLoopRow(const EffectContext& c) {
    Channel& channel = c.channel;
    const uint8_t y = Y(c);
    if (y == 0) {
        channel.loopRow = song.row;
        return;
    }
    if (channel.loopCount == 0)
        channel.loopCount = y;
    else if (--channel.loopCount == 0)
        return;
    song.nextRow = channel.loopRow;
}

// --- E7y tremolo control.

void TremoloControlRow(const EffectContext& c) {
    c.channel.waveControl = static_cast<uint8_t>((c.channel.waveControl & 0x0F) | (Y(c) << 4));
}

// --- E8y set panning in steps of 16.

void SetCoarsePanningRow(const EffectContext& c) {
    c.channel.panning = 16 * Y(c);
    c.channel.updateFlags |= kUpdatePanning;
}

// --- E9y retrigger every y ticks.

void RetriggerTick(const EffectContext& c) {
    const uint8_t y = Y(c);
    if (y == 0 || song.tick % y != 0) return;
    c.channel.updateFlags |= kUpdateTrigger | kUpdateVolume | kUpdatePeriod;
}

// --- EAy, EBy fine volume slide up and down. They share one signed memory,
// so EA0 after EBy slides down.

void FineVolumeSlideUpRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.fineVolSlideMemory = static_cast<int8_t>(-Y(c));
    AddWrapping(c.channel.volume, -c.channel.fineVolSlideMemory);
}

void FineVolumeSlideDownRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.fineVolSlideMemory = static_cast<int8_t>(Y(c));
    AddWrapping(c.channel.volume, -c.channel.fineVolSlideMemory);
}

// --- ECy note cut on tick y.

void NoteCutTick(const EffectContext& c) {
    if (song.tick != Y(c)) return;
    c.channel.volume = 0;
    c.channel.updateFlags |= kUpdateVolume;
}

// --- EDy note delay. On the row tick the cell's note stays read (note index,
// note period, envelope reset) but the sounding note carries on untouched
// until the delay tick; until then, and after it, the voice keeps its volume
// and panning.

void NoteDelayRow(const EffectContext& c) {
    c.channel.period = remembered.period;
    c.channel.volume = remembered.volume;
    c.channel.panning = remembered.panning;
    c.channel.updateFlags = 0;
}

// Starts the note the row tick held back, much as an instrument number would,
// but the panning stays as it was put back. An envelope volume of 1..9 at
// this moment starts the note silent.
void StartDelayedNote(const EffectContext& c) {
    Channel& channel = c.channel;
    channel.fadeoutVolume = 65536;
    channel.volume = c.sample.volume;
    channel.envVolume = channel.envVolume > 9 ? 64 : 0;
    channel.runs = {};
    if ((channel.waveControl & kKeepPositionBits) == 0) channel.vibPos = 0;
    if (((channel.waveControl >> 4) & kKeepPositionBits) == 0) channel.tremPos = 0;
    channel.period = channel.notePeriod;
    channel.updateFlags |= kUpdateTrigger | kUpdateVolume | kUpdatePeriod;
    VolumeColumnRow(channel, c.volumeCommand);
}

void NoteDelayTick(const EffectContext& c) {
    if (song.tick == Y(c))
        StartDelayedNote(c);
    else
        c.channel.updateFlags = 0;
}

// --- EEy pattern delay: the row lasts y rows longer.

void PatternDelayRow(const EffectContext& c) { song.patternDelay = Y(c) * song.speed; }

// --- The table ------------------------------------------------------------

using Action = void (*)(const EffectContext&);

struct ExtendedLine {
    uint8_t command;  // x of Exy
    Action onRow;     // the row tick; null: nothing
    Action onTicks;   // every other tick of the row; null: nothing
};

// One line per command; E0, E3 (glissando control: no glissando) and EF do
// nothing.
constexpr ExtendedLine kExtendedTable[] = {
    {ExtendedEffect::finePortamentoUp, FinePortamentoUpRow, nullptr},
    {ExtendedEffect::finePortamentoDown, FinePortamentoDownRow, nullptr},
    {ExtendedEffect::vibratoControl, VibratoControlRow, nullptr},
    {ExtendedEffect::setFinetune, SetFinetuneRow, nullptr},
    {ExtendedEffect::patternLoop, PatternLoopRow, nullptr},
    {ExtendedEffect::tremoloControl, TremoloControlRow, nullptr},
    {ExtendedEffect::setCoarsePanning, SetCoarsePanningRow, nullptr},
    {ExtendedEffect::retrigger, nullptr, RetriggerTick},
    {ExtendedEffect::fineVolumeSlideUp, FineVolumeSlideUpRow, nullptr},
    {ExtendedEffect::fineVolumeSlideDown, FineVolumeSlideDownRow, nullptr},
    {ExtendedEffect::noteCut, nullptr, NoteCutTick},
    {ExtendedEffect::noteDelay, NoteDelayRow, NoteDelayTick},
    {ExtendedEffect::patternDelay, PatternDelayRow, nullptr},
};

// The table by command, for the lookups on every tick.
struct ExtendedActions {
    Action onRow;
    Action onTicks;
};
constexpr std::array<ExtendedActions, 16> IndexByCommand() {
    std::array<ExtendedActions, 16> byCommand{};
    for (const ExtendedLine& line : kExtendedTable) byCommand[line.command] = {line.onRow, line.onTicks};
    return byCommand;
}
constexpr std::array<ExtendedActions, 16> kExtendedByCommand = IndexByCommand();

const ExtendedActions& Lookup(const EffectContext& c) { return kExtendedByCommand[c.param >> 4]; }

}  // namespace

void ExtendedRow(const EffectContext& context) {
    if (Action action = Lookup(context).onRow) action(context);
}

void ExtendedTick(const EffectContext& context) {
    if (Action action = Lookup(context).onTicks) action(context);
}

}  // namespace modplayer
