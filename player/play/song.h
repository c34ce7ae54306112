// The song model and the per-channel and per-voice player records.
//
// The loader fills the module fields once; the sequencer, the effects and the
// voice update move the sequencing fields and the Channel records; the mixer
// plays the Voice records. Everything except `song`, `title` and
// `emptySample` lives in the private heap of the loaded song.
#pragma once

#include <cstddef>
#include <cstdint>

#include "play/xm_format.h"

namespace modplayer {

// One pattern cell: five bytes, no gaps, so a row is found by multiplication.
struct NoteCell {
    uint8_t note;           // 0 none, 1..96 C-0..B-7, xm::kKeyOffNote, others as read
    uint8_t instrument;     // 0 none, else 1-based
    uint8_t volumeCommand;  // volume-column byte
    uint8_t effect;         // xm::Effect
    uint8_t effectParam;
};
static_assert(sizeof(NoteCell) == 5, "cells are packed five-byte records");

struct Pattern {
    uint16_t rowCount;    // as stored; 64 for a pattern made up for a missing number
    uint16_t packedSize;  // kept from the file, unused after loading
    NoteCell* cells;      // rowCount x channelCount, row by row; null when stored empty
};

struct EnvelopePoint {
    uint16_t time;   // ticks
    uint16_t level;  // 0..64 expected
};

// Header and PCM data in one allocation: the `length` + 3 values of data()
// follow the header, the spare ones letting the mixer read frame i + 1
// without a bounds test.
struct Sample {
    uint32_t length;      // frames, below 2^22
    uint32_t loopStart;   // frames; 0 without a loop
    uint32_t loopLength;  // frames; == length without a loop
    uint8_t volume;
    int8_t finetune;
    uint8_t is16Bit;
    uint8_t panning;
    int8_t relativeNote;
    uint8_t packing;   // xm::kFourBitPackingMark marks 4-bit delta-packed data
    uint8_t loopType;  // xm::LoopType, or 3 as read (ends at the loop end)
    uint8_t spare;

    // The frames after the header: length + 3 values.
    int16_t* data() { return reinterpret_cast<int16_t*>(this + 1); }
    const int16_t* data() const { return reinterpret_cast<const int16_t*>(this + 1); }
};
static_assert(sizeof(Sample) == 20, "sample header layout");
static_assert(sizeof(Sample) % alignof(int16_t) == 0, "the frames follow the header without a gap");

inline constexpr std::size_t kSampleSpareValues = 3;

struct Instrument {
    Sample* samples[16];  // null beyond the instrument's sample count
    // From here to `fadeout` the fields mirror bytes 33..240 of the file's
    // instrument header, so the loader reads them in one piece.
    uint8_t sampleMap[96];
    EnvelopePoint volumeEnvelope[12];
    EnvelopePoint panningEnvelope[12];
    uint8_t volumePointCount;
    uint8_t panningPointCount;
    uint8_t volumeSustainPoint;
    uint8_t volumeLoopStart;
    uint8_t volumeLoopEnd;
    uint8_t panningSustainPoint;
    uint8_t panningLoopStart;
    uint8_t panningLoopEnd;
    uint8_t volumeEnvelopeFlags;  // xm::EnvelopeFlag bits
    uint8_t panningEnvelopeFlags;
    uint8_t vibratoType;
    uint8_t vibratoSweep;
    uint8_t vibratoDepth;
    uint8_t vibratoRate;
    uint16_t fadeout;  // the file's value doubled, modulo 65536
};
static_assert(offsetof(Instrument, fadeout) - offsetof(Instrument, sampleMap) == 206,
              "instrument fields mirror the 208 header bytes from offset 33");
static_assert(sizeof(Instrument) - offsetof(Instrument, sampleMap) == 208,
              "instrument fields mirror the 208 header bytes from offset 33");

struct Voice;

// Channel::updateFlags bits: what UpdateVoice recomputes at the end of a tick.
inline constexpr uint8_t kUpdatePeriod = 1;
inline constexpr uint8_t kUpdateVolume = 2;
inline constexpr uint8_t kUpdatePanning = 4;
inline constexpr uint8_t kUpdateTrigger = 8;

// What an instrument number in a cell (or a delayed note) restarts: the
// envelopes' positions, the auto-vibrato and the key release. Cleared as one
// by assigning {}.
struct InstrumentRuns {
    int32_t volEnvTick;
    int32_t volEnvPoint;
    int32_t volEnvSlope;  // 16.16 per tick
    int32_t panEnvTick;
    int32_t panEnvPoint;
    int32_t panEnvSlope;
    int32_t autoVibAmplitude;  // in 1/256 of the instrument's depth
    int32_t autoVibPos;
    uint8_t keyOff;
    uint8_t volEnvDone;
    uint8_t panEnvDone;
};

struct Channel {
    uint8_t noteIndex;  // 0..95, the last note taken from a cell
    uint8_t updateFlags;
    uint8_t instrumentIndex;  // 0-based, the instrument of the note playing
    uint8_t nextInstrument;   // 0-based, the last instrument number read: the next note's
    Voice* voice;             // the current voice of the channel's pair
    int32_t period;
    int32_t volume;        // 0..64
    int32_t volumeOffset;  // tremolo's, kept until the volume is set or a row without tremolo
    int32_t periodOffset;  // this tick only (vibrato, arpeggio, auto-vibrato), added to the period
    int32_t panning;       // 0 left .. 255 right nominal
    InstrumentRuns runs;
    int32_t volEnvValue;    // 16.16
    int32_t envVolume;      // 0..64
    int32_t fadeoutVolume;  // 0..65536
    int32_t panEnvValue;    // 16.16
    int32_t envPanning;     // 0..64, 32 centre
    int32_t notePeriod;
    uint32_t sampleOffset;  // frames
    int32_t portaTarget;    // 0: no note has set a target yet
    // Set when a tone portamento reaches its target from a higher period;
    // the next slides then raise the period, so from a higher period they
    // land on the target at once. A new target clears it.
    uint8_t portaRaisesPeriod;
    uint8_t glissando;  // E3x: the slide sounds in semitone steps
    uint8_t loopCount;
    int32_t loopRow;
    uint8_t realNote;
    int8_t finetune;  // of the last note: its sample's, or the E5x beside it
    uint8_t lastEffect;
    uint8_t portaMemory;      // 1xx
    uint8_t portaDownMemory;  // 2xx
    uint8_t extraFineDownMemory;
    uint8_t extraFineUpMemory;
    uint8_t volSlideMemory;
    uint8_t panSlideMemory;
    uint8_t retrigVolumeCode;
    uint8_t retrigInterval;
    uint8_t tonePortaSpeed;
    uint8_t vibPos;
    uint8_t vibSpeed;
    int8_t vibDepth;
    uint8_t tremPos;
    uint8_t tremSpeed;
    int8_t tremDepth;
    uint8_t tremorCount;  // bit 7: the tremor's sounding phase; bits 0-6: its ticks left
    uint8_t tremorOn;
    uint8_t tremorOff;
    uint8_t tremorSilenced;  // the tremor's off phase silenced the channel until the volume is set
    uint8_t retrigCount;     // ticks counted towards the next multi retrig
    uint8_t waveControl;     // vibrato control bits 0-3, tremolo control bits 4-7
    uint8_t fineVolUpMemory;
    uint8_t fineVolDownMemory;
    uint8_t finePortaUpMemory;
    uint8_t finePortaDownMemory;
};

// The part of a voice that moves to the partner voice, by assignment, when a
// note start hands the sounding note over to it.
struct SoundingNote {
    uint32_t volume;       // 0..127
    uint32_t panning;      // 0..255
    uint32_t startOffset;  // frame at which the next note start begins
    uint32_t targetRight;
    uint32_t targetLeft;
    int32_t position;  // whole part of the play position
    uint32_t stepFraction;
    uint32_t stepWhole;
    uint32_t rampTargets;  // targetLeft * 65536 + targetRight when the ramp began
    int32_t rampStepRight;
    int32_t rampStepLeft;
};

struct Voice : SoundingNote {
    Sample* sample;  // null: silent, skipped by the mixer
    uint32_t positionFraction;
    int32_t levelRight;  // volume x 128
    int32_t levelLeft;
    uint16_t rampFramesLeft;
    uint8_t backward;
};

struct Song {
    // Module fields, filled by the loader.
    Pattern* patterns;
    Instrument* instruments;
    uint32_t channelCount;  // 1..64
    Voice* voices;          // channel c owns voices 2c and 2c + 1
    Channel* channels;
    uint32_t samplesPerTick;
    uint16_t songLength;  // 1..256
    uint16_t restartPosition;
    uint16_t patternCount;
    uint16_t instrumentCount;  // only the low byte counts
    uint16_t flags;            // xm::kLinearFrequencies
    uint16_t defaultSpeed;
    uint16_t defaultBpm;
    uint8_t orderTable[256];

    // Sequencing fields.
    int32_t samplesLeft;
    int32_t globalVolume;
    int32_t tick;
    int32_t speed;
    int32_t order;
    int32_t row;
    int32_t patternDelay;
    int32_t nextOrder;  // -1 none
    int32_t nextRow;    // -1 none
    // The row the next pattern starts at when this one ends without a jump:
    // 0, or the row a pattern loop last jumped back to.
    int32_t nextPatternRow;
    uint8_t globalVolumeSlideMemory;
};

}  // namespace modplayer
