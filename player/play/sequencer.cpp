#include "play/sequencer.h"

#include "play/channel_volume.h"
#include "play/effects.h"
#include "play/envelope.h"
#include "play/key_off.h"
#include "play/note_period.h"
#include "play/one_pass.h"
#include "play/voice_update.h"
#include "play/volume_column.h"
#include "song/wrap32.h"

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

const Pattern& PatternAt(const Song& song, int32_t order) {
    const uint8_t number = song.orderTable[order];
    return number < song.patternCount ? song.patterns[number] : kNoPattern;
}

const Pattern& CurrentPattern(const PlayState& play) { return PatternAt(*play.song, play.order); }

const NoteCell* RowCells(const PlayState& play, const Pattern& pattern) {
    if (pattern.cells == nullptr) return nullptr;
    return pattern.cells + static_cast<std::size_t>(play.row) * play.song->channelCount;
}

// The order position after `order` once its pattern is over. The end of
// the order list ends the song under the no-loop flag, and ends a pass where
// passes are counted: the song then goes on at its restart position only
// while more passes are asked for.
int32_t OrderAfter(PlayState& play, int32_t order) {
    if (order + 1 < play.song->songLength) return order + 1;
    if (play.noLoop.load(std::memory_order_relaxed)) return kOrderListEnded;
    if (play.endAfterOnePass) {
        if (play.passesLeft == 0) return kOrderListEnded;
        --play.passesLeft;
        StartPass(play.pass);
    }
    return ValidOrder(*play.song, play.song->restartPosition);
}

void TakeJumpRequest(PlayState& play) {
    const uint32_t request = play.jumpRequest.exchange(0, std::memory_order_acquire);
    if ((request & kJumpPending) == 0) return;
    // Where the listener sends the song, a pass through it begins anew.
    if (play.endAfterOnePass) StartPass(play.pass);
    play.nextOrder = ValidOrder(*play.song, static_cast<int32_t>(request & 0xFFFF));
    play.nextRow = 0;
    play.nextPatternRow = 0;
}

bool RowInPattern(const Song& song, int32_t order, int32_t row) {
    const Pattern& pattern = PatternAt(song, order);
    // A pattern without cells reads nothing, whatever its row.
    return pattern.cells == nullptr || (row >= 0 && row < pattern.rowCount);
}

// A pass ends on a row it has played already; with more passes asked for, a
// new one begins there.
bool EnterPassRow(PlayState& play, int32_t order, int32_t row, int32_t loopFromRow) {
    if (EnterRow(play.pass, order, row, loopFromRow)) return true;
    if (play.passesLeft == 0) return false;
    --play.passesLeft;
    StartPass(play.pass);
    return EnterRow(play.pass, order, row, -1);
}

// Moves to the position asked for by the last row (or by the controlling
// thread). Returns false when the song is over: the order list has ended
// under the no-loop flag, or the pass has ended and only one is wanted. The
// position then stays on the last row played.
bool TakeNextPosition(PlayState& play) {
    TakeJumpRequest(play);
    if (play.nextOrder == kOrderListEnded) return false;
    const bool orderNamed = play.nextOrder >= 0;
    int32_t order = orderNamed ? ValidOrder(*play.song, play.nextOrder) : play.order;
    int32_t row = play.nextRow >= 0 ? play.nextRow : play.row;
    // Only a pattern loop asks for a row without an order position, and it
    // jumps somewhere other than the next row.
    int32_t loopFromRow = !orderNamed && play.nextRow >= 0 && row != play.row + 1 ? play.row : -1;
    if (!RowInPattern(*play.song, order, row)) {
        if (orderNamed) {
            // A break beyond the pattern it lands in starts that pattern.
            row = 0;
        } else {
            // A loop whose start was set in a longer pattern: this pattern is
            // over, as after its last row.
            order = OrderAfter(play, order);
            if (order == kOrderListEnded) {
                play.nextOrder = kOrderListEnded;
                return false;
            }
            row = 0;
            loopFromRow = -1;
        }
    }
    if (play.endAfterOnePass && !EnterPassRow(play, order, row, loopFromRow)) return false;
    play.order = order;
    play.row = row;
    play.nextOrder = -1;
    play.nextRow = -1;
    return true;
}

// Without a jump from the row's effects, the next row follows; after the
// pattern's last one, the next order position.
void AdvancePosition(PlayState& play, const Pattern& pattern) {
    if (play.nextRow != -1) return;
    if (static_cast<int16_t>(play.row + 1) < static_cast<int16_t>(pattern.rowCount)) {
        play.nextRow = play.row + 1;
        return;
    }
    // A pattern loop that jumped back leaves its start row for the next
    // pattern (test: PatternLoop StartRowCarriesIntoTheNextPattern).
    play.nextRow = play.nextPatternRow;
    play.nextPatternRow = 0;
    play.nextOrder = OrderAfter(play, play.order);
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
bool IsDelayedStartTick(const PlayState& play, const NoteCell& cell) {
    const int32_t delay = EffectCellDelay(cell.effect, cell.effectParam);
    return delay != 0 && TickInRow(play) == delay;
}

// An instrument number is remembered and taken over by the next note; alone
// it changes nothing of the instrument playing (test: InstrumentAlone).
void TakeNoteAndInstrument(Channel& channel, uint8_t note, uint8_t instrument, bool tonePorta) {
    if (instrument >= 1 && instrument <= 128) channel.nextInstrument = instrument - 1;
    if (tonePorta || !IsNote(note)) return;
    channel.instrumentIndex = channel.nextInstrument;
    channel.noteIndex = note - 1;
    channel.noteTaken = 1;
}

// With C-0 as note 1, a note whose note + relative note reaches 120 or falls
// below 0 is ignored: the instrument number beside it acts alone (fixtures
// NoteRange). A note that lands on 0 plays (see StartNote).
uint8_t PlayableNote(const Song& song, const Channel& channel, uint8_t note, uint8_t instrument, bool tonePorta) {
    if (tonePorta || !IsNote(note)) return note;
    Channel probe = channel;
    TakeNoteAndInstrument(probe, note, instrument, false);
    const int32_t landsOn = note + ChannelSample(probe, ChannelInstrument(song, probe)).relativeNote;
    return landsOn < 0 || landsOn >= 120 ? 0 : note;
}

// Only a note beside a tone portamento sets its target; a portamento cell
// without a note slides on to the old one (test: Sequencer
// OnlyANoteBesideATonePortamentoSetsItsTarget).
void AimTonePorta(Channel& channel, int32_t target) {
    channel.portamento.target = target;
    channel.portamento.raisesPeriod = 0;
}

// E5x beside a note tunes that note alone, to x * 16 - 128: E58 is no
// finetune, E50 a semitone down. The sample keeps its own finetune (test:
// Sequencer SetFinetuneTunesOnlyTheNoteBesideIt).
int8_t NoteFinetune(const NoteCell& cell, const Sample& sample) {
    if (cell.effect == xm::Effect::extended && (cell.effectParam >> 4) == xm::ExtendedEffect::setFinetune)
        return static_cast<int8_t>((cell.effectParam & 0x0F) * 16 - 128);
    return sample.finetune;
}

// A started note sounds its own period: a vibrato's standing offset ends.
void SoundPlainPeriod(Channel& channel) {
    channel.vibrato.standingOffset = 0;
    channel.periodOffset = 0;
}

// A note beside a tone portamento starts nothing: it becomes the slide's
// target at the finetune of the note that sounds, and an E5x beside it does
// nothing (tests: Sequencer TonePortamentoTargetTakesTheSoundingFinetune;
// the pitch fixtures FinetuneCommandBesideATonePortamentoNoteDoesNothing and
// TonePortamentoTargetTakesTheFinetuneOfTheSoundingNote).
// A note that lands on C-0 less one (note + relative note = 0) starts its
// sample at the period the channel has; on a fresh channel, which has none,
// the voice holds the sample's first value (fixtures NoteRange).
void StartNote(const Song& song, Channel& channel, uint8_t note, const NoteCell& cell, const Sample& sample,
               bool tonePorta) {
    const int32_t realNote = (note - 1) + sample.relativeNote;
    if (!tonePorta) {
        channel.finetune = NoteFinetune(cell, sample);
        SoundPlainPeriod(channel);
    }
    if (realNote < 0 && !tonePorta) {
        channel.updateFlags |= kUpdateTrigger;
        return;
    }
    const int32_t period = NotePeriod(song, realNote, channel.finetune);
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
    channel.volumeEnvelope.level = 64;
    channel.panningEnvelope.level = 32;
    channel.fadeoutVolume = 65536;
    channel.runs = {};
    if ((channel.vibrato.control & 0x0C) == 0) channel.vibrato.position = 0;
    if ((channel.tremolo.control & 0x0C) == 0) channel.tremolo.position = 0;
}

void ResetToInstrument(Channel& channel, const Sample& sample) {
    ReloadVolumes(channel, sample);
    RestartEnvelopes(channel);
}

// The note column and the instrument number. A key-off beside an instrument
// number reloads the volume and panning only: the key stays released and the
// envelopes and fadeout run on (test: KeyOff BesideAnInstrumentReloadsOnlyTheVolume).
void TakeNote(const Song& song, Channel& channel, const NoteCell& cell, uint8_t note, uint8_t instrumentNumber,
              bool tonePorta, const Instrument& instrument, const Sample& sample) {
    if (IsNote(note)) StartNote(song, channel, note, cell, sample, tonePorta);
    if (note >= xm::kKeyOffNote) ReleaseKey(channel, instrument);
    if (instrumentNumber == 0) return;
    // An instrument number starts the tremor afresh, and alone or beside a
    // note it starts the multi retrig's count afresh (tests: Tremor, Retrig
    // AnInstrumentAloneRestartsTheCount).
    channel.tremor.count = 0;
    if (note == 0 || (IsNote(note) && !tonePorta)) channel.retrig.count = 0;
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

// A tick starts from the offset the last vibrato tick left standing.
void StartTick(Channel& channel, uint8_t updateFlags) {
    channel.periodOffset = channel.vibrato.standingOffset;
    channel.updateFlags = updateFlags;
}

// A delayed cell waits: on its row tick the channel runs on as on any other
// tick (test: NoteDelay OldNoteRunsOnUntilTheDelayedStart).
void ProcessWaitingCellRow(PlayState& play, Channel& channel, const NoteCell& cell) {
    const Instrument& instrument = ChannelInstrument(*play.song, channel);
    const Sample& sample = ChannelSample(channel, instrument);
    EffectChanges(channel, cell.effect);
    StartTick(channel, kUpdatePeriod | kUpdateVolume);
    RunEnvelopesAndFadeout(channel, instrument);
    UpdateVoice(play, channel, sample, instrument);
}

// A delayed cell without a note plays the channel's last note again, with
// the cell's instrument if it names one; its volume is reloaded only with an
// instrument number (fixtures NoteDelay WithoutANoteRestartsTheLastNote...).
uint8_t DelayedNote(const Channel& channel, const NoteCell& cell) {
    if (cell.note != 0 || !channel.noteTaken) return cell.note;
    return static_cast<uint8_t>(channel.noteIndex + 1);
}

// A delayed key-off without an instrument number reloads the volumes before
// it releases the key, so without a volume envelope the note falls silent;
// with one it releases first and reloads after, and the note sounds on. The
// envelopes' restart then presses the key again: the note plays on,
// unreleased (tests: NoteDelay DelayedKeyOff...).
void DelayedKeyOff(Channel& channel, const NoteCell& cell, const Instrument& instrument, const Sample& sample) {
    if (cell.instrument == 0) ReloadVolumes(channel, sample);
    ReleaseKey(channel, instrument);
    if (cell.instrument != 0) ReloadVolumes(channel, sample);
}

// At its tick a delayed cell plays as a plain note even beside a tone
// portamento; its envelopes restart, and of its volume column only a volume
// or a panning is set.
void StartDelayedCell(const Song& song, Channel& channel, const NoteCell& cell) {
    const uint8_t note = PlayableNote(song, channel, DelayedNote(channel, cell), cell.instrument, false);
    TakeNoteAndInstrument(channel, note, cell.instrument, false);
    const Instrument& instrument = ChannelInstrument(song, channel);
    const Sample& sample = ChannelSample(channel, instrument);
    if (note >= xm::kKeyOffNote)
        DelayedKeyOff(channel, cell, instrument, sample);
    else
        TakeNote(song, channel, cell, note, cell.instrument, false, instrument, sample);
    RestartEnvelopes(channel);
    VolumeColumnDelayedStart(song, channel, cell.volumeCommand);
    // The start sets the pitch afresh over what the volume column did.
    SoundPlainPeriod(channel);
    channel.updateFlags |= kUpdatePeriod | kUpdateVolume | kUpdatePanning;
}

void ProcessCellRow(PlayState& play, Channel& channel, const NoteCell& cell) {
    if (EffectCellDelay(cell.effect, cell.effectParam) != 0) {
        ProcessWaitingCellRow(play, channel, cell);
        return;
    }
    const Song& song = *play.song;
    const uint8_t instrumentNumber = CellInstrument(cell);
    const bool tonePorta = HasTonePorta(cell);
    const uint8_t note = PlayableNote(song, channel, CellNote(cell), instrumentNumber, tonePorta);
    TakeNoteAndInstrument(channel, note, instrumentNumber, tonePorta);
    const Instrument& instrument = ChannelInstrument(song, channel);
    const Sample& sample = ChannelSample(channel, instrument);
    EffectChanges(channel, cell.effect);
    StartTick(channel, kUpdatePeriod | kUpdateVolume);
    TakeNote(song, channel, cell, note, instrumentNumber, tonePorta, instrument, sample);
    VolumeColumnRow(song, channel, cell.volumeCommand);
    RunEnvelopesAndFadeout(channel, instrument);
    EffectRow(ContextOf(play, channel, cell, sample, instrument));
    UpdateVoice(play, channel, sample, instrument);
}

// Of a cell, for a playback that follows only the song's course, the effect
// if it moves the song.
void MoveSongByCell(PlayState& play, Channel& channel, const NoteCell& cell) {
    if (EffectMovesSong(cell.effect, cell.effectParam))
        EffectRow(ContextOf(play, channel, cell, emptySample, noInstrument));
}

// On its tick a delayed cell's volume column acts before the note starts:
// the note's period wins over a tone portamento there, and with an
// instrument number its volume wins over a slide there (fixtures NoteDelay
// VolumeColumnActsBeforeTheDelayedNote...).
void ProcessCellTick(PlayState& play, Channel& channel, const NoteCell& cell) {
    const Song& song = *play.song;
    StartTick(channel, 0);
    const bool delayedStart = IsDelayedStartTick(play, cell);
    if (delayedStart) {
        VolumeColumnTick(song, channel, cell.volumeCommand);
        StartDelayedCell(song, channel, cell);
    }
    const Instrument& instrument = ChannelInstrument(song, channel);
    const Sample& sample = ChannelSample(channel, instrument);
    // Kxx's key is up before the tick's envelope step, as FastTracker 2 runs
    // a tick's effects before the envelopes (fixture KeyOff
    // PanningEnvelopeReleasedByKxxAsItReachesItsSustainRunsOn).
    if (EffectReleasesKeyOnTick(cell.effect, cell.effectParam, TickInRow(play)))
        ReleaseKeyBeforeEnvelopes(channel, instrument);
    RunEnvelopesAndFadeout(channel, instrument);
    if (!delayedStart) VolumeColumnTick(song, channel, cell.volumeCommand);
    EffectTick(ContextOf(play, channel, cell, sample, instrument));
    UpdateVoice(play, channel, sample, instrument);
}

}  // namespace

int32_t TickInRow(const PlayState& play) { return play.speed > 0 ? play.tick % play.speed : 0; }

// A tick lasts 2.5 / bpm seconds, 20 ms at 125 BPM. Written as
// 5 x rate div (2 x bpm) so that at 48000 Hz it is exactly 120000 div bpm.
void SetBpm(PlayState& play, uint32_t bpm) { play.samplesPerTick = play.sampleRate * 5 / (2 * (bpm == 0 ? 1 : bpm)); }

int32_t ValidOrder(const Song& song, int32_t order) { return order < song.songLength ? order : 0; }

void RequestJump(PlayState& play, uint32_t order) {
    uint32_t position = order & 0xFFFF;
    if (play.song == nullptr || position >= play.song->songLength) position = 0;
    play.jumpRequest.store(kJumpPending | position, std::memory_order_release);
}

const Instrument& ChannelInstrument(const Song& song, const Channel& channel) {
    if (song.instruments == nullptr || channel.instrumentIndex >= UsedInstruments(song)) return noInstrument;
    return song.instruments[channel.instrumentIndex];
}

const Sample& ChannelSample(const Channel& channel, const Instrument& instrument) {
    if (channel.noteIndex >= sizeof instrument.sampleMap) return emptySample;
    const uint8_t slot = instrument.sampleMap[channel.noteIndex];
    if (slot >= 16 || instrument.samples[slot] == nullptr) return emptySample;
    return *instrument.samples[slot];
}

void ProcessRow(PlayState& play) {
    play.positionJumpSeen = false;
    const NoteCell* cells = RowCells(play, CurrentPattern(play));
    if (cells == nullptr) return;
    for (uint32_t c = 0; c < play.song->channelCount; ++c) {
        if (play.courseOnly)
            MoveSongByCell(play, play.channels[c], cells[c]);
        else
            ProcessCellRow(play, play.channels[c], cells[c]);
    }
}

void ProcessTick(PlayState& play) {
    const NoteCell* cells = RowCells(play, CurrentPattern(play));
    if (cells == nullptr) return;
    for (uint32_t c = 0; c < play.song->channelCount; ++c) ProcessCellTick(play, play.channels[c], cells[c]);
}

bool AdvanceTick(PlayState& play) {
    if (play.tick == 0) {
        if (!TakeNextPosition(play)) return false;
        ProcessRow(play);
        AdvancePosition(play, CurrentPattern(play));
    } else if (!play.courseOnly) {
        ProcessTick(play);
    }
    play.tick += 1;
    if (play.tick >= play.speed + play.patternDelay) {
        play.tick = 0;
        play.patternDelay = 0;
    }
    return true;
}

}  // namespace modplayer
