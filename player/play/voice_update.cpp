#include "play/voice_update.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "song/xm_format.h"

namespace modplayer {

namespace {

constexpr uint32_t kLowestFrequency = 40;   // for Amiga periods at or below 0
constexpr uint32_t kAmigaClock = 14317456;  // 8363 Hz x period 1712

// Linear frequencies come from one octave of a table, entry i holding the
// frequency of period i of the top octave in 1/64 Hz; the lower octaves shift
// it right. Frequencies are kept in 1/16 Hz and the shift drops the bits
// below. Rounding to whole hertz instead detunes two voices of one note by up
// to 0.1 Hz, which beats audibly within seconds (the fixture
// HeldNote.KeepsTheFractionOfItsFrequency).
constexpr uint32_t kFrequencyFraction = 16;
constexpr int32_t kOctavePeriods = 768;
// The linear period is 16 bits. Its octave is counted down from this one,
// the last period of the lowest octave reached from period 0, with the count
// wrapped to 16 bits as well.
constexpr int32_t kLinearPeriodMask = 0xFFFF;
constexpr int32_t kOctaveCountTop = 13 * kOctavePeriods - 1;

struct LinearOctave {
    uint32_t frequencies[kOctavePeriods];
};

LinearOctave MakeLinearOctave() {
    LinearOctave octave{};
    for (int32_t i = 0; i < kOctavePeriods; ++i)
        octave.frequencies[i] = static_cast<uint32_t>(
            std::nearbyint(535232.0 * std::exp2(-i / double(kOctavePeriods))));
    return octave;
}

const LinearOctave kLinearOctave = MakeLinearOctave();

// A quarter sine wave, entry i = 64 x sin(pi x i / 128) rounded.
constexpr int8_t kAutoVibratoSine[65] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24,
                                         26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46,
                                         47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 59, 60, 60,
                                         61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

// Auto-vibrato waveforms over the phase 0..255, each -64..64.

int32_t SineWave(int32_t phase) {
    const int32_t x = phase % 128;
    const int32_t value = kAutoVibratoSine[x <= 64 ? x : 128 - x];
    return phase >= 128 ? -value : value;
}

int32_t SquareWave(int32_t phase) { return phase < 128 ? 64 : -64; }

int32_t RampDownWave(int32_t phase) { return (128 - (phase + 128) % 256) >> 1; }

int32_t RampUpWave(int32_t phase) { return (128 - (128 - phase + 256) % 256) >> 1; }

int32_t AutoVibratoWave(uint8_t type, int32_t phase) {
    switch (type) {
        case 0: return SineWave(phase);
        case 1: return SquareWave(phase);
        case 2: return RampDownWave(phase);
        default: return RampUpWave(phase);
    }
}

// The sweep raises the amplitude by the depth over `vibratoSweep` on every
// tick after a note start, before the tick uses it, up to the full depth;
// without a sweep the full depth applies at once. The phase moves on before
// the wave is read, and the wave raises the pitch in both frequency modes
// (it is taken off the period). Pinned against libopenmpt by the fixtures
// AutoVibratoAdvancesBeforeItIsRead, AutoVibratoInAmigaMode and AutoVibratoSweep.
void ApplyAutoVibrato(Channel& channel, const Instrument& instrument) {
    const int32_t phase = (channel.runs.autoVibratoPosition + instrument.vibratoRate) & 255;
    channel.runs.autoVibratoPosition = phase;
    const int32_t full = instrument.vibratoDepth << 8;
    if (instrument.vibratoSweep == 0)
        channel.runs.autoVibratoAmplitude = full;
    else
        channel.runs.autoVibratoAmplitude = std::min(channel.runs.autoVibratoAmplitude + full / instrument.vibratoSweep,
                                                     full);
    const int64_t amount = int64_t{channel.runs.autoVibratoAmplitude} * AutoVibratoWave(instrument.vibratoType, phase);
    channel.periodOffset -= static_cast<int32_t>(amount >> 14);
    channel.updateFlags |= kUpdatePeriod;
}

Voice& PartnerVoice(const PlayState& play, Voice& voice) {
    const std::ptrdiff_t index = &voice - play.voices;
    return play.voices[index ^ 1];
}

// The sounding note moves to the partner voice and fades out there, so the
// new note can fade in on a fresh voice without a click.
void HandOver(const PlayState& play, Channel& channel) {
    Voice& old = *channel.voice;
    Voice& next = PartnerVoice(play, old);
    static_cast<SoundingNote&>(next) = old;
    old.volume = 0;
    old.targetRight = 0;
    old.targetLeft = 0;
    channel.voice = &next;
}

void StartNote(const PlayState& play, Channel& channel, const Sample& sample) {
    if (channel.voice->sample != nullptr) HandOver(play, channel);
    Voice& voice = *channel.voice;
    voice.sample = &sample;
    voice.positionFraction = 0;
    voice.levelRight = 0;
    voice.levelLeft = 0;
    voice.rampFramesLeft = 0;
    voice.backward = 0;
    voice.position = static_cast<int32_t>(voice.startOffset);
    // A start at or past the sample's end plays nothing.
    if (voice.startOffset != 0 && voice.startOffset >= sample.loopStart + sample.loopLength) voice.sample = nullptr;
    voice.startOffset = 0;
}

void SetTargets(Voice& voice) {
    voice.targetRight = voice.volume * voice.panning / 255;
    voice.targetLeft = voice.volume * (255 - voice.panning) / 255;
}

// Volume and global volume arrive unlimited. Cutting each to the full scale
// first keeps the product inside 64 bits and changes no clamped result, as
// the other factor is 0 or at least 1 in size. The envelope and fadeout are
// held to their nominal ranges, so envelope levels above 64 cannot push the
// voice beyond full volume. An instrument without a volume envelope plays at
// full envelope volume, whatever envelope the channel's last instrument left
// (test: InstrumentAlone ResetsThePlayingInstrumentAndTheNextNoteTakesTheNewOne).
void UpdateVolume(const PlayState& play, const Channel& channel, const Instrument& instrument, Voice& voice) {
    constexpr int64_t kFullScale = 255 * 64 * 64;
    const int64_t sounding = channel.tremor.silenced
                                 ? 0
                                 : static_cast<int64_t>(channel.volume) + channel.tremolo.volumeOffset;
    const int64_t volume = std::clamp<int64_t>(sounding, -kFullScale, kFullScale);
    const int64_t global = std::clamp<int64_t>(play.globalVolume, -kFullScale, kFullScale);
    const int64_t scaled = std::clamp<int64_t>(volume * 255 * global, 0, kFullScale);
    const int64_t envelope = (instrument.volumeEnvelopeFlags & xm::envelopeOn)
                                 ? std::clamp<int32_t>(channel.volumeEnvelope.level, 0, 64)
                                 : 64;
    const int64_t fadeout = std::clamp<int32_t>(channel.fadeoutVolume, 0, 65536);
    voice.volume = static_cast<uint32_t>((scaled * envelope * fadeout) >> 35);
    SetTargets(voice);
}

// The envelope swings the panning at most as far as the nearer edge allows,
// in steps of 32; without a panning envelope it stays in the centre.
void UpdatePanning(const Channel& channel, const Instrument& instrument, Voice& voice) {
    const int64_t panning = channel.panning;
    const int64_t envelope = (instrument.panningEnvelopeFlags & xm::envelopeOn) ? channel.panningEnvelope.level : 32;
    const int64_t reach = (128 - std::abs(panning - 128)) >> 5;
    const int64_t swung = panning + (envelope - 32) * reach;
    voice.panning = static_cast<uint32_t>(std::clamp<int64_t>(swung, 0, 255));
    SetTargets(voice);
}

// In 1/16 Hz. The period wraps at 65536, and its octave is taken from the
// wrapped distance below kOctaveCountTop, of which only five bits count: up
// to that top, period / 768 octaves below the table's; past it, a slide or a
// vibrato comes back as bursts of high pitches, up to two octaves above the
// table's, instead of falling silent (fixture PortamentoDownPastTheTopWraps).
uint64_t LinearFrequency(int64_t period) {
    const int32_t wrapped = static_cast<int32_t>(period & kLinearPeriodMask);
    const int32_t octavesDown = (kOctaveCountTop - wrapped) & kLinearPeriodMask;
    const int32_t shift = ((14 - octavesDown / kOctavePeriods) & 31) - 2;
    const uint64_t entry = uint64_t{kLinearOctave.frequencies[wrapped % kOctavePeriods]} << 4;
    return shift >= 0 ? entry >> shift : entry << -shift;
}

// In 1/16 Hz; the offset is part of the period in both frequency modes.
uint64_t Frequency(const Song& song, const Channel& channel) {
    const int64_t period = static_cast<int64_t>(channel.period) + channel.periodOffset;
    if (LinearFrequencies(song)) return LinearFrequency(period);
    if (period <= 0) return kLowestFrequency * kFrequencyFraction;
    return uint64_t{kAmigaClock} * kFrequencyFraction / static_cast<uint64_t>(period);
}

// The step is the frequency over the output rate, in 32.32 frames. A channel
// that has never had a period (a note landing below C-0 on a fresh channel)
// holds its voice on the first frame (fixture NoteRange
// LandingBelowC0OnAFreshChannelHoldsTheFirstValue).
void UpdatePitch(const PlayState& play, const Channel& channel, Voice& voice) {
    const uint64_t frequency = channel.period == 0 ? 0 : Frequency(*play.song, channel);
    const uint64_t rate = uint64_t{play.sampleRate} * kFrequencyFraction;
    voice.stepWhole = static_cast<uint32_t>(std::min<uint64_t>(frequency / rate, UINT32_MAX));
    voice.stepFraction = static_cast<uint32_t>(((frequency % rate) << 32) / rate);
}

}  // namespace

void UpdateVoice(PlayState& play, Channel& channel, const Sample& sample, const Instrument& instrument) {
    ApplyAutoVibrato(channel, instrument);
    if (channel.updateFlags & kUpdateTrigger) StartNote(play, channel, sample);
    Voice& voice = *channel.voice;
    if (channel.updateFlags & kUpdateVolume) UpdateVolume(play, channel, instrument, voice);
    if (channel.updateFlags & kUpdatePanning) UpdatePanning(channel, instrument, voice);
    if (channel.updateFlags & kUpdatePeriod) UpdatePitch(play, channel, voice);
}

}  // namespace modplayer
