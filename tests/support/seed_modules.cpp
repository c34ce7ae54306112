/*
 * Builds XM module definitions with the xmw writer types, as fuzzing seeds. Four seeds between
 * them use the effects and volume-column commands listed in EffectsPattern, three loop types, 8-
 * and 16-bit samples, envelopes, and both values of the module flags. A further module is built
 * for a heavy playback load. Private helpers build samples, envelopes, instruments and patterns
 * bottom up, and SeedModules and WorstCaseModule put them together. SeedModules pairs each seed
 * with a file name.
 */
#include "seed_modules.h"

#include <cstdint>

#include "module_fixtures.h"

namespace fuzzing {

namespace {

std::vector<int8_t> Saw(int frames) {
    std::vector<int8_t> out;
    // (i * 37) % 256 - 128 stays within -128..127: i = 1 gives -91 and i = 4 gives 20.
    for (int i = 0; i < frames; ++i) out.push_back(static_cast<int8_t>((i * 37) % 256 - 128));
    return out;
}

std::vector<int16_t> Saw16(int frames) {
    std::vector<int16_t> out;
    // Works the same way at 16 bits: i = 1 gives 4099 - 32768 = -28669.
    for (int i = 0; i < frames; ++i) out.push_back(static_cast<int16_t>((i * 4099) % 65536 - 32768));
    return out;
}

xmw::SampleDef LoopedSample(uint8_t loopType) {
    xmw::SampleDef s;
    s.data = xmw::Delta8(Saw(64));
    // A 32-byte loop from byte 16 of a 64-frame 8-bit sample ends at byte 48, inside the data.
    s.loopStartBytes = 16;
    s.loopLengthBytes = 32;
    s.type = loopType;
    return s;
}

xmw::SampleDef Sample16(uint8_t loopType) {
    xmw::SampleDef s;
    s.data = xmw::Delta16(Saw16(48));
    // 16-bit frames take two bytes each, so 48 frames make 96 bytes and the 64-byte loop from byte
    // 8 ends at byte 72.
    s.loopStartBytes = 8;
    s.loopLengthBytes = 64;
    // The sixteen-bit flag is ORed onto the loop type in the same field.
    s.type = static_cast<uint8_t>(xm::kSixteenBitSample | loopType);
    return s;
}

xmw::EnvelopeDef Envelope(uint8_t flags) {
    xmw::EnvelopeDef e;
    // Four points, with the sustain on the second and the loop running from the second point to
    // the third.
    e.points = {{0, 64}, {4, 20}, {10, 50}, {20, 0}};
    e.sustain = 1;
    e.loopStart = 1;
    e.loopEnd = 2;
    e.flags = flags;
    return e;
}

// One sample of each loop kind and width, envelopes, fade-out, auto-vibrato.
xmw::InstrumentDef FullInstrument() {
    xmw::InstrumentDef ins;
    ins.samples = {LoopedSample(0), LoopedSample(1), LoopedSample(2), Sample16(1), Sample16(2)};
    // Keys cycle through the five samples: key 0 picks sample 0 and key 7 picks sample 2.
    for (std::size_t i = 0; i < ins.sampleMap.size(); ++i) ins.sampleMap[i] = static_cast<uint8_t>(i % 5);
    ins.volumeEnvelope = Envelope(7);
    ins.panningEnvelope = Envelope(5);
    ins.fadeout = 0x400;
    ins.vibratoType = 1;
    ins.vibratoSweep = 8;
    ins.vibratoDepth = 6;
    ins.vibratoRate = 20;
    return ins;
}

// Every effect and volume-column command, one per row, in turn over the
// channels.
xmw::PatternDef EffectsPattern(int channels) {
    using xm::Effect;
    static const uint8_t kEffects[] = {
        Effect::arpeggio,           Effect::portamentoUp, Effect::portamentoDown,
        Effect::tonePortamento,     Effect::vibrato,      Effect::tonePortamentoVolumeSlide,
        Effect::vibratoVolumeSlide, Effect::tremolo,      Effect::setPanning,
        Effect::sampleOffset,       Effect::volumeSlide,  Effect::setVolume,
        Effect::extended,           Effect::speedOrTempo, Effect::globalVolume,
        Effect::globalVolumeSlide,  Effect::keyOff,       Effect::envelopePosition,
        Effect::panningSlide,       Effect::multiRetrig,  Effect::tremor,
        Effect::extraFinePortamento};
    static const uint8_t kExtended[] = {0x12, 0x23, 0x31, 0x42, 0x61, 0x72, 0x98, 0xA2, 0xB1, 0xC3, 0xD2, 0xE2};
    static const uint8_t kVolumeColumn[] = {0x30, 0x65, 0x72, 0x83, 0x94, 0xA3, 0xB2, 0xC8, 0xD3, 0xE2, 0xF4};
    xmw::PatternDef p;
    p.rows = 64;
    std::size_t extended = 0;
    for (int row = 0; row < 64; ++row) {
        // Rows rotate over the channels, so with six channels row 7 lands on channel 1.
        const int channel = row % channels;
        // The list holds 22 effects, so row 22 comes back to the arpeggio.
        const uint8_t effect = kEffects[row % sizeof kEffects];
        // Each extended effect takes the next kExtended entry in turn; other effects get row * 7 +
        // 3, such as 45 on row 6.
        const uint8_t param = effect == Effect::extended ? kExtended[extended++ % sizeof kExtended]
                                                         : static_cast<uint8_t>(row * 7 + 3);
        // A note every third row, rising with the row: row 0 plays 25 and row 3 plays 28.
        const uint8_t note = row % 3 == 0 ? static_cast<uint8_t>(25 + row) : 0;
        p.at(row, channel, channels) = {note, 1, kVolumeColumn[row % sizeof kVolumeColumn], effect, param};
    }
    // The last row ends channel 0's note with a key-off.
    p.at(63, 0, channels).note = xm::kKeyOffNote;
    return p;
}

// Four orders so that the jump to order 3 lands somewhere, loops and breaks
// between them, both frequency tables.
xmw::ModuleDef EffectsModule(uint16_t flags) {
    xmw::ModuleDef m;
    m.title = "seed effects";
    m.flags = flags;
    m.channels = 6;
    m.orders = {0, 1, 0, 2, 1};
    // When the song loops, it resumes at order 1.
    m.restartPosition = 1;
    m.patterns = {EffectsPattern(6), EffectsPattern(6), EffectsPattern(6)};
    // These cells overwrite what EffectsPattern put on the last channels, placing the loops,
    // breaks and jump the comment above speaks of.
    m.patterns[1].at(10, 5, 6) = {0, 0, 0, 0xE, 0x60};
    m.patterns[1].at(20, 5, 6) = {0, 0, 0, 0xE, 0x62};
    m.patterns[2].at(30, 5, 6) = {0, 0, 0, 0xD, 0x12};
    m.patterns[2].at(40, 4, 6) = {0, 0, 0, 0xB, 0x01};
    m.instruments = {FullInstrument(), FullInstrument()};
    // The second instrument is cut down to its first sample but keeps the full instrument's sample
    // map.
    m.instruments[1].samples.resize(1);
    return m;
}

xmw::ModuleDef EmptyPatternsModule() {
    xmw::ModuleDef m;
    m.title = "seed empty";
    m.orders = {0, 1, 0, 1};
    xmw::PatternDef empty;
    empty.storeEmpty = true;
    xmw::PatternDef unpacked = EffectsPattern(4);
    // Raw cell packing makes the loader meet unpacked cells as well as packed ones.
    unpacked.packing = xmw::CellPacking::raw;
    m.patterns = {empty, unpacked};
    // The first instrument is a default-constructed one.
    m.instruments = {xmw::InstrumentDef{}, FullInstrument()};
    return m;
}

}  // namespace

std::vector<std::pair<std::string, xmw::ModuleDef>> SeedModules() {
    // EffectsModule's flags argument is 1 for the linear seed and 0 for the Amiga one, as the file
    // names pair them.
    return {{"small.xm", fixtures::SmallModule()},
            {"effects-linear.xm", EffectsModule(1)},
            {"effects-amiga.xm", EffectsModule(0)},
            {"empty-patterns.xm", EmptyPatternsModule()}};
}

// Sixty-four channels, one tick per row at bpm 65535, and a 256-row pattern. Every cell holds the
// same note, instrument, volume-column and effect, so each row starts a note on all 64 channels.
xmw::ModuleDef WorstCaseModule() {
    constexpr int kChannels = 64;
    xmw::ModuleDef m;
    m.title = "worst case";
    m.channels = kChannels;
    m.speed = 1;
    m.bpm = 65535;
    xmw::PatternDef p;
    p.rows = 256;
    for (int row = 0; row < p.rows; ++row)
        for (int channel = 0; channel < kChannels; ++channel) p.at(row, channel, kChannels) = {96, 1, 0x6F, 0x4, 0xFF};
    m.patterns.push_back(p);
    xmw::InstrumentDef ins = FullInstrument();
    // A one-frame ping-pong loop played at the highest pitch turns at every
    // output frame.
    ins.samples = {LoopedSample(2)};
    ins.samples[0].loopStartBytes = 0;
    ins.samples[0].loopLengthBytes = 1;
    ins.samples[0].relativeNote = 95;
    // Value-initialising the map sends every key to the only remaining sample.
    ins.sampleMap = {};
    m.instruments.push_back(ins);
    return m;
}

}  // namespace fuzzing
