// The song model: a module as the loader leaves it. Nothing here changes
// while the song plays; the sequencer's own records are the channels
// (song/channel.h) and the voices (song/voice.h).
//
// Every record the song points to lives in its private heap (song/heap.h)
// and goes with it as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "song/xm_format.h"

namespace modplayer {

struct Heap;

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

// Names in the file are 22 bytes of 8-bit text, not always terminated.
inline constexpr std::size_t kNameBytes = 22;
using Name = char[kNameBytes + 2];  // zero-terminated, and an even size for the fields after it

struct Instrument {
    Sample* samples[16];  // null beyond the instrument's sample count
    Name name;            // as stored
    Name sampleNames[16];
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

// The silent stand-in for a missing sample: length 0, no loop, all zero. It
// is shared by every song and never written.
extern const Sample& emptySample;

struct Song {
    Heap* heap;  // holds everything below that is a pointer; null: no song
    Pattern* patterns;
    Instrument* instruments;
    uint32_t channelCount;  // 1..64
    uint16_t songLength;    // 1..256
    uint16_t restartPosition;
    uint16_t patternCount;
    uint16_t instrumentCount;  // only the low byte counts (UsedInstruments)
    uint16_t flags;            // xm::kLinearFrequencies
    uint16_t defaultSpeed;
    uint16_t defaultBpm;
    uint8_t orderTable[256];
    char title[24];    // the name's printable ASCII characters, at most 20
    char name[21];     // the module's name as stored, zero-terminated
    char tracker[21];  // the tracker's name as stored, zero-terminated
};

// The instrument count that every part of the player uses: the low byte.
inline uint32_t UsedInstruments(const Song& song) { return song.instrumentCount & 0xFFu; }

inline bool LinearFrequencies(const Song& song) { return (song.flags & xm::kLinearFrequencies) != 0; }

}  // namespace modplayer
