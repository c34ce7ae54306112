#include "mix/mixer.h"

#include <cstring>
#include <type_traits>

#include "mix/cubic_weights.h"
#include "mix/mixer_avx2.h"
#include "mix/vector_loops.h"
#include "song/song.h"

namespace modplayer {

namespace {

// Play positions and steps are 32.32 fixed point in sample frames; one unit
// is 2^-32 frame.
constexpr int kFractionBits = 32;

// A step of 1 to 31 units would take years to reach a boundary, so it is
// replaced by the step of a 40 Hz tone (48000 x 3579136 / 2^32 = 40). A step
// of 0 holds the voice on its frame.
constexpr uint64_t kSmallestStep = 32;
constexpr uint32_t kStandInStepFraction = 3579136;

// Levels are volumes x 128. A ramp of 128 frames (48000 Hz) moves a level
// by whole steps and leaves a level that starts off the grid of whole
// volumes below its target by the remainder, as every render at that rate
// has; ramps of other lengths end on their targets.
constexpr int32_t kLevelScale = 128;
constexpr uint16_t kGridRampFrames = 128;

int64_t ToUnits(int64_t frames) { return frames * (int64_t{1} << kFractionBits); }

int64_t PlayPosition(const Voice& voice) { return ToUnits(voice.position) + voice.positionFraction; }

// `units` may hold a position just below frame 0 (a backward voice that has
// passed a loop starting there) in two's complement.
void SetPlayPosition(Voice& voice, uint64_t units) {
    voice.position = static_cast<int32_t>(static_cast<uint32_t>(units >> kFractionBits));
    voice.positionFraction = static_cast<uint32_t>(units);
}

// A ping-pong loop plays as its forward half followed by a reversed copy of
// it played forward, as a forward loop twice as long: the two cancel over any
// number of passes (test: Mixer PingPongLoopCancelsItsUnrolledCopy). So a
// backward voice plays on to one frame below the loop start, and from the
// loop start down it plays the loop start's value, where the copy's last
// frame leads back to the loop start. (At the loop end the spare value after
// the loop repeats its last frame, which does the same for the turn there.)
bool BelowLoopStart(const Voice& voice, const Sample& sample) {
    return voice.backward && PlayPosition(voice) <= ToUnits(sample.loopStart);
}

// The position must lie within the sample for its frame and the next one to
// be read (a backward voice: no more than a frame below its loop start); a
// voice outside it is left alone rather than trusted.
bool OutsideSample(const Voice& voice, const Sample& sample) {
    const int64_t position = PlayPosition(voice);
    const int64_t lowest = voice.backward ? ToUnits(int64_t{sample.loopStart} - 1) : 0;
    return position < lowest || position > ToUnits(sample.length);
}

// Units from the play position to the sample boundary the voice is heading
// for, or to the end of the stretch below a ping-pong loop's start; negative
// when it already lies beyond it.
int64_t DistanceToBoundary(const Voice& voice, const Sample& sample) {
    if (BelowLoopStart(voice, sample)) return PlayPosition(voice) - ToUnits(int64_t{sample.loopStart} - 1);
    if (voice.backward) return PlayPosition(voice) - ToUnits(sample.loopStart);
    const uint32_t loopEnd = sample.loopStart + sample.loopLength;
    // A voice started beyond the loop end plays on to the end of the data.
    const uint32_t boundary = voice.position < int64_t{loopEnd} ? loopEnd : sample.length;
    return ToUnits(boundary) - PlayPosition(voice);
}

uint64_t GuardedStep(Voice& voice) {
    const uint64_t step = (uint64_t{voice.stepWhole} << kFractionBits) | voice.stepFraction;
    if (step >= kSmallestStep || step == 0) return step;
    voice.stepFraction = kStandInStepFraction;
    return kStandInStepFraction;
}

// Output frames after which the boundary is reached or passed; a voice
// held still never reaches one it is not on.
uint64_t FramesToBoundary(int64_t distance, uint64_t step) {
    const uint64_t units = static_cast<uint64_t>(distance);
    if (step == 0) return units == 0 ? 0 : UINT64_MAX;
    return units / step + (units % step != 0 ? 1 : 0);
}

int64_t FloorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return quotient - (value % divisor != 0 && value < 0 ? 1 : 0);
}

// How far a level is from its target, in level units.
int64_t LevelGap(uint32_t target, int32_t level) { return int64_t{target} * kLevelScale - level; }

// A level off its target by a whole volume step or more, or above it, moves.
bool Moves(int64_t gap) { return gap < 0 || gap >= kLevelScale; }

// A running ramp goes on while the targets stay; any change of them, or an
// idle voice whose levels are off target by a whole step, starts a fresh
// ramp from the levels reached.
void StartOrContinueRamp(Voice& voice, uint16_t rampFrames) {
    const uint32_t targets = voice.targetLeft * 65536 + voice.targetRight;
    if (voice.rampFramesLeft != 0 && targets == voice.rampTargets) return;
    voice.rampTargets = targets;
    const int64_t gapRight = LevelGap(voice.targetRight, voice.levelRight);
    const int64_t gapLeft = LevelGap(voice.targetLeft, voice.levelLeft);
    voice.rampStepRight = static_cast<int32_t>(FloorDivide(gapRight, rampFrames));
    voice.rampStepLeft = static_cast<int32_t>(FloorDivide(gapLeft, rampFrames));
    voice.rampFramesLeft = Moves(gapRight) || Moves(gapLeft) ? rampFrames : 0;
}

void AdvanceRamp(Voice& voice, uint32_t frames, uint16_t rampFrames) {
    if (voice.rampFramesLeft == 0) return;
    voice.rampFramesLeft = static_cast<uint16_t>(voice.rampFramesLeft - frames);
    if (voice.rampFramesLeft != 0) return;
    voice.rampStepRight = 0;
    voice.rampStepLeft = 0;
    if (rampFrames == kGridRampFrames) return;
    voice.levelRight = static_cast<int32_t>(voice.targetRight * kLevelScale);
    voice.levelLeft = static_cast<int32_t>(voice.targetLeft * kLevelScale);
}

// The interpolations, each giving the value at the 32.32 play position
// `position` of the sample's frames, in 1/64 sample values.

// Between the frame at or before the position and the next; the fraction
// keeps 31 bits so the product fits comfortably.
struct Linear {
    int64_t At(const int16_t* data, uint64_t position) const {
        const int16_t* frame = data + (position >> kFractionBits);
        const int64_t s0 = frame[0];
        const int64_t s1 = frame[1];
        return 64 * s0 + (((s1 - s0) * (static_cast<uint32_t>(position) >> 1)) >> 25);
    }
};

// Each frame held until the next, in 1/64 sample values as the others give.
struct Nearest {
    int64_t At(const int16_t* data, uint64_t position) const { return 64 * int64_t{data[position >> kFractionBits]}; }
};

// A Catmull-Rom spline through the frames before and after the position:
// four frames weighed by the spline's weights at 12 bits of the fraction
// (mix/cubic_weights.h), the sum in 32 bits. The first frame stands in for
// the one before it, which the sample does not have; the frame two on is
// always there (the loader's spare values).
struct Cubic {
    int64_t At(const int16_t* data, uint64_t position) const {
        const uint64_t index = position >> kFractionBits;
        const int16_t* frame = data + index;
        const CubicWeights w = CubicWeightsAt(static_cast<uint32_t>(position));
        const int32_t sum = frame[index == 0 ? 0 : -1] * w.before + frame[0] * w.at + frame[1] * w.after +
                            frame[2] * w.twoAfter;
        return sum >> 8;
    }
};

// Scales a sample x level product down by 128, rounding about toward zero:
// ((p >> 6) + (p < 0)) >> 1. Adding 64 to a negative product before one
// shift by 7 gives the same: with p = 64a + r (0 <= r < 64), both come to
// a / 2 + 1 / 2 rounded down.
int64_t ScaleProduct(int64_t product) { return (product + (product < 0 ? 64 : 0)) >> 7; }

// The mixing loops below share one walk (MixWalk, mix/mixer_avx2.h) with the
// AVX2 loops, which take what they can of it first.

// Levels that move every frame.
template <class Interpolation>
uint64_t MixRamping(MixWalk walk, Voice& voice, Interpolation interpolation, bool vectorLoops) {
    const int32_t leftStep = voice.rampStepLeft;
    const int32_t rightStep = voice.rampStepRight;
    int32_t left = voice.levelLeft;
    int32_t right = voice.levelRight;
    uint32_t done = 0;
    if (std::is_same_v<Interpolation, Linear> && vectorLoops)
        done = MixRampingAvx2(walk, {left, right, leftStep, rightStep});
    uint64_t position = walk.position + done * walk.advance;
    int64_t* out = walk.out + 2 * done;
    left += static_cast<int32_t>(done) * leftStep;
    right += static_cast<int32_t>(done) * rightStep;
    for (uint32_t i = done; i < walk.frames; ++i) {
        const int64_t value = interpolation.At(walk.data, position);
        out[0] += ScaleProduct(value * left);
        out[1] += ScaleProduct(value * right);
        out += 2;
        left += leftStep;
        right += rightStep;
        position += walk.advance;
    }
    voice.levelLeft = left;
    voice.levelRight = right;
    return position;
}

// Steady levels that are whole multiples of 128, as every ramp from a note
// start leaves them: the product then scales down exactly, with nothing to
// round, so value x level / 128 is value x (level / 128).
uint64_t MixWholeLevels(MixWalk walk, int32_t left, int32_t right, bool vectorLoops) {
    uint32_t done = 0;
    if (vectorLoops) done = MixWholeLevelsAvx2(walk, left, right);
    uint64_t position = walk.position + done * walk.advance;
    int64_t* out = walk.out + 2 * done;
    for (uint32_t i = done; i < walk.frames; ++i) {
        const int64_t value = Linear{}.At(walk.data, position);
        out[0] += value * int64_t{left};
        out[1] += value * int64_t{right};
        out += 2;
        position += walk.advance;
    }
    return position;
}

bool WholeLevel(int32_t level) { return level % kLevelScale == 0; }

// Levels off the grid of whole volumes (left by a ramp cut short) take the
// ramping loop with steps of 0, which mixes them exactly as steady ones.
uint64_t MixLinear(Voice& voice, const MixWalk& walk, bool vectorLoops) {
    const bool ramping = voice.rampStepLeft != 0 || voice.rampStepRight != 0;
    if (!ramping && WholeLevel(voice.levelLeft) && WholeLevel(voice.levelRight))
        return MixWholeLevels(walk, voice.levelLeft / kLevelScale, voice.levelRight / kLevelScale, vectorLoops);
    return MixRamping(walk, voice, Linear{}, vectorLoops);
}

// The spline's steady levels have an AVX2 loop; what it leaves, and every
// ramp, take the ramping loop, whose steps of 0 mix steady levels exactly as
// the AVX2 loop does.
uint64_t MixCubic(Voice& voice, MixWalk walk, bool vectorLoops) {
    const bool ramping = voice.rampStepLeft != 0 || voice.rampStepRight != 0;
    if (vectorLoops && !ramping && WholeLevel(voice.levelLeft) && WholeLevel(voice.levelRight)) {
        const uint32_t done = MixWholeLevelsCubicAvx2(walk, voice.levelLeft / kLevelScale,
                                                      voice.levelRight / kLevelScale);
        walk.position += done * walk.advance;
        walk.out += 2 * done;
        walk.frames -= done;
    }
    return MixRamping(walk, voice, Cubic{}, false);
}

// Adds the walk's frames of the voice to its output and returns the walk's
// position after them.
uint64_t MixAlong(Voice& voice, const MixWalk& walk, const MixSettings& settings) {
    // A voice held at level 0 adds exactly nothing: only its position moves.
    const bool ramping = voice.rampStepLeft != 0 || voice.rampStepRight != 0;
    if (!ramping && voice.levelLeft == 0 && voice.levelRight == 0)
        return walk.position + uint64_t{walk.frames} * walk.advance;
    switch (settings.interpolation) {
        case Interpolation::nearest: return MixRamping(walk, voice, Nearest{}, false);
        case Interpolation::cubic: return MixCubic(voice, walk, settings.vectorLoops);
        default: return MixLinear(voice, walk, settings.vectorLoops);
    }
}

// Adds `frames` frames of the voice to `out`, none of them at or past a
// boundary or a ramp end, and returns the play position after them. The
// position is kept unsigned so that stepping below frame 0 at the last frame
// stays defined; the frames mixed always lie inside the sample. Below a
// ping-pong loop's start the walk stands on the loop start while the play
// position moves on.
uint64_t MixRun(Voice& voice, const Sample& sample, int64_t* out, uint32_t frames, uint64_t step,
                const MixSettings& settings) {
    const uint64_t advance = voice.backward ? 0 - step : step;
    const uint64_t position = static_cast<uint64_t>(PlayPosition(voice));
    if (!BelowLoopStart(voice, sample))
        return MixAlong(voice, {sample.data(), out, frames, position, advance}, settings);
    MixAlong(voice, {sample.data(), out, frames, static_cast<uint64_t>(ToUnits(sample.loopStart)), 0}, settings);
    return position + uint64_t{frames} * advance;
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

// Mirrors the position about half a frame before `frame`, P = 2 x frame - 1
// - P, keeping the fraction and the overshoot (see BelowLoopStart).
void MirrorAt(Voice& voice, int64_t frame) {
    const bool whole = voice.positionFraction == 0;
    voice.position = static_cast<int32_t>(2 * frame - (whole ? 1 : 2) - voice.position);
    voice.positionFraction = 0 - voice.positionFraction;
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
        // Down to a frame below the loop start the voice plays on (see
        // BelowLoopStart); from there it mirrors to the loop start or above.
        if (PlayPosition(voice) > ToUnits(int64_t{sample.loopStart} - 1)) return;
        MirrorAt(voice, sample.loopStart);
        voice.backward = 0;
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
void MixVoice(Voice& voice, int64_t* out, uint32_t framesLeft, const MixSettings& settings) {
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
            StartOrContinueRamp(voice, settings.rampFrames);
            const bool rampEndsFirst = voice.rampFramesLeft != 0 && voice.rampFramesLeft < frames;
            if (rampEndsFirst) frames = voice.rampFramesLeft;
            SetPlayPosition(voice, MixRun(voice, sample, out, frames, step, settings));
            out += 2 * frames;
            framesLeft -= frames;
            AdvanceRamp(voice, frames, settings.rampFrames);
            if (rampEndsFirst || boundaryBeyondRun) continue;
        }
        HandleBoundary(voice, sample);
    }
}

}  // namespace

MixSettings MakeMixSettings(uint32_t sampleRate, Interpolation interpolation) {
    const uint32_t rampFrames = (kGridRampFrames * sampleRate + 24000) / 48000;
    return {interpolation, static_cast<uint16_t>(rampFrames < 1 ? 1 : rampFrames), ProcessorHasAvx2()};
}

void MixVoices(MixState& mix, Voice* voices, uint32_t voiceCount, uint32_t firstFrame, uint32_t frameCount) {
    if (voices == nullptr || firstFrame >= kBlockFrames) return;
    // Never write past the end of the block, whatever the caller asks.
    if (frameCount > kBlockFrames - firstFrame) frameCount = kBlockFrames - firstFrame;
    int64_t* out = mix.buffer + 2 * firstFrame;
    const uint64_t muted = mix.mutedChannels.load(std::memory_order_relaxed);
    if (muted != 0) std::memset(mix.unheard, 0, sizeof mix.unheard);
    for (uint32_t i = 0; i < voiceCount; ++i) {
        const bool silent = i / 2 < 64 && (muted >> (i / 2) & 1) != 0;
        MixVoice(voices[i], silent ? mix.unheard : out, frameCount, mix.settings);
    }
}

}  // namespace modplayer
