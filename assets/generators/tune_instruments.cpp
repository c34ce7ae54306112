#include "tune_instruments.h"

#include <algorithm>

#include "synth.h"

namespace assets {

namespace {

// Sample rates at which each sample sounds at its natural pitch for the note
// C-4: 8363 Hz raised by the sample's relative note.
constexpr int64_t kRate8363x2 = 16726;  // relative note 12
constexpr int64_t kRate8363x4 = 33452;  // relative note 24
constexpr int64_t kRateCrash = 25060;   // relative note 19

// Soft saturation of a Q15 value driven by `drive` percent: a cubic that
// rounds the peaks off instead of clipping them.
int64_t Saturate(int64_t x, int64_t drive) {
    x = std::clamp<int64_t>(x * drive / 100, -32767, 32767);
    return (3 * x - (x * x / 32767) * x / 32767) / 2;
}

// A falling sine thump: the pitch sweeps from 165 Hz to 45 Hz in a few
// milliseconds while the level decays, with a short noise click on top.
std::vector<int64_t> KickBody(int64_t rate, std::size_t frames) {
    std::vector<int64_t> out(frames);
    Noise noise(0x6b1c4u);
    uint32_t phase = 0;
    for (std::size_t t = 0; t < frames; ++t) {
        uint32_t tt = static_cast<uint32_t>(t);
        int64_t milliHertz = 45000 + ((120000 * static_cast<int64_t>(Decay(tt, rate / 90))) >> 16);
        phase += PhaseStep(milliHertz, rate);
        int64_t body = (Sine(phase) * static_cast<int64_t>(Decay(tt, rate * 9 / 100))) >> 16;
        int64_t click = (noise.Next() * static_cast<int64_t>(Decay(tt, rate / 1500))) >> 17;
        out[t] = Saturate(body + click, 140);
    }
    return out;
}

// Inharmonic square waves, as metal plates ring, high-passed.
std::vector<int64_t> Metal(int64_t rate, std::size_t frames, int64_t baseMilliHertz) {
    static constexpr int64_t ratios[] = {200, 300, 416, 543, 679, 821};  // hundredths
    std::vector<int64_t> out(frames, 0);
    for (int64_t ratio : ratios) {
        uint32_t step = PhaseStep(baseMilliHertz * ratio / 100, rate);
        uint32_t phase = 0;
        for (std::size_t t = 0; t < frames; ++t, phase += step) out[t] += phase < 0x80000000u ? 5000 : -5000;
    }
    OnePole filter(22000);
    for (int64_t& v : out) v = filter.HighPass(static_cast<int32_t>(v));
    return out;
}

std::vector<int8_t> KickSample() {
    std::vector<int64_t> kick = KickBody(kRate8363x2, 2600);
    FadeOutTail(kick, 400);
    return Normalize8(kick, 127);
}

// A tuned drum skin under a burst of filtered noise.
std::vector<int8_t> SnareSample() {
    constexpr std::size_t frames = 2700;
    const int64_t rate = kRate8363x2;
    std::vector<int64_t> out(frames);
    Noise noise(0x5a4e3u);
    OnePole brightness(36000), rumble(5000);
    uint32_t low = 0, high = 0;
    for (std::size_t t = 0; t < frames; ++t) {
        uint32_t tt = static_cast<uint32_t>(t);
        low += PhaseStep(185000, rate);
        high += PhaseStep(330000, rate);
        int64_t skin = (Sine(low) * static_cast<int64_t>(Decay(tt, rate * 25 / 1000)) +
                        Sine(high) * static_cast<int64_t>(Decay(tt, rate * 15 / 1000)) * 6 / 10) >>
                       16;
        int64_t hiss = rumble.HighPass(brightness.LowPass(noise.Next()));
        hiss = (hiss * static_cast<int64_t>(Decay(tt, rate * 45 / 1000))) >> 16;
        out[t] = Saturate(skin * 55 / 100 + hiss * 95 / 100, 120);
    }
    FadeOutTail(out, 500);
    return Normalize8(out, 120);
}

std::vector<int8_t> HatSample() {
    constexpr std::size_t frames = 1500;
    const int64_t rate = kRate8363x4;
    std::vector<int64_t> metal = Metal(rate, frames, 410000);
    std::vector<int64_t> out(frames);
    Noise noise(0x4a7u);
    OnePole body(23000);
    for (std::size_t t = 0; t < frames; ++t) {
        int64_t hiss = body.HighPass(noise.Next());
        out[t] = ((hiss * 7 + metal[t] * 4) / 10 * Decay(static_cast<uint32_t>(t), rate * 8 / 1000)) >> 16;
    }
    FadeOutTail(out, 300);
    return Normalize8(out, 110);
}

// A cymbal wash over a kick, so a crash on the first beat keeps its thump.
std::vector<int8_t> CrashSample(uint32_t frames) {
    const int64_t rate = kRateCrash;
    std::vector<int64_t> kick = KickBody(rate, std::min<std::size_t>(frames, 4000));
    std::vector<int64_t> metal = Metal(rate, frames, 530000);
    std::vector<int64_t> out(frames);
    Noise noise(0xc7a54u);
    OnePole air(20000), shine(50000);
    for (std::size_t t = 0; t < frames; ++t) {
        uint32_t tt = static_cast<uint32_t>(t);
        int64_t hiss = shine.LowPass(air.HighPass(noise.Next()));
        int64_t level = (Decay(tt, static_cast<uint32_t>(rate * 22 / 100)) * 6 +
                         Decay(tt, static_cast<uint32_t>(rate * 3 / 100)) * 4) /
                        10;
        int64_t cymbal = ((hiss * 6 + metal[t] * 5) / 10 * level) >> 16;
        out[t] = cymbal + (t < kick.size() ? kick[t] * 7 / 10 : 0);
    }
    FadeOutTail(out, frames / 4);
    return Normalize8(out, 124);
}

// Harmonic amplitudes 1/k (a sawtooth), or odd harmonics only (a square),
// through a gentle low-pass whose corner is harmonic `corner`.
std::vector<int64_t> Harmonics(int count, int64_t corner, bool oddOnly) {
    std::vector<int64_t> amplitudes(count, 0);
    int64_t corner2 = corner * corner;
    for (int64_t k = 1; k <= count; ++k) {
        if (oddOnly && k % 2 == 0) continue;
        amplitudes[k - 1] = ((int64_t{1} << 20) / k) * corner2 / (corner2 + k * k);
    }
    return amplitudes;
}

void Append(std::vector<int64_t>& to, const std::vector<int64_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Cycles whose brightness closes from `openCorner` to `closedCorner` over
// `cycles` periods: a plucked, filtered attack that settles on the last one.
std::vector<int8_t> PluckedCycles(int cycleLength, int cycles, int64_t openCorner, int64_t closedCorner, bool oddOnly,
                                  int64_t fundamentalBoost) {
    std::vector<int64_t> out;
    for (int c = 0; c < cycles; ++c) {
        int64_t corner = openCorner - (openCorner - closedCorner) * c / (cycles - 1);
        std::vector<int64_t> amplitudes = Harmonics(cycleLength / 2 - 1, corner, oddOnly);
        amplitudes[0] = amplitudes[0] * fundamentalBoost / 100;
        Append(out, AdditiveCycle(cycleLength, amplitudes, {}));
    }
    return Normalize8(out, 120);
}

// A pulse whose width sweeps slowly from 20 % to 50 % and back over the whole
// loop, blended with a sawtooth: the lead's shimmer without any effect.
std::vector<int8_t> LeadSample() {
    constexpr int cycleLength = 32, cycles = 128, harmonicCount = 15;
    std::vector<int64_t> amplitudes = Harmonics(harmonicCount, 9, false);
    std::vector<int64_t> out;
    for (int c = 0; c < cycles; ++c) {
        int64_t sweep = Sine(static_cast<uint32_t>((uint64_t{1} << 32) * c / cycles));  // Q15
        int64_t width = 22938 + sweep * 9830 / 32767;                                   // Q16: 0.35 +- 0.15
        std::vector<uint32_t> shifted(harmonicCount);
        for (int k = 1; k <= harmonicCount; ++k)
            shifted[k - 1] = static_cast<uint32_t>(-(static_cast<uint64_t>(k * width) << 16));
        std::vector<int64_t> saw = AdditiveCycle(cycleLength, amplitudes, {});
        std::vector<int64_t> delayed = AdditiveCycle(cycleLength, amplitudes, shifted);
        for (int n = 0; n < cycleLength; ++n) out.push_back((saw[n] - delayed[n]) * 6 / 10 + saw[n] * 4 / 10);
    }
    return Normalize8(out, 120);
}

using xmw::Envelope;

struct SampleSetup {
    uint8_t volume;
    uint8_t panning;
    int8_t relativeNote;
    uint32_t loopStart = 0, loopLength = 0;  // frames; length 0 = one-shot
};

xmw::InstrumentDef MakeInstrument(const std::string& name, const std::vector<int8_t>& frames, const SampleSetup& setup,
                                  xmw::EnvelopeDef envelope, uint16_t fadeout) {
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(frames);
    sample.volume = setup.volume;
    sample.panning = setup.panning;
    sample.relativeNote = setup.relativeNote;
    sample.loopStartBytes = setup.loopStart;
    sample.loopLengthBytes = setup.loopLength;
    sample.type = setup.loopLength ? 1 : 0;
    sample.name = name;
    xmw::InstrumentDef instrument;
    instrument.name = name;
    instrument.volumeEnvelope = std::move(envelope);
    instrument.fadeout = fadeout;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

const char* const kNames[kTuneInstrumentCount] = {"kick", "snare", "hat", "bass", "lead", "pluck", "crash"};

}  // namespace

uint8_t TuneInstrumentNumber(const std::string& name) {
    for (int i = 0; i < kTuneInstrumentCount; ++i)
        if (name == kNames[i]) return static_cast<uint8_t>(i + 1);
    return 0;
}

std::vector<xmw::InstrumentDef> TuneInstruments(uint32_t crashFrames) {
    std::vector<xmw::InstrumentDef> all;
    all.push_back(MakeInstrument("kick", KickSample(), {64, 128, 12}, Envelope({{0, 64}, {6, 56}, {16, 0}}), 0));
    all.push_back(MakeInstrument("snare", SnareSample(), {56, 136, 12}, Envelope({{0, 64}, {4, 52}, {14, 0}}), 0));
    all.push_back(MakeInstrument("hat", HatSample(), {36, 152, 24}, Envelope({{0, 64}, {2, 36}, {8, 0}}), 0));

    // Bass: 64-frame periods, so C-4 sounds at 16726 / 64 Hz.
    std::vector<int8_t> bass = PluckedCycles(64, 12, 22, 7, false, 140);
    uint32_t bassLoop = static_cast<uint32_t>(bass.size()) - 64;
    all.push_back(MakeInstrument("bass", bass, {46, 128, 12, bassLoop, 64},
                                 Envelope({{0, 64}, {3, 54}, {12, 46}, {20, 0}}, 2), 0x200));

    std::vector<int8_t> lead = LeadSample();
    xmw::InstrumentDef leadInstrument = MakeInstrument(
        "lead", lead, {52, 104, 0, 0, static_cast<uint32_t>(lead.size())},
        Envelope({{0, 0}, {2, 64}, {8, 54}, {60, 44}, {72, 0}}, 3), 0x200);
    leadInstrument.vibratoSweep = 40;
    leadInstrument.vibratoDepth = 5;
    leadInstrument.vibratoRate = 10;
    all.push_back(std::move(leadInstrument));

    // Pluck: 32-frame periods of a square whose brightness closes quickly.
    std::vector<int8_t> pluck = PluckedCycles(32, 16, 15, 4, true, 100);
    uint32_t pluckLoop = static_cast<uint32_t>(pluck.size()) - 32;
    all.push_back(MakeInstrument("pluck", pluck, {32, 168, 0, pluckLoop, 32},
                                 Envelope({{0, 64}, {4, 42}, {16, 18}, {40, 0}}), 0));

    all.push_back(
        MakeInstrument("crash", CrashSample(crashFrames), {56, 128, 19}, Envelope({{0, 64}, {30, 46}, {100, 0}}), 0));
    return all;
}

}  // namespace assets
