#include "mix/mixer.h"

#include <cstring>

#include "mix/mixer_avx2.h"
#include "play/player_state.h"
#include "play/song.h"

namespace modplayer {

namespace {

// Play positions and steps are 32.32 fixed point in sample frames; one unit
// is 2^-32 frame.
constexpr int kFractionBits = 32;

// A step below this (in practice a step of 0) would leave the voice standing
// and give no frame count to the boundary, so it is replaced by the step of a
// 40 Hz tone (48000 x 3579136 / 2^32 = 40).
constexpr uint64_t kSmallestStep = 32;
constexpr uint32_t kStandInStepFraction = 3579136;

constexpr uint16_t kRampFrames = 128;
constexpr int kRampShift = 7;  // divides by kRampFrames

int64_t ToUnits(int64_t frames) { return frames * (int64_t{1} << kFractionBits); }

int64_t PlayPosition(const Voice& voice) { return ToUnits(voice.position) + voice.positionFraction; }

// `units` may hold a position just below frame 0 (a backward voice that has
// passed a loop starting there) in two's complement.
void SetPlayPosition(Voice& voice, uint64_t units) {
    voice.position = static_cast<int32_t>(static_cast<uint32_t>(units >> kFractionBits));
    voice.positionFraction = static_cast<uint32_t>(units);
}

// The position must lie within the sample for its frame and the next one to
// be read; a voice outside it is left alone rather than trusted.
bool OutsideSample(const Voice& voice, const Sample& sample) {
    const int64_t position = PlayPosition(voice);
    return position < 0 || position > ToUnits(sample.length);
}

// Units from the play position to the sample boundary the voice is heading
// for; negative when it already lies beyond it.
int64_t DistanceToBoundary(const Voice& voice, const Sample& sample) {
    if (voice.backward) return PlayPosition(voice) - ToUnits(sample.loopStart);
    const uint32_t loopEnd = sample.loopStart + sample.loopLength;
    // A voice started beyond the loop end plays on to the end of the data.
    const uint32_t boundary = voice.position < int64_t{loopEnd} ? loopEnd : sample.length;
    return ToUnits(boundary) - PlayPosition(voice);
}

uint64_t GuardedStep(Voice& voice) {
    const uint64_t step = (uint64_t{voice.stepWhole} << kFractionBits) | voice.stepFraction;
    if (step >= kSmallestStep) return step;
    voice.stepFraction = kStandInStepFraction;
    return kStandInStepFraction;
}

// Output frames after which the boundary is reached or passed.
uint64_t FramesToBoundary(int64_t distance, uint64_t step) {
    const uint64_t units = static_cast<uint64_t>(distance);
    return units / step + (units % step != 0 ? 1 : 0);
}

int32_t RampStep(uint32_t target, int32_t level) {
    return static_cast<int32_t>((int64_t{target} * kRampFrames - level) >> kRampShift);
}

// A running ramp goes on while the targets stay; any change of them, or an
// idle voice whose levels are off target by a whole step, starts a fresh
// ramp from the levels reached.
void StartOrContinueRamp(Voice& voice) {
    const uint32_t targets = voice.targetLeft * 65536 + voice.targetRight;
    if (voice.rampFramesLeft != 0 && targets == voice.rampTargets) return;
    voice.rampTargets = targets;
    voice.rampStepRight = RampStep(voice.targetRight, voice.levelRight);
    voice.rampStepLeft = RampStep(voice.targetLeft, voice.levelLeft);
    const bool moving = voice.rampStepRight != 0 || voice.rampStepLeft != 0;
    voice.rampFramesLeft = moving ? kRampFrames : 0;
}

void AdvanceRamp(Voice& voice, uint32_t frames) {
    if (voice.rampFramesLeft == 0) return;
    voice.rampFramesLeft = static_cast<uint16_t>(voice.rampFramesLeft - frames);
    if (voice.rampFramesLeft != 0) return;
    voice.rampStepRight = 0;
    voice.rampStepLeft = 0;
}

// Linear interpolation between `frame[0]` and `frame[1]`, in 1/64 sample
// values; the fraction keeps 31 bits so the product fits comfortably.
int64_t Interpolate(const int16_t* frame, uint32_t fraction) {
    const int64_t s0 = frame[0];
    const int64_t s1 = frame[1];
    return 64 * s0 + (((s1 - s0) * (fraction >> 1)) >> 25);
}

// Scales a sample x level product down by 128, rounding about toward zero:
// ((p >> 6) + (p < 0)) >> 1. Adding 64 to a negative product before one
// shift by 7 gives the same: with p = 64a + r (0 <= r < 64), both come to
// a / 2 + 1 / 2 rounded down.
int64_t ScaleProduct(int64_t product) { return (product + (product < 0 ? 64 : 0)) >> 7; }

// The mixing loops below share one walk: `position` moves by `advance` per
// frame (two's complement for a backward voice), and each frame adds to the
// left and right accumulators of `out`.

// Levels that move every frame.
uint64_t MixRamping(const Sample& sample, int64_t* out, uint32_t frames, uint64_t position, uint64_t advance,
                    Voice& voice) {
    const int32_t leftStep = voice.rampStepLeft;
    const int32_t rightStep = voice.rampStepRight;
    int32_t left = voice.levelLeft;
    int32_t right = voice.levelRight;
    const uint32_t done = MixRampingAvx2({sample.data(), out, frames, position, advance},
                                         {left, right, leftStep, rightStep});
    position += done * advance;
    out += 2 * done;
    left += static_cast<int32_t>(done) * leftStep;
    right += static_cast<int32_t>(done) * rightStep;
    for (uint32_t i = done; i < frames; ++i) {
        const int64_t value = Interpolate(sample.data() + (position >> kFractionBits), static_cast<uint32_t>(position));
        out[0] += ScaleProduct(value * left);
        out[1] += ScaleProduct(value * right);
        out += 2;
        left += leftStep;
        right += rightStep;
        position += advance;
    }
    voice.levelLeft = left;
    voice.levelRight = right;
    return position;
}

// Steady levels of any value.
uint64_t MixSteady(const Sample& sample, int64_t* out, uint32_t frames, uint64_t position, uint64_t advance,
                   int64_t left, int64_t right) {
    for (uint32_t i = 0; i < frames; ++i) {
        const int64_t value = Interpolate(sample.data() + (position >> kFractionBits), static_cast<uint32_t>(position));
        out[0] += ScaleProduct(value * left);
        out[1] += ScaleProduct(value * right);
        out += 2;
        position += advance;
    }
    return position;
}

// Steady levels that are whole multiples of 128, as every ramp from a note
// start leaves them: the product then scales down exactly, with nothing to
// round, so value x level / 128 is value x (level / 128).
uint64_t MixWholeLevels(const Sample& sample, int64_t* out, uint32_t frames, uint64_t position, uint64_t advance,
                        int32_t left, int32_t right) {
    const uint32_t done = MixWholeLevelsAvx2({sample.data(), out, frames, position, advance}, left, right);
    position += done * advance;
    out += 2 * done;
    for (uint32_t i = done; i < frames; ++i) {
        const int64_t value = Interpolate(sample.data() + (position >> kFractionBits), static_cast<uint32_t>(position));
        out[0] += value * int64_t{left};
        out[1] += value * int64_t{right};
        out += 2;
        position += advance;
    }
    return position;
}

bool WholeLevel(int32_t level) { return level % kRampFrames == 0; }

// Adds `frames` frames of the voice to `out`, none of them at or past a
// boundary or a ramp end, and returns the play position after them. The
// position is kept unsigned so that stepping below frame 0 at the last frame
// stays defined; the frames mixed always lie inside the sample.
uint64_t MixRun(Voice& voice, const Sample& sample, int64_t* out, uint32_t frames, uint64_t step) {
    const uint64_t advance = voice.backward ? 0 - step : step;
    const uint64_t position = static_cast<uint64_t>(PlayPosition(voice));
    if (voice.rampStepLeft != 0 || voice.rampStepRight != 0)
        return MixRamping(sample, out, frames, position, advance, voice);
    const int32_t left = voice.levelLeft;
    const int32_t right = voice.levelRight;
    // A voice held at level 0 adds exactly nothing: only its position moves.
    if (left == 0 && right == 0) return position + uint64_t{frames} * advance;
    if (WholeLevel(left) && WholeLevel(right))
        return MixWholeLevels(sample, out, frames, position, advance, left / kRampFrames, right / kRampFrames);
    return MixSteady(sample, out, frames, position, advance, left, right);
}

int64_t FloorMod(int64_t value, int64_t modulus) {
    const int64_t rest = value % modulus;
    return rest < 0 ? rest + modulus : rest;
}

void EndVoice(Voice& voice) {
    voice.sample = nullptr;
    voice.position = 0;
    voice.positionFraction = 0;
}

// Whole frames only: the fraction carries over unchanged.
void WrapForwardLoop(Voice& voice, const Sample& sample) {
    const int64_t loopEnd = int64_t{sample.loopStart} + sample.loopLength;
    voice.position = static_cast<int32_t>(sample.loopStart + FloorMod(voice.position - loopEnd, sample.loopLength));
}

// Mirrors the position at `frame`: P = 2 x frame - P - 1 unit, so that the
// unit just past the mirror lands on the unit just before it.
void MirrorAt(Voice& voice, int64_t frame) {
    voice.position = static_cast<int32_t>(2 * frame - 1 - voice.position);
    voice.positionFraction = ~voice.positionFraction;
}

// Brings a forward-moving voice at or past the loop end back into the loop.
// Mirroring at each end in turn until it lies inside comes down to folding
// its distance from the loop start over twice the loop length: an odd number
// of mirrors leaves it going backward.
void FoldIntoPingPongLoop(Voice& voice, const Sample& sample) {
    const int64_t loopStart = sample.loopStart;
    const int64_t loopLength = sample.loopLength;
    const int64_t folded = FloorMod(voice.position - loopStart, 2 * loopLength);
    voice.position = static_cast<int32_t>(loopStart + folded);
    voice.backward = 0;
    if (folded < loopLength) return;
    MirrorAt(voice, loopStart + loopLength);
    voice.backward = 1;
}

void ReflectPingPongLoop(Voice& voice, const Sample& sample) {
    if (voice.backward) {
        MirrorAt(voice, sample.loopStart);
        voice.backward = 0;
        // Landing exactly on a loop start at frame 0 would mirror to one unit
        // below it, where there is no frame to read; turn on frame 0 instead.
        if (voice.position < 0) {
            voice.position = 0;
            voice.positionFraction = 0;
        }
        if (voice.position < int64_t{sample.loopStart} + sample.loopLength) return;
    }
    FoldIntoPingPongLoop(voice, sample);
}

// The voice has reached or passed the boundary it was heading for.
void HandleBoundary(Voice& voice, const Sample& sample) {
    // The loader never leaves a loop of length 0; the test spares a division by it.
    const bool looped = sample.loopLength != 0;
    if (looped && sample.loopType == xm::forwardLoop) {
        WrapForwardLoop(voice, sample);
    } else if (looped && sample.loopType == xm::pingPongLoop) {
        ReflectPingPongLoop(voice, sample);
    } else {
        EndVoice(voice);
    }
}

// Mixes one voice into `out` for `framesLeft` frames, piece by piece: each
// piece runs up to the next event (the sample boundary, the end of a ramp or
// the end of the run), so the loop over frames needs no tests.
void MixVoice(Voice& voice, int64_t* out, uint32_t framesLeft) {
    while (framesLeft != 0 && voice.sample != nullptr) {
        const Sample& sample = *voice.sample;
        if (OutsideSample(voice, sample)) return;
        const int64_t distance = DistanceToBoundary(voice, sample);
        if (distance < 0) return;
        const uint64_t step = GuardedStep(voice);
        const uint64_t framesToBoundary = FramesToBoundary(distance, step);
        if (framesToBoundary != 0) {
            const bool boundaryBeyondRun = framesToBoundary > framesLeft;
            uint32_t frames = boundaryBeyondRun ? framesLeft : static_cast<uint32_t>(framesToBoundary);
            StartOrContinueRamp(voice);
            const bool rampEndsFirst = voice.rampFramesLeft != 0 && voice.rampFramesLeft < frames;
            if (rampEndsFirst) frames = voice.rampFramesLeft;
            SetPlayPosition(voice, MixRun(voice, sample, out, frames, step));
            out += 2 * frames;
            framesLeft -= frames;
            AdvanceRamp(voice, frames);
            if (rampEndsFirst || boundaryBeyondRun) continue;
        }
        HandleBoundary(voice, sample);
    }
}

}  // namespace

void MixVoices(uint32_t firstFrame, uint32_t frameCount) {
    if (song.voices == nullptr || firstFrame >= kBlockFrames) return;
    // Never write past the end of the block, whatever the caller asks.
    if (frameCount > kBlockFrames - firstFrame) frameCount = kBlockFrames - firstFrame;
    int64_t* out = MixBuffer + 2 * firstFrame;
    // A muted channel's voices still run, into a buffer nobody hears, so
    // they are where they should be when the channel is heard again.
    static int64_t unheard[2 * kBlockFrames];
    const uint64_t muted = mutedChannels.load(std::memory_order_relaxed);
    if (muted != 0) std::memset(unheard, 0, sizeof unheard);
    for (uint32_t i = 0; i < 2 * song.channelCount; ++i) {
        const bool silent = i / 2 < 64 && (muted >> (i / 2) & 1) != 0;
        MixVoice(song.voices[i], silent ? unheard : out, frameCount);
    }
}

}  // namespace modplayer
