// A channel of the song while it plays: the note it plays, and what each
// effect remembers between its rows, one record per effect, so that "what
// does vibrato remember" has one answer. The sequencer, the effects and the
// envelopes move it; the voice update turns it into its voice's pitch and
// levels (play/voice_update.h).
#pragma once

#include <cstdint>

namespace modplayer {

struct Voice;

// Channel::updateFlags bits: what the voice update recomputes at the end of
// a tick.
inline constexpr uint8_t kUpdatePeriod = 1;
inline constexpr uint8_t kUpdateVolume = 2;
inline constexpr uint8_t kUpdatePanning = 4;
inline constexpr uint8_t kUpdateTrigger = 8;

// Where one envelope stands. `tick`, `point`, `slope` and `done` start afresh
// with the note; the value and level run on from wherever they were.
struct EnvelopeCursor {
    int32_t tick;
    int32_t point;      // the point the envelope heads for
    int32_t slope;      // 16.16 per tick
    uint8_t done;       // past its last point
    uint8_t heldSteps;  // steps in a row that stopped at the sustain point, counted up to 2
};

struct EnvelopeLevel {
    int32_t value;  // 16.16
    int32_t level;  // 0..64; for panning, 32 is the centre
};

// What an instrument number in a cell (or a delayed note) restarts: the
// envelopes' cursors, the auto-vibrato and the key release. Cleared as one
// by assigning {}.
struct InstrumentRuns {
    EnvelopeCursor volumeEnvelope;
    EnvelopeCursor panningEnvelope;
    int32_t autoVibratoAmplitude;  // in 1/256 of the instrument's depth
    int32_t autoVibratoPosition;
    uint8_t keyOff;
};

// Effects 4xy and 6xy, and the volume column's Sx and Vx.
struct Vibrato {
    uint8_t position;  // 0..63
    uint8_t speed;
    int8_t depth;
    uint8_t control;  // E4x: waveform in bits 0-1; with bit 2 or 3 set the position runs on over a new note
    // The period offset of the last vibrato tick. It stays on the ticks that
    // follow, row ticks and rows without vibrato included, until a note
    // starts or the first row without 4xy/6xy after an effect-column vibrato.
    int32_t standingOffset;
};

// Effect 7xy.
struct Tremolo {
    uint8_t position;  // 0..63
    uint8_t speed;
    int8_t depth;
    uint8_t control;  // E7x: waveform in bits 0-1; with bit 2 or 3 set the position runs on over a new note
    // Added to the channel volume; kept until the volume is set or a row
    // without tremolo.
    int32_t volumeOffset;
};

// Effect Txy.
struct Tremor {
    uint8_t count;     // bit 7: the sounding phase; bits 0-6: its ticks left
    uint8_t onTicks;   // x
    uint8_t offTicks;  // y
    uint8_t silenced;  // the off phase silenced the channel until the volume is set
};

// Effect Rxy (and the count E9x shares nothing with).
struct MultiRetrig {
    uint8_t volumeCode;
    uint8_t interval;
    uint8_t count;  // ticks counted towards the next restart
};

// Every slide of the pitch: 1xx, 2xx, 3xx (and the volume column's Mx),
// E1x, E2x, X1x, X2x, and the glissando of E3x.
struct Portamento {
    int32_t target;  // 0: no note has set a target yet
    // Set when a tone portamento reaches its target from a higher period;
    // the next slides then raise the period, so from a higher period they
    // land on the target at once. A new target clears it.
    uint8_t raisesPeriod;
    uint8_t glissando;  // E3x: the slide sounds in semitone steps
    uint8_t toneSpeed;  // 3xx, Mx
    uint8_t upMemory;   // 1xx
    uint8_t downMemory;
    uint8_t fineUpMemory;  // E1x
    uint8_t fineDownMemory;
    uint8_t extraFineUpMemory;  // X1x
    uint8_t extraFineDownMemory;
};

// Axy, 5xy and 6xy share one memory; EAx and EBx keep their own.
struct VolumeSlides {
    uint8_t memory;
    uint8_t fineUpMemory;
    uint8_t fineDownMemory;
    uint8_t panningMemory;  // Pxy
};

// Effect E6x.
struct PatternLoop {
    int32_t startRow;
    uint8_t count;  // repeats left; 0 when no loop runs
};

struct Channel {
    uint8_t noteIndex;  // 0..95, the last note taken from a cell
    uint8_t noteTaken;  // a cell has given the channel a note since playback began
    uint8_t updateFlags;
    uint8_t instrumentIndex;  // 0-based, the instrument of the note playing
    uint8_t nextInstrument;   // 0-based, the last instrument number read: the next note's
    uint8_t realNote;
    int8_t finetune;  // of the last note: its sample's, or the E5x beside it
    uint8_t lastEffect;
    Voice* voice;  // the current voice of the channel's pair
    int32_t period;
    int32_t notePeriod;
    int32_t periodOffset;   // this tick only (vibrato, arpeggio, auto-vibrato), added to the period
    int32_t volume;         // 0..64
    int32_t panning;        // 0 left .. 255 right nominal
    int32_t fadeoutVolume;  // 0..65536
    uint32_t sampleOffset;  // 9xx's memory, in frames
    InstrumentRuns runs;
    EnvelopeLevel volumeEnvelope;   // level 0..64
    EnvelopeLevel panningEnvelope;  // level 0..64, 32 the centre
    Portamento portamento;
    Vibrato vibrato;
    Tremolo tremolo;
    Tremor tremor;
    MultiRetrig retrig;
    VolumeSlides slides;
    PatternLoop loop;
};

}  // namespace modplayer
