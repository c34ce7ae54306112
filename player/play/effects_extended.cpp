#include "play/effects_extended.h"

#include <cstdint>
#include <cstring>

#include "play/effects.h"
#include "play/volume_column.h"
#include "play/wrap32.h"

namespace modplayer {

namespace {

// A control keeps its oscillator position when bit 2 or 3 is set.
constexpr uint8_t keepPositionBits = 0x0C;

// --- Row tick -------------------------------------------------------------

// Periods are deliberately left unlimited here; the voice update copes with
// any period.
void FinePortamentoUpRow(Channel& channel, uint8_t y, Sample&) {
    if (y != 0) channel.finePortaUpMemory = y;
    AddWrapping(channel.period, -4 * channel.finePortaUpMemory);
}

void FinePortamentoDownRow(Channel& channel, uint8_t y, Sample&) {
    if (y != 0) channel.finePortaDownMemory = y;
    AddWrapping(channel.period, 4 * channel.finePortaDownMemory);
}

void VibratoControlRow(Channel& channel, uint8_t y, Sample&) {
    channel.waveControl = (channel.waveControl & 0xF0) | y;
}

// The sample is shared by every channel and lasts for the whole song, so
// the change reaches every later note that uses it. The silent stand-in for
// missing samples must stay all zero.
void SetFinetuneRow(Channel&, uint8_t y, Sample& sample) {
    if (&sample == &emptySample) return;
    sample.finetune = static_cast<int8_t>(y);
}

// The rows from the loop start to this one play y + 1 times, after which the
// counter is back at 0, ready for the next loop.
void PatternLoopRow(Channel& channel, uint8_t y, Sample&) {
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

void TremoloControlRow(Channel& channel, uint8_t y, Sample&) {
    channel.waveControl = static_cast<uint8_t>((channel.waveControl & 0x0F) | (y << 4));
}

void SetPanningRow(Channel& channel, uint8_t y, Sample&) {
    channel.panning = 16 * y;
    channel.updateFlags |= updPanning;
}

// Up and down share one signed memory, so EA0 after EBy slides down.
void FineVolumeSlideUpRow(Channel& channel, uint8_t y, Sample&) {
    if (y != 0) channel.fineVolSlideMemory = static_cast<int8_t>(-y);
    AddWrapping(channel.volume, -channel.fineVolSlideMemory);
}

void FineVolumeSlideDownRow(Channel& channel, uint8_t y, Sample&) {
    if (y != 0) channel.fineVolSlideMemory = static_cast<int8_t>(y);
    AddWrapping(channel.volume, -channel.fineVolSlideMemory);
}

// The cell's note stays read (note index, note period, envelope reset) but
// the sounding note carries on untouched until the delay tick.
void NoteDelayRow(Channel& channel, uint8_t, Sample&) {
    channel.period = remembered.period;
    channel.volume = remembered.volume;
    channel.panning = remembered.panning;
    channel.updateFlags = 0;
}

void PatternDelayRow(Channel&, uint8_t y, Sample&) { song.patternDelay = y * song.speed; }

using ExtendedRowHandler = void (*)(Channel&, uint8_t, Sample&);

// Indexed by x; null entries do nothing.
constexpr ExtendedRowHandler extendedRowHandlers[16] = {
    nullptr,                 // E0
    FinePortamentoUpRow,     // E1
    FinePortamentoDownRow,   // E2
    nullptr,                 // E3 glissando control: no glissando
    VibratoControlRow,       // E4
    SetFinetuneRow,          // E5
    PatternLoopRow,          // E6
    TremoloControlRow,       // E7
    SetPanningRow,           // E8
    nullptr,                 // E9 acts on the other ticks
    FineVolumeSlideUpRow,    // EA
    FineVolumeSlideDownRow,  // EB
    nullptr,                 // EC acts on the other ticks
    NoteDelayRow,            // ED
    PatternDelayRow,         // EE
    nullptr,                 // EF
};

// --- Other ticks ----------------------------------------------------------

void RetriggerTick(Channel& channel, uint8_t y, const NoteCell&, Sample&) {
    if (y == 0 || song.tick % y != 0) return;
    channel.updateFlags |= updTrigger | updVolume | updPeriod;
}

void NoteCutTick(Channel& channel, uint8_t y, const NoteCell&, Sample&) {
    if (song.tick != y) return;
    channel.volume = 0;
    channel.updateFlags |= updVolume;
}

void ClearEnvelopeBlock(Channel& channel) {
    std::memset(reinterpret_cast<unsigned char*>(&channel) + envelopeBlockStart, 0,
                envelopeBlockEnd - envelopeBlockStart);
}

// Starts the note the row tick held back, much as an instrument number would,
// but the panning stays as it was put back. An envelope volume of 1..9 at
// this moment starts the note silent.
void StartDelayedNote(Channel& channel, const NoteCell& cell, Sample& sample) {
    channel.fadeoutVolume = 65536;
    channel.volume = sample.volume;
    channel.envVolume = channel.envVolume > 9 ? 64 : 0;
    ClearEnvelopeBlock(channel);
    if ((channel.waveControl & keepPositionBits) == 0) channel.vibPos = 0;
    if (((channel.waveControl >> 4) & keepPositionBits) == 0) channel.tremPos = 0;
    channel.period = channel.notePeriod;
    channel.updateFlags |= updTrigger | updVolume | updPeriod;
    VolumeColumnRow(channel, cell.volumeCommand);
}

// Until the delay tick, and after it, the voice keeps its volume and panning.
void NoteDelayTick(Channel& channel, uint8_t y, const NoteCell& cell, Sample& sample) {
    if (song.tick == y)
        StartDelayedNote(channel, cell, sample);
    else
        channel.updateFlags = 0;
}

using ExtendedTickHandler = void (*)(Channel&, uint8_t, const NoteCell&, Sample&);

// Indexed by x; only E9, EC and ED act after the row tick.
constexpr ExtendedTickHandler extendedTickHandlers[16] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    RetriggerTick,  // E9
    nullptr,        // EA
    nullptr,        // EB
    NoteCutTick,    // EC
    NoteDelayTick,  // ED
    nullptr,        // EE
    nullptr,        // EF
};

}  // namespace

void ExtendedRow(Channel& channel, uint8_t param, Sample& sample) {
    if (ExtendedRowHandler handler = extendedRowHandlers[param >> 4])
        handler(channel, param & 0x0F, sample);
}

void ExtendedTick(Channel& channel, const NoteCell& cell, Sample& sample) {
    uint8_t param = cell.effectParam;
    if (ExtendedTickHandler handler = extendedTickHandlers[param >> 4])
        handler(channel, param & 0x0F, cell, sample);
}

}  // namespace modplayer
