#include "play/sequencer.h"


#include "play/effects.h"
#include "play/envelope.h"
#include "play/note_period.h"
#include "play/one_pass.h"
#include "play/player_state.h"
#include "play/voice_update.h"
#include "play/volume_column.h"
#include "play/wrap32.h"

namespace modplayer {

namespace {

// nextOrder when the order list has ended under the no-loop flag: the song
// ends at the row tick that would start the next row, so the last row is
// heard in full.
constexpr int32_t kOrderListEnded = -2;


// What a channel plays when its instrument number names nothing: every note
// maps to the empty sample, no envelope is on.
const Instrument kNoInstrument{};

// A pattern to stand in for an order entry that names no pattern slot; the
// loader makes one for every number the order list uses, so it is never met.
const Pattern kNoPattern{1, 0, nullptr};

const Pattern& CurrentPattern() {
    const uint8_t number = song.orderTable[song.order];
    return number < song.patternCount ? song.patterns[number] : kNoPattern;
}

const NoteCell* RowCells(const Pattern& pattern) {
    if (pattern.cells == nullptr) return nullptr;
    return pattern.cells + static_cast<std::size_t>(song.row) * song.channelCount;
}

// The order position after `order` once its pattern is over.
int32_t OrderAfter(int32_t order) {
    if (order + 1 < song.songLength) return order + 1;
    if (noLoop.load(std::memory_order_relaxed)) return kOrderListEnded;
    return ValidOrder(song.restartPosition);
}

void TakeJumpRequest() {
    const uint32_t request = jumpRequest.exchange(0, std::memory_order_acquire);
    if ((request & kJumpPending) == 0) return;
    // Where the listener sends the song, a pass through it begins anew.
    if (endAfterOnePass) StartPass();
    song.nextOrder = ValidOrder(static_cast<int32_t>(request & 0xFFFF));
    song.nextRow = 0;
}

bool RowInPattern(int32_t order, int32_t row) {
    const uint8_t number = song.orderTable[order];
    const Pattern& pattern = number < song.patternCount ? song.patterns[number] : kNoPattern;
    // A pattern without cells reads nothing, whatever its row.
    return pattern.cells == nullptr || (row >= 0 && row < pattern.rowCount);
}

// Moves to the position asked for by the last row (or by the controlling
// thread). Returns false when the song is over: the order list has ended
// under the no-loop flag, or the pass has ended and only one is wanted. The
// position then stays on the last row played.
bool TakeNextPosition() {
    TakeJumpRequest();
    if (song.nextOrder == kOrderListEnded) return false;
    const bool orderNamed = song.nextOrder >= 0;
    int32_t order = orderNamed ? ValidOrder(song.nextOrder) : song.order;
    int32_t row = song.nextRow >= 0 ? song.nextRow : song.row;
    // Only a pattern loop asks for a row without an order position, and it
    // jumps somewhere other than the next row.
    int32_t loopFromRow = !orderNamed && song.nextRow >= 0 && row != song.row + 1 ? song.row : -1;
    if (!RowInPattern(order, row)) {
        if (orderNamed) {
            // A break beyond the pattern it lands in starts that pattern.
            row = 0;
        } else {
            // A loop whose start was set in a longer pattern: this pattern is
            // over, as after its last row.
            order = OrderAfter(order);
            if (order == kOrderListEnded) {
                song.nextOrder = kOrderListEnded;
                return false;
            }
            row = 0;
            loopFromRow = -1;
        }
    }
    if (endAfterOnePass && !EnterRow(order, row, loopFromRow)) return false;
    song.order = order;
    song.row = row;
    song.nextOrder = -1;
    song.nextRow = -1;
    return true;
}

// Without a jump from the row's effects, the next row follows; after the
// pattern's last one, the next order position.
void AdvancePosition(const Pattern& pattern) {
    if (song.nextRow != -1) return;
    if (static_cast<int16_t>(song.row + 1) < static_cast<int16_t>(pattern.rowCount)) {
        song.nextRow = song.row + 1;
        return;
    }
    song.nextRow = 0;
    song.nextOrder = OrderAfter(song.order);
}

bool HasTonePorta(const NoteCell& cell) {
    return EffectSlidesToNote(cell.effect) || VolumeColumnSlidesToNote(cell.volumeCommand);
}

bool IsNote(uint8_t note) { return note >= xm::kFirstNote && note < xm::kKeyOffNote; }

void TakeNoteAndInstrument(Channel& channel, const NoteCell& cell) {
    if (HasTonePorta(cell)) return;
    if (cell.instrument >= 1 && cell.instrument <= 128) channel.instrumentIndex = cell.instrument - 1;
    if (IsNote(cell.note)) channel.noteIndex = cell.note - 1;
}

void StartNote(Channel& channel, const NoteCell& cell, const Sample& sample) {
    const int32_t realNote = (cell.note - 1) + sample.relativeNote;
    const int32_t period = NotePeriod(realNote, sample);
    channel.realNote = static_cast<uint8_t>(realNote);
    channel.notePeriod = period;
    if (!HasTonePorta(cell)) channel.period = period;
    channel.updateFlags |= kUpdateTrigger;
}

void ResetToInstrument(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.panning = sample.panning;
    channel.envVolume = 64;
    channel.envPanning = 32;
    channel.fadeoutVolume = 65536;
    channel.runs = {};
    // Control bits 2 and 3 ask the oscillator to run on across notes.
    if ((channel.waveControl & 0x0C) == 0) channel.vibPos = 0;
    if ((channel.waveControl & 0xC0) == 0) channel.tremPos = 0;
    channel.updateFlags |= kUpdateVolume | kUpdatePanning;
}

void Fadeout(Channel& channel, const Instrument& instrument) {
    channel.fadeoutVolume -= instrument.fadeout;
    if (channel.fadeoutVolume < 0) channel.fadeoutVolume = 0;
}

void RunEnvelopes(Channel& channel, const Instrument& instrument) {
    if (instrument.volumeEnvelopeFlags & xm::envelopeOn) EnvelopeStep(channel, instrument, EnvelopeKind::volume);
    if (instrument.panningEnvelopeFlags & xm::envelopeOn) EnvelopeStep(channel, instrument, EnvelopeKind::panning);
}

void ProcessCellRow(Channel& channel, const NoteCell& cell) {
    TakeNoteAndInstrument(channel, cell);
    const Instrument& instrument = ChannelInstrument(channel);
    Sample& sample = ChannelSample(channel, instrument);
    remembered = {channel.period, channel.volume, channel.panning};
    EffectChanges(channel, cell.effect);
    channel.volumeOffset = 0;
    channel.periodOffset = 0;
    channel.updateFlags = kUpdatePeriod | kUpdateVolume;
    if (IsNote(cell.note)) StartNote(channel, cell, sample);
    if (cell.instrument != 0) ResetToInstrument(channel, sample);
    VolumeColumnRow(channel, cell.volumeCommand);
    if (cell.note >= xm::kKeyOffNote || EffectReleasesKey(cell.effect)) channel.runs.keyOff = 1;
    if (instrument.volumeEnvelopeFlags & xm::envelopeOn)
        EnvelopeStep(channel, instrument, EnvelopeKind::volume);
    else if (channel.runs.keyOff)
        channel.envVolume = 0;  // a released note without volume envelope is cut
    if (instrument.panningEnvelopeFlags & xm::envelopeOn) EnvelopeStep(channel, instrument, EnvelopeKind::panning);
    if (channel.runs.keyOff) Fadeout(channel, instrument);
    EffectRow(ContextOf(channel, cell, sample, instrument));
    UpdateVoice(channel, sample, instrument);
}

void ProcessCellTick(Channel& channel, const NoteCell& cell) {
    const Instrument& instrument = ChannelInstrument(channel);
    Sample& sample = ChannelSample(channel, instrument);
    channel.volumeOffset = 0;
    channel.periodOffset = 0;
    channel.updateFlags = 0;
    RunEnvelopes(channel, instrument);
    if (channel.runs.keyOff) {
        Fadeout(channel, instrument);
        channel.updateFlags |= kUpdateVolume;
    }
    VolumeColumnTick(channel, cell.volumeCommand);
    EffectTick(ContextOf(channel, cell, sample, instrument));
    UpdateVoice(channel, sample, instrument);
}

}  // namespace

void SetBpm(uint32_t bpm) { song.samplesPerTick = bpm == 0 ? 120000 : 120000 / bpm; }

int32_t ValidOrder(int32_t order) { return order < song.songLength ? order : 0; }

const Instrument& ChannelInstrument(const Channel& channel) {
    const uint32_t count = song.instrumentCount & 0xFF;
    if (song.instruments == nullptr || channel.instrumentIndex >= count) return kNoInstrument;
    return song.instruments[channel.instrumentIndex];
}

Sample& ChannelSample(const Channel& channel, const Instrument& instrument) {
    if (channel.noteIndex >= sizeof instrument.sampleMap) return emptySample;
    const uint8_t slot = instrument.sampleMap[channel.noteIndex];
    if (slot >= 16 || instrument.samples[slot] == nullptr) return emptySample;
    return *instrument.samples[slot];
}

void ProcessRow() {
    positionJumpSeen = false;
    const NoteCell* cells = RowCells(CurrentPattern());
    if (cells == nullptr) return;
    for (uint32_t c = 0; c < song.channelCount; ++c) ProcessCellRow(song.channels[c], cells[c]);
}

void ProcessTick() {
    const NoteCell* cells = RowCells(CurrentPattern());
    if (cells == nullptr) return;
    for (uint32_t c = 0; c < song.channelCount; ++c) ProcessCellTick(song.channels[c], cells[c]);
}

bool AdvanceTick() {
    if (song.tick == 0) {
        if (!TakeNextPosition()) return false;
        ProcessRow();
        AdvancePosition(CurrentPattern());
    } else {
        ProcessTick();
    }
    song.tick += 1;
    if (song.tick >= song.speed + song.patternDelay) {
        song.tick = 0;
        song.patternDelay = 0;
    }
    return true;
}

}  // namespace modplayer
