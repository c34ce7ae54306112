// Mixing speed per active voice-frame: the cost of one voice adding one
// output frame, the unit the mixer's work grows with. A benchmark of the
// mixer's inner loops, so it calls the mixer itself, as the tests do, where
// the other benchmarks use only the public interface.
//
// BM_MixVoices/settled and /ramping mix 32 voices on looped samples at
// assorted pitches and volumes, with levels either settled on their targets
// or ramping in every frame (linear interpolation; /settled-cubic and
// /settled-nearest with the other two). BM_MixVoices/<module> plays the
// module as the renderer does, ticks and all, but times only the mixer, and
// divides by the voices that held a sample at the start of each piece;
// silent_voices says how many of those were mixed at level 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "mix/mixer.h"
#include "mixer_benchmarks.h"
#include "modplayer.h"
#include "output/mod_player.h"
#include "play/sequencer.h"
#include "song/song.h"

namespace bench {
namespace {

using modplayer::Interpolation;
using modplayer::kBlockFrames;
using modplayer::MixState;
using modplayer::PlayState;
using modplayer::Sample;
using modplayer::Voice;

constexpr uint32_t kVoices = 32;
constexpr uint32_t kRampFrames = 128;

// A sample with its data, laid out as the loader lays it out: the header,
// then length + 3 values, the one at the loop end a copy of the loop start.
struct OwnedSample {
    std::unique_ptr<uint64_t[]> storage;
    Sample* sample = nullptr;
};

OwnedSample LoopedSample(uint32_t length, uint32_t loopStart) {
    const std::size_t bytes = sizeof(Sample) + (length + modplayer::kSampleSpareValues) * sizeof(int16_t);
    OwnedSample owned{std::make_unique<uint64_t[]>(bytes / 8 + 1), nullptr};
    owned.sample = new (owned.storage.get()) Sample{};
    Sample& sample = *owned.sample;
    sample.length = length;
    sample.loopStart = loopStart;
    sample.loopLength = length - loopStart;
    sample.loopType = xm::forwardLoop;
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < length; ++i) {
        noise = noise * 1103515245 + 12345;
        sample.data()[i] = static_cast<int16_t>(noise >> 16);
    }
    sample.data()[length] = sample.data()[loopStart];
    sample.data()[length + 1] = 0;
    sample.data()[length + 2] = 0;
    return owned;
}

// Voices as a busy song leaves them: different samples, pitches from a
// quarter to twice the output rate, assorted volumes and pannings.
struct MixScene {
    std::vector<OwnedSample> samples;
    Voice voices[kVoices]{};
    std::unique_ptr<MixState> mix = std::make_unique<MixState>();

    explicit MixScene(Interpolation interpolation) {
        mix->settings = modplayer::MakeMixSettings(48000, interpolation);
        for (uint32_t v = 0; v < kVoices; ++v) {
            samples.push_back(LoopedSample(3000 + 997 * v, 500 + 101 * v));
            Voice& voice = voices[v];
            voice.sample = samples.back().sample;
            voice.position = static_cast<int32_t>(37 * v);
            const uint64_t step = (uint64_t{1} << 30) + (uint64_t{v} << 28);  // 0.25 .. 2.2
            voice.stepWhole = static_cast<uint32_t>(step >> 32);
            voice.stepFraction = static_cast<uint32_t>(step);
            voice.targetLeft = 40 + 6 * v;
            voice.targetRight = 230 - 6 * v;
            voice.levelLeft = static_cast<int32_t>(voice.targetLeft * 128);
            voice.levelRight = static_cast<int32_t>(voice.targetRight * 128);
        }
    }
    void Mix(uint32_t first, uint32_t frames) {
        modplayer::MixVoices(*mix, voices, kVoices, first, frames);
        benchmark::DoNotOptimize(mix->buffer);
    }
    // New targets start a fresh ramp in every voice at the next mix.
    void MoveTargets() {
        for (Voice& voice : voices) {
            voice.targetLeft ^= 0x20;
            voice.targetRight ^= 0x20;
        }
    }
};

void ReportPerVoiceFrame(benchmark::State& state, uint64_t voiceFramesPerIteration) {
    state.counters["time_per_voice_frame"] = benchmark::Counter(
        double(voiceFramesPerIteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void MixSettled(benchmark::State& state, Interpolation interpolation) {
    MixScene scene(interpolation);
    for (auto _ : state) scene.Mix(0, kBlockFrames);
    ReportPerVoiceFrame(state, uint64_t{kVoices} * kBlockFrames);
}

// The block in pieces of one ramp's length, the targets moved between
// them: every frame of every voice ramps.
void MixRamping(benchmark::State& state) {
    MixScene scene(Interpolation::linear);
    for (auto _ : state) {
        for (uint32_t first = 0; first < kBlockFrames; first += kRampFrames) {
            scene.MoveTargets();
            scene.Mix(first, kRampFrames);
        }
    }
    ReportPerVoiceFrame(state, uint64_t{kVoices} * kBlockFrames);
}

// The monotonic clock, read without a system call: the thread's CPU clock
// costs one (about 1.8 us on a virtual machine), which for a module with
// few voices came to several nanoseconds per voice-frame, more than the
// mixing. A piece takes microseconds, so a preemption inside one is rare
// and shows as noise across the repetitions.
double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

uint32_t VoiceCount(const PlayState& play) { return 2 * play.song->channelCount; }

uint32_t VoicesWithSample(const PlayState& play) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < VoiceCount(play); ++i) count += play.voices[i].sample != nullptr ? 1 : 0;
    return count;
}

// Voices that play on at level 0 toward targets of 0: mixed, but inaudible.
uint32_t SilentVoices(const PlayState& play) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < VoiceCount(play); ++i) {
        const Voice& voice = play.voices[i];
        const bool silent = voice.levelLeft == 0 && voice.levelRight == 0 && voice.targetLeft == 0 &&
                            voice.targetRight == 0;
        count += voice.sample != nullptr && silent ? 1 : 0;
    }
    return count;
}

struct DestroyPlayer {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};

// One block per iteration, advanced tick by tick as the renderer does; only
// the mixer calls are timed, on the monotonic clock. The song loops for
// ever, as the classic player plays it.
void MixModule(benchmark::State& state, const ModuleFile& module) {
    ModSettings settings;
    ModSettingsInit(&settings);
    settings.repeatCount = -1;
    std::unique_ptr<ModPlayer, DestroyPlayer> player(ModPlayerCreate(&settings));
    if (ModPlayerLoad(player.get(), module.bytes.data(), static_cast<uint32_t>(module.bytes.size()), mfMemory) !=
        MOD_OK) {
        state.SkipWithError("the module does not load");
        return;
    }
    PlayState& play = player->play;
    MixState& mix = player->mix;
    double mixSeconds = 0;
    uint64_t voiceFrames = 0;
    uint64_t silentVoiceFrames = 0;
    for (auto _ : state) {
        std::fill(std::begin(mix.buffer), std::end(mix.buffer), 0);
        for (uint32_t filled = 0; filled < kBlockFrames;) {
            if (play.samplesLeft == 0) {
                // A song that stops by itself starts over from its first tick.
                if (!modplayer::AdvanceTick(play)) {
                    modplayer::RestartPlayback(play);
                    continue;
                }
                play.samplesLeft = static_cast<int32_t>(std::max<uint32_t>(play.samplesPerTick, 1));
            }
            const uint32_t piece = std::min<uint32_t>(kBlockFrames - filled, uint32_t(play.samplesLeft));
            voiceFrames += uint64_t{VoicesWithSample(play)} * piece;
            silentVoiceFrames += uint64_t{SilentVoices(play)} * piece;
            const double start = MonotonicSeconds();
            modplayer::MixVoices(mix, play.voices, VoiceCount(play), filled, piece);
            mixSeconds += MonotonicSeconds() - start;
            play.samplesLeft -= static_cast<int32_t>(piece);
            filled += piece;
        }
    }
    state.counters["time_per_voice_frame"] = voiceFrames > 0 ? mixSeconds / double(voiceFrames) : 0;
    const double framesMixed = double(state.iterations() * kBlockFrames);
    state.counters["active_voices"] = double(voiceFrames) / framesMixed;
    state.counters["silent_voices"] = double(silentVoiceFrames) / framesMixed;
}

}  // namespace

void RegisterMixerBenchmarks(const std::vector<ModuleFile>& modules) {
    benchmark::RegisterBenchmark("BM_MixVoices/settled", MixSettled, Interpolation::linear);
    benchmark::RegisterBenchmark("BM_MixVoices/ramping", MixRamping);
    benchmark::RegisterBenchmark("BM_MixVoices/settled-cubic", MixSettled, Interpolation::cubic);
    benchmark::RegisterBenchmark("BM_MixVoices/settled-nearest", MixSettled, Interpolation::nearest);
    for (const ModuleFile& module : modules)
        benchmark::RegisterBenchmark(("BM_MixVoices/" + module.name).c_str(), MixModule, module);
}

}  // namespace bench
