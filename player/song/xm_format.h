// The numbers of the XM format, named once: the loader, the sequencer, the
// effects, the mixer, the fixture writer (tools/xm_writer.h) and the tests
// all speak of effects, notes, loops and flags by these names.
//
// The enumerations are plain (not enum class) so that their values go into
// the file's bytes and the song model's byte fields as they are; name the
// enumeration where it helps, as in xm::Effect::vibrato.
#pragma once

#include <cstdint>

namespace xm {

// The effect column, by the number stored in the file (trackers show
// 0..9, then A..Z for 0x0A..0x23).
enum Effect : uint8_t {
    arpeggio = 0x00,                   // 0xy
    portamentoUp = 0x01,               // 1xx
    portamentoDown = 0x02,             // 2xx
    tonePortamento = 0x03,             // 3xx
    vibrato = 0x04,                    // 4xy
    tonePortamentoVolumeSlide = 0x05,  // 5xy
    vibratoVolumeSlide = 0x06,         // 6xy
    tremolo = 0x07,                    // 7xy
    setPanning = 0x08,                 // 8xx
    sampleOffset = 0x09,               // 9xx
    volumeSlide = 0x0A,                // Axy
    positionJump = 0x0B,               // Bxx
    setVolume = 0x0C,                  // Cxx
    patternBreak = 0x0D,               // Dxy
    extended = 0x0E,                   // Exy: the command is x (ExtendedEffect)
    speedOrTempo = 0x0F,               // Fxx
    globalVolume = 0x10,               // Gxx
    globalVolumeSlide = 0x11,          // Hxy
    keyOff = 0x14,                     // Kxx
    envelopePosition = 0x15,           // Lxx
    panningSlide = 0x19,               // Pxy
    multiRetrig = 0x1B,                // Rxy
    tremor = 0x1D,                     // Txy
    extraFinePortamento = 0x21,        // Xxy: x is ExtraFinePortamento
};

// The command of an extended effect Exy: the parameter's high nibble.
enum ExtendedEffect : uint8_t {
    finePortamentoUp = 0x1,
    finePortamentoDown = 0x2,
    glissandoControl = 0x3,
    vibratoControl = 0x4,
    setFinetune = 0x5,
    patternLoop = 0x6,
    tremoloControl = 0x7,
    setCoarsePanning = 0x8,  // in steps of 16
    retrigger = 0x9,
    fineVolumeSlideUp = 0xA,
    fineVolumeSlideDown = 0xB,
    noteCut = 0xC,
    noteDelay = 0xD,
    patternDelay = 0xE,
};

// The direction of an extra-fine portamento Xxy: the parameter's high nibble.
enum ExtraFinePortamento : uint8_t {
    extraFineUp = 0x1,
    extraFineDown = 0x2,
};

// The parameter of an extended or extra-fine effect: command x, value y.
constexpr uint8_t SubCommand(uint8_t command, uint8_t value) {
    return static_cast<uint8_t>(command << 4 | (value & 0x0F));
}

// The volume column: 0x10..0x50 set the volume to byte - 0x10; above that
// the command is the high nibble and its parameter the low one.
inline constexpr uint8_t kSetVolumeFirst = 0x10;
inline constexpr uint8_t kSetVolumeLast = 0x50;
enum VolumeCommand : uint8_t {
    volumeSlideDown = 0x6,
    volumeSlideUp = 0x7,
    fineVolumeDown = 0x8,
    fineVolumeUp = 0x9,
    vibratoSpeed = 0xA,
    vibratoDepth = 0xB,
    panningSet = 0xC,
    panningSlideLeft = 0xD,
    panningSlideRight = 0xE,
    tonePortamentoSpeed = 0xF,
};

// Notes: 1..96 are C-0..B-7, this one releases the key.
inline constexpr uint8_t kFirstNote = 1;
inline constexpr uint8_t kKeyOffNote = 97;

// A pattern byte with this bit set is a packed cell: its low five bits say
// which of the five fields follow.
inline constexpr uint8_t kPackedCellMark = 0x80;

// The sample header's type byte: loop type in bits 0-1, 16-bit data in bit 4.
enum LoopType : uint8_t {
    noLoop = 0,
    forwardLoop = 1,
    pingPongLoop = 2,
};
inline constexpr uint8_t kLoopTypeMask = 0x03;
inline constexpr uint8_t kSixteenBitSample = 0x10;

// The sample header's reserved byte holds this for 4-bit delta-packed data.
inline constexpr uint8_t kFourBitPackingMark = 0xAD;

// Envelope flags of an instrument.
enum EnvelopeFlag : uint8_t {
    envelopeOn = 1,
    envelopeSustain = 2,
    envelopeLoop = 4,
};

// The module header's flags: bit 0 chooses the linear frequency table.
inline constexpr uint16_t kLinearFrequencies = 1;

}  // namespace xm
