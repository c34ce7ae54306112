// Mixing speed per active voice-frame: the cost of one voice adding one
// output frame, the unit the mixer's work grows with.
//
// BM_MixVoices/settled and /ramping mix 32 voices on looped samples at
// assorted pitches and volumes, with levels either settled on their targets
// or ramping in every frame. BM_MixVoices/<module> plays the module as the
// renderer does, ticks and all, but times only the mixer, and divides by
// the voices that held a sample at the start of each piece; silent_voices
// says how many of those were mixed at level 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "benchmarks.h"
#include "mix/mixer.h"
#include "modplayer.h"
#include "play/player_state.h"
#include "play/sequencer.h"
#include "play/song.h"

namespace bench {
namespace {

using modplayer::kBlockFrames;
using modplayer::Sample;
using modplayer::song;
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

    MixScene() {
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
        ModStop();
        song.voices = voices;
        song.channelCount = kVoices / 2;
    }
    ~MixScene() {
        song.voices = nullptr;
        song.channelCount = 0;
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

void MixSettled(benchmark::State& state) {
    MixScene scene;
    for (auto _ : state) {
        modplayer::MixVoices(0, kBlockFrames);
        benchmark::DoNotOptimize(modplayer::MixBuffer);
    }
    ReportPerVoiceFrame(state, uint64_t{kVoices} * kBlockFrames);
}

// The block in pieces of one ramp's length, the targets moved between
// them: every frame of every voice ramps.
void MixRamping(benchmark::State& state) {
    MixScene scene;
    for (auto _ : state) {
        for (uint32_t first = 0; first < kBlockFrames; first += kRampFrames) {
            scene.MoveTargets();
            modplayer::MixVoices(first, kRampFrames);
        }
        benchmark::DoNotOptimize(modplayer::MixBuffer);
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

uint32_t VoicesWithSample() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < 2 * song.channelCount; ++i) count += song.voices[i].sample != nullptr ? 1 : 0;
    return count;
}

// Voices that play on at level 0 toward targets of 0: mixed, but inaudible.
uint32_t SilentVoices() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < 2 * song.channelCount; ++i) {
        const Voice& voice = song.voices[i];
        const bool silent = voice.levelLeft == 0 && voice.levelRight == 0 && voice.targetLeft == 0 &&
                            voice.targetRight == 0;
        count += voice.sample != nullptr && silent ? 1 : 0;
    }
    return count;
}

bool Start(const ModuleFile& module) {
    return ModRenderStart(module.bytes.data(), static_cast<uint32_t>(module.bytes.size()), mfMemory) == 1;
}

// One block per iteration, advanced tick by tick as the renderer does; only
// the mixer calls are timed, on the monotonic clock.
void MixModule(benchmark::State& state, const ModuleFile& module) {
    if (!Start(module)) {
        state.SkipWithError("the module does not load");
        return;
    }
    double mixSeconds = 0;
    uint64_t voiceFrames = 0;
    uint64_t silentVoiceFrames = 0;
    for (auto _ : state) {
        std::fill(std::begin(modplayer::MixBuffer), std::end(modplayer::MixBuffer), 0);
        for (uint32_t filled = 0; filled < kBlockFrames;) {
            if (song.samplesLeft == 0) {
                // A song that stops by itself starts over from its first tick.
                if (!modplayer::AdvanceTick()) {
                    Start(module);
                    continue;
                }
                song.samplesLeft = static_cast<int32_t>(std::max<uint32_t>(song.samplesPerTick, 1));
            }
            const uint32_t piece = std::min<uint32_t>(kBlockFrames - filled, uint32_t(song.samplesLeft));
            voiceFrames += uint64_t{VoicesWithSample()} * piece;
            silentVoiceFrames += uint64_t{SilentVoices()} * piece;
            const double start = MonotonicSeconds();
            modplayer::MixVoices(filled, piece);
            mixSeconds += MonotonicSeconds() - start;
            song.samplesLeft -= static_cast<int32_t>(piece);
            filled += piece;
        }
    }
    ModStop();
    state.counters["time_per_voice_frame"] = voiceFrames > 0 ? mixSeconds / double(voiceFrames) : 0;
    const double framesMixed = double(state.iterations() * kBlockFrames);
    state.counters["active_voices"] = double(voiceFrames) / framesMixed;
    state.counters["silent_voices"] = double(silentVoiceFrames) / framesMixed;
}

}  // namespace

void RegisterMixerBenchmarks(const std::vector<ModuleFile>& modules) {
    benchmark::RegisterBenchmark("BM_MixVoices/settled", MixSettled);
    benchmark::RegisterBenchmark("BM_MixVoices/ramping", MixRamping);
    for (const ModuleFile& module : modules)
        benchmark::RegisterBenchmark(("BM_MixVoices/" + module.name).c_str(), MixModule, module);
}

}  // namespace bench
