#include "play/sequencer.h"

#include "play/channel_volume.h"
#include "play/effects.h"
#include "play/envelope.h"
#include "play/key_off.h"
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
// maps to the empty sample, no envelope is on. It is never written; it is not
// const so that its zero bytes are kept out of the library's read-only data.
Instrument noInstrument{};

// A pattern to stand in for an order entry that names no pattern slot; the
// loader makes one for every number the order list uses, so it is never met.
const Pattern kNoPattern{1, 0, nullptr};

const Pattern& PatternAt(int32_t order) {
    const uint8_t number = song.orderTable[order];
    return number < song.patternCount ? song.patterns[number] : kNoPattern;
}

const Pattern& CurrentPattern() { return PatternAt(song.order); }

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
    song.nextPatternRow = 0;
}

bool RowInPattern(int32_t order, int32_t row) {
    const Pattern& pattern = PatternAt(order);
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
    // A pattern loop that jumped back leaves its start row for the next
    // pattern (test: PatternLoop StartRowCarriesIntoTheNextPattern).
    song.nextRow = song.nextPatternRow;
    song.nextPatternRow = 0;
    song.nextOrder = OrderAfter(song.order);
}

bool HasTonePorta(const NoteCell& cell) {
    return EffectSlidesToNote(cell.effect) || VolumeColumnSlidesToNote(cell.volumeCommand);
}

bool IsNote(uint8_t note) { return note >= xm::kFirstNote && note < xm::kKeyOffNote; }

// A key-off effect on the row tick turns the note of its cell, whatever it
// is, into a key-off (test: KeyOff K00DropsTheNoteOfItsCell).
uint8_t CellNote(const NoteCell& cell) {
    return EffectReleasesKey(cell.effect, cell.effectParam) ? xm::kKeyOffNote : cell.note;
}

// An instrument number beside such an effect and no note is ignored (test:
// KeyOff BesideAnInstrumentReloadsOnlyTheVolume).
uint8_t CellInstrument(const NoteCell& cell) {
    return EffectReleasesKey(cell.effect, cell.effectParam) && cell.note == 0 ? 0 : cell.instrument;
}

// The tick, counted afresh in every repetition of a pattern delay, on which a
// delayed cell starts; never when the delay reaches past the row.
bool IsDelayedStartTick(const NoteCell& cell) {
    const int32_t delay = EffectCellDelay(cell.effect, cell.effectParam);
    return delay != 0 && TickInRow() == delay;
}

// An instrument number is remembered and taken over by the next note; alone
// it changes nothing of the instrument playing (test: InstrumentAlone).
void TakeNoteAndInstrument(Channel& channel, uint8_t note, uint8_t instrument, bool tonePorta) {
    if (instrument >= 1 && instrument <= 128) channel.nextInstrument = instrument - 1;
    if (tonePorta || !IsNote(note)) return;
    channel.instrumentIndex = channel.nextInstrument;
    channel.noteIndex = note - 1;
}

// Only a note beside a tone portamento sets its target; a portamento cell
// without a note slides on to the old one (test: Sequencer
// OnlyANoteBesideATonePortamentoSetsItsTarget).
void AimTonePorta(Channel& channel, int32_t target) {
    channel.portaTarget = target;
    channel.portaRaisesPeriod = 0;
}

// E5x beside a note tunes that note alone, to x * 16 - 128: E58 is no
// finetune, E50 a semitone down. The sample keeps its own finetune (test:
// Sequencer SetFinetuneTunesOnlyTheNoteBesideIt).
int8_t NoteFinetune(const NoteCell& cell, const Sample& sample) {
    if (cell.effect == xm::Effect::extended && (cell.effectParam >> 4) == xm::ExtendedEffect::setFinetune)
        return static_cast<int8_t>((cell.effectParam & 0x0F) * 16 - 128);
    return sample.finetune;
}

// A note beside a tone portamento starts nothing: it becomes the slide's
// target at the finetune of the note that sounds, and an E5x beside it does
// nothing (tests: Sequencer TonePortamentoTargetTakesTheSoundingFinetune;
// the pitch fixtures FinetuneCommandBesideATonePortamentoNoteDoesNothing and
// TonePortamentoTargetTakesTheFinetuneOfTheSoundingNote).
void StartNote(Channel& channel, uint8_t note, const NoteCell& cell, const Sample& sample, bool tonePorta) {
    const int32_t realNote = (note - 1) + sample.relativeNote;
    if (!tonePorta) channel.finetune = NoteFinetune(cell, sample);
    const int32_t period = NotePeriod(realNote, channel.finetune);
    channel.realNote = static_cast<uint8_t>(realNote);
    channel.notePeriod = period;
    if (tonePorta)
        AimTonePorta(channel, period);
    else
        channel.period = period;
    channel.updateFlags |= kUpdateTrigger;
}

void ReloadVolumes(Channel& channel, const Sample& sample) {
    SetChannelVolume(channel, sample.volume);
    channel.panning = sample.panning;
    channel.updateFlags |= kUpdatePanning;
}

// The envelopes, the fadeout and the key start afresh, and so do the vibrato
// and tremolo unless their control bits 2 and 3 ask them to run on.
void RestartEnvelopes(Channel& channel) {
    channel.envVolume = 64;
    channel.envPanning = 32;
    channel.fadeoutVolume = 65536;
    channel.runs = {};
    if ((channel.waveControl & 0x0C) == 0) channel.vibPos = 0;
    if ((channel.waveControl & 0xC0) == 0) channel.tremPos = 0;
}

void ResetToInstrument(Channel& channel, const Sample& sample) {
    ReloadVolumes(channel, sample);
    RestartEnvelopes(channel);
}

// The note column and the instrument number. A key-off beside an instrument
// number reloads the volume and panning only: the key stays released and the
// envelopes and fadeout run on (test: KeyOff BesideAnInstrumentReloadsOnlyTheVolume).
void TakeNote(Channel& channel, const NoteCell& cell, uint8_t note, uint8_t instrumentNumber, bool tonePorta,
              const Instrument& instrument, const Sample& sample) {
    if (IsNote(note)) StartNote(channel, note, cell, sample, tonePorta);
    if (note >= xm::kKeyOffNote) ReleaseKey(channel, instrument);
    if (instrumentNumber == 0) return;
    // An instrument number starts the tremor afresh, a note beside it the
    // multi retrig's count (tests: Tremor, Retrig).
    channel.tremorCount = 0;
    if (IsNote(note) && !tonePorta) channel.retrigCount = 0;
    if (note >= xm::kKeyOffNote)
        ReloadVolumes(channel, sample);
    else
        ResetToInstrument(channel, sample);
}

void Fadeout(Channel& channel, const Instrument& instrument) {
    channel.fadeoutVolume -= instrument.fadeout;
    if (channel.fadeoutVolume < 0) channel.fadeoutVolume = 0;
}

void RunEnvelopesAndFadeout(Channel& channel, const Instrument& instrument) {
    if (instrument.volumeEnvelopeFlags & xm::envelopeOn) EnvelopeStep(channel, instrument, EnvelopeKind::volume);
    if (instrument.panningEnvelopeFlags & xm::envelopeOn) EnvelopeStep(channel, instrument, EnvelopeKind::panning);
    if (channel.runs.keyOff) {
        Fadeout(channel, instrument);
        channel.updateFlags |= kUpdateVolume;
    }
}

void StartTick(Channel& channel, uint8_t updateFlags) {
    channel.periodOffset = 0;
    channel.updateFlags = updateFlags;
}

// A delayed cell waits: on its row tick the channel runs on as on any other
// tick (test: NoteDelay OldNoteRunsOnUntilTheDelayedStart).
void ProcessWaitingCellRow(Channel& channel, const NoteCell& cell) {
    const Instrument& instrument = ChannelInstrument(channel);
    Sample& sample = ChannelSample(channel, instrument);
    EffectChanges(channel, cell.effect);
    StartTick(channel, kUpdatePeriod | kUpdateVolume);
    RunEnvelopesAndFadeout(channel, instrument);
    UpdateVoice(channel, sample, instrument);
}

// At its tick a delayed cell plays as a plain note even beside a tone
// portamento; its envelopes restart, and of its volume column only a volume
// or a panning is set. A delayed key-off reloads the volumes before it
// releases the key (so without a volume envelope the note falls silent), and
// the envelopes' restart presses the key again: the note plays on, unreleased
// (tests: NoteDelay DelayedKeyOff...).
void StartDelayedCell(Channel& channel, const NoteCell& cell) {
    TakeNoteAndInstrument(channel, cell.note, cell.instrument, false);
    const Instrument& instrument = ChannelInstrument(channel);
    const Sample& sample = ChannelSample(channel, instrument);
    if (cell.note >= xm::kKeyOffNote) {
        ReloadVolumes(channel, sample);
        ReleaseKey(channel, instrument);
    } else {
        TakeNote(channel, cell, cell.note, cell.instrument, false, instrument, sample);
    }
    RestartEnvelopes(channel);
    VolumeColumnDelayedStart(channel, cell.volumeCommand);
    channel.updateFlags |= kUpdatePeriod | kUpdateVolume | kUpdatePanning;
}

void ProcessCellRow(Channel& channel, const NoteCell& cell) {
    if (EffectCellDelay(cell.effect, cell.effectParam) != 0) {
        ProcessWaitingCellRow(channel, cell);
        return;
    }
    const uint8_t note = CellNote(cell);
    const uint8_t instrumentNumber = CellInstrument(cell);
    const bool tonePorta = HasTonePorta(cell);
    TakeNoteAndInstrument(channel, note, instrumentNumber, tonePorta);
    const Instrument& instrument = ChannelInstrument(channel);
    Sample& sample = ChannelSample(channel, instrument);
    EffectChanges(channel, cell.effect);
    StartTick(channel, kUpdatePeriod | kUpdateVolume);
    TakeNote(channel, cell, note, instrumentNumber, tonePorta, instrument, sample);
    VolumeColumnRow(channel, cell.volumeCommand);
    RunEnvelopesAndFadeout(channel, instrument);
    EffectRow(ContextOf(channel, cell, sample, instrument));
    UpdateVoice(channel, sample, instrument);
}

void ProcessCellTick(Channel& channel, const NoteCell& cell) {
    StartTick(channel, 0);
    if (IsDelayedStartTick(cell)) StartDelayedCell(channel, cell);
    const Instrument& instrument = ChannelInstrument(channel);
    Sample& sample = ChannelSample(channel, instrument);
    RunEnvelopesAndFadeout(channel, instrument);
    VolumeColumnTick(channel, cell.volumeCommand);
    EffectTick(ContextOf(channel, cell, sample, instrument));
    UpdateVoice(channel, sample, instrument);
}

}  // namespace

int32_t TickInRow() { return song.speed > 0 ? song.tick % song.speed : 0; }

void SetBpm(uint32_t bpm) { song.samplesPerTick = bpm == 0 ? 120000 : 120000 / bpm; }

int32_t ValidOrder(int32_t order) { return order < song.songLength ? order : 0; }

const Instrument& ChannelInstrument(const Channel& channel) {
    const uint32_t count = song.instrumentCount & 0xFF;
    if (song.instruments == nullptr || channel.instrumentIndex >= count) return noInstrument;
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
