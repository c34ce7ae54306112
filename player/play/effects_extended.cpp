#include "play/effects_extended.h"

#include <array>
#include <cstdint>

#include "play/channel_volume.h"
#include "play/effects.h"
#include "play/volume_column.h"
#include "song/wrap32.h"
#include "song/xm_format.h"

namespace modplayer {

namespace {

using xm::ExtendedEffect;

// The value y of Exy.
uint8_t Y(const EffectContext& c) { return c.param & 0x0F; }

// --- E1y, E2y fine portamento up and down, on the row tick only. Periods are
// deliberately left unlimited here; the voice update copes with any period.

void FinePortamentoUpRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.portamento.fineUpMemory = Y(c);
    AddWrapping(c.channel.period, -4 * c.channel.portamento.fineUpMemory);
}

void FinePortamentoDownRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.portamento.fineDownMemory = Y(c);
    AddWrapping(c.channel.period, 4 * c.channel.portamento.fineDownMemory);
}

// --- E3y glissando control: a tone portamento then sounds in semitone steps.

void GlissandoControlRow(const EffectContext& c) { c.channel.portamento.glissando = Y(c) != 0; }

// --- E4y vibrato control.

void VibratoControlRow(const EffectContext& c) { c.channel.vibrato.control = Y(c); }

// --- E6y pattern loop. The rows from the loop start to this one play y + 1
// times, after which the counter is back at 0, ready for the next loop.

void PatternLoopRow(const EffectContext& c) {
    Channel& channel = c.channel;
    const uint8_t y = Y(c);
    if (y == 0) {
        channel.loop.startRow = c.play.row;
        return;
    }
    if (channel.loop.count == 0)
        channel.loop.count = y;
    else if (--channel.loop.count == 0)
        return;
    c.play.nextRow = channel.loop.startRow;
    c.play.nextPatternRow = channel.loop.startRow;
}

// --- E7y tremolo control.

void TremoloControlRow(const EffectContext& c) { c.channel.tremolo.control = Y(c); }

// --- E8y set panning in steps of 16.

void SetCoarsePanningRow(const EffectContext& c) {
    c.channel.panning = 16 * Y(c);
    c.channel.updateFlags |= kUpdatePanning;
}

// --- E9y retrigger every y ticks; E90 once, on the row tick (test: Retrig
// E90RestartsOnTheRowTick).

void RetriggerRow(const EffectContext& c) {
    if (Y(c) == 0) c.channel.updateFlags |= kUpdateTrigger;
}

void RetriggerTick(const EffectContext& c) {
    const uint8_t y = Y(c);
    if (y == 0 || c.play.tick % y != 0) return;
    c.channel.updateFlags |= kUpdateTrigger | kUpdateVolume | kUpdatePeriod;
}

// --- EAy, EBy fine volume slide up and down, each with its own memory, within
// 0..64 (tests: Memories FineVolumeSlidesUpAndDownKeepTheirOwn, VolumeSlides).

void FineVolumeSlideUpRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.slides.fineUpMemory = Y(c);
    SetChannelVolume(c.channel, int64_t{c.channel.volume} + c.channel.slides.fineUpMemory);
}

void FineVolumeSlideDownRow(const EffectContext& c) {
    if (Y(c) != 0) c.channel.slides.fineDownMemory = Y(c);
    SetChannelVolume(c.channel, int64_t{c.channel.volume} - c.channel.slides.fineDownMemory);
}

// --- ECy note cut on tick y.

void NoteCutTick(const EffectContext& c) {
    if (c.play.tick != Y(c)) return;
    SetChannelVolume(c.channel, 0);
}

// --- EDy note delay: the sequencer holds the cell back until tick y
// (ExtendedCellDelay).

// --- EEy pattern delay: the row lasts y rows longer.

void PatternDelayRow(const EffectContext& c) { c.play.patternDelay = Y(c) * c.play.speed; }

// --- The table ------------------------------------------------------------

using Action = void (*)(const EffectContext&);

struct ExtendedLine {
    uint8_t command;  // x of Exy
    Action onRow;     // the row tick; null: nothing
    Action onTicks;   // every other tick of the row; null: nothing
};

// One line per command; E0 and EF do nothing, E5 (set finetune) is taken with the note beside it by the
// sequencer, and ED is the sequencer's (ExtendedCellDelay).
constexpr ExtendedLine kExtendedTable[] = {
    {ExtendedEffect::finePortamentoUp, FinePortamentoUpRow, nullptr},
    {ExtendedEffect::finePortamentoDown, FinePortamentoDownRow, nullptr},
    {ExtendedEffect::glissandoControl, GlissandoControlRow, nullptr},
    {ExtendedEffect::vibratoControl, VibratoControlRow, nullptr},
    {ExtendedEffect::patternLoop, PatternLoopRow, nullptr},
    {ExtendedEffect::tremoloControl, TremoloControlRow, nullptr},
    {ExtendedEffect::setCoarsePanning, SetCoarsePanningRow, nullptr},
    {ExtendedEffect::retrigger, RetriggerRow, RetriggerTick},
    {ExtendedEffect::fineVolumeSlideUp, FineVolumeSlideUpRow, nullptr},
    {ExtendedEffect::fineVolumeSlideDown, FineVolumeSlideDownRow, nullptr},
    {ExtendedEffect::noteCut, nullptr, NoteCutTick},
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

int32_t ExtendedCellDelay(uint8_t param) { return (param >> 4) == ExtendedEffect::noteDelay ? param & 0x0F : 0; }

bool ExtendedMovesSong(uint8_t param) {
    const uint8_t command = param >> 4;
    return command == ExtendedEffect::patternLoop || command == ExtendedEffect::patternDelay;
}

}  // namespace modplayer
