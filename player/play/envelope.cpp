#include "play/envelope.h"

#include <algorithm>
#include <cstdint>

#include "song/wrap32.h"

namespace modplayer {

namespace {

constexpr int32_t kStoredPoints = 12;
constexpr int32_t kAbsent = -1;

// One envelope of an instrument. The file's point count and indexes are not
// trusted: the count is cut to the stored points, and a sustain or loop index
// that names no point is treated as switched off.
struct EnvelopeShape {
    const EnvelopePoint* points;
    int32_t count;
    int32_t sustain;    // kAbsent without sustain
    int32_t loopStart;  // both kAbsent without loop
    int32_t loopEnd;
};

// The channel's running state of one envelope, its cursor and its level.
// The fields refer to the channel's own, so a cursor passed as const still
// moves the channel's state.
struct CursorFields {
    int32_t& tick;
    int32_t& point;
    int32_t& slope;
    int32_t& value;
    int32_t& output;
    uint8_t& done;
    uint8_t& heldSteps;
};

int32_t IndexOrAbsent(bool enabled, uint8_t index, int32_t count) { return enabled && index < count ? index : kAbsent; }

EnvelopeShape MakeShape(const EnvelopePoint* points, uint8_t pointCount, uint8_t flags, uint8_t sustain,
                        uint8_t loopStart, uint8_t loopEnd) {
    const int32_t count = std::min<int32_t>(pointCount, kStoredPoints);
    EnvelopeShape shape{points, count, IndexOrAbsent(flags & xm::envelopeSustain, sustain, count), kAbsent, kAbsent};
    if ((flags & xm::envelopeLoop) && loopStart < count && loopEnd < count) {
        shape.loopStart = loopStart;
        shape.loopEnd = loopEnd;
    }
    return shape;
}

EnvelopeShape VolumeShape(const Instrument& in) {
    return MakeShape(in.volumeEnvelope, in.volumePointCount, in.volumeEnvelopeFlags, in.volumeSustainPoint,
                     in.volumeLoopStart, in.volumeLoopEnd);
}

EnvelopeShape PanningShape(const Instrument& in) {
    return MakeShape(in.panningEnvelope, in.panningPointCount, in.panningEnvelopeFlags, in.panningSustainPoint,
                     in.panningLoopStart, in.panningLoopEnd);
}

CursorFields VolumeCursor(Channel& ch) {
    return {ch.runs.volumeEnvelope.tick,     ch.runs.volumeEnvelope.point, ch.runs.volumeEnvelope.slope,
            ch.volumeEnvelope.value,         ch.volumeEnvelope.level,      ch.runs.volumeEnvelope.done,
            ch.runs.volumeEnvelope.heldSteps};
}

CursorFields PanningCursor(Channel& ch) {
    return {ch.runs.panningEnvelope.tick,     ch.runs.panningEnvelope.point, ch.runs.panningEnvelope.slope,
            ch.panningEnvelope.value,         ch.panningEnvelope.level,      ch.runs.panningEnvelope.done,
            ch.runs.panningEnvelope.heldSteps};
}

EnvelopeShape ShapeOf(const Instrument& instrument, EnvelopeKind kind) {
    return kind == EnvelopeKind::volume ? VolumeShape(instrument) : PanningShape(instrument);
}

CursorFields CursorOf(Channel& channel, EnvelopeKind kind) {
    return kind == EnvelopeKind::volume ? VolumeCursor(channel) : PanningCursor(channel);
}

uint8_t UpdateFlagOf(EnvelopeKind kind) { return kind == EnvelopeKind::volume ? kUpdateVolume : kUpdatePanning; }

// Levels are 16-bit in the file, so level x 65536 and the running sum can
// leave 32 bits on odd envelopes; they wrap as plain 32-bit words would, and
// so does the tick counter of an envelope that never reaches its next point.
int32_t SegmentSlope(const EnvelopePoint& from, const EnvelopePoint& to) {
    const int32_t duration = to.time - from.time;
    if (duration == 0) return 0;
    const int32_t rise = Wrap32((static_cast<int64_t>(to.level) - from.level) * 65536);
    return Wrap32(static_cast<int64_t>(rise) / duration);
}

// The cursor has reached its point; at the loop's end it goes back to the
// loop's start unless `loops` is false. Returns false when the envelope stops
// here for this tick (its end, or a sustain point while the key is held).
bool PassPoint(const EnvelopeShape& shape, const CursorFields& cursor, bool keyOff, bool loops) {
    if (loops && cursor.point == shape.loopEnd) {
        cursor.point = shape.loopStart;
        cursor.tick = shape.points[shape.loopStart].time;
    }
    const int32_t i = cursor.point;
    cursor.output = shape.points[i].level;
    if (i == shape.count - 1) {
        cursor.done = 1;
        return false;
    }
    if (i == shape.sustain && !keyOff) {
        cursor.heldSteps = static_cast<uint8_t>(cursor.heldSteps < 2 ? cursor.heldSteps + 1 : 2);
        return false;
    }
    cursor.point = i + 1;
    cursor.value = Wrap32(static_cast<int64_t>(shape.points[i].level) * 65536);
    cursor.slope = SegmentSlope(shape.points[i], shape.points[i + 1]);
    return true;
}

void Advance(const EnvelopeShape& shape, const CursorFields& cursor, bool keyOff, bool loops = true) {
    if (cursor.done) return;
    const int32_t i = cursor.point;
    const bool reached = i >= 0 && i < shape.count && cursor.tick == shape.points[i].time;
    const uint8_t heldSteps = cursor.heldSteps;
    cursor.heldSteps = 0;
    if (reached) {
        cursor.heldSteps = heldSteps;
        if (!PassPoint(shape, cursor, keyOff, loops)) return;
        cursor.heldSteps = 0;
    } else if (i >= 0 && i < shape.count) {
        cursor.value = Wrap32(static_cast<int64_t>(cursor.value) + cursor.slope);
    }
    cursor.output = cursor.value >> 16;
    AddWrapping(cursor.tick, 1);
}

// Puts the cursor where the envelope stands `position` ticks after its start
// and takes that tick's step there, so that a position on a point's own tick
// reaches the point (its sustain applies, but the loop's end does not send it
// back: it goes on past it) and the next tick moves on from the position
// (tests: EnvelopePosition LandingOnAPointReachesIt, ...OnTheLoopEndGoesPastIt). Past the last point the envelope is
// finished at the last level; before the first point's tick it starts at the first point.
void Seek(const EnvelopeShape& shape, const CursorFields& cursor, int32_t position, bool keyOff) {
    if (shape.count == 0) return;
    int32_t next = 0;
    while (next < shape.count - 1 && position > shape.points[next].time) ++next;
    const EnvelopePoint& at = shape.points[next];
    cursor.point = next;
    cursor.done = 0;
    if (position > at.time) {
        cursor.done = 1;
        cursor.output = at.level;
        return;
    }
    if (position == at.time || next == 0) {
        cursor.tick = at.time;
    } else {
        // The value one tick before the position, which the step raises by
        // the slope as it would have on the way there.
        const EnvelopePoint& before = shape.points[next - 1];
        cursor.slope = SegmentSlope(before, at);
        cursor.value = Wrap32(static_cast<int64_t>(before.level) * 65536 +
                              static_cast<int64_t>(position - 1 - before.time) * cursor.slope);
        cursor.tick = position;
    }
    Advance(shape, cursor, keyOff, false);
}

}  // namespace

// A panning envelope that stopped at its sustain point on a tick before the
// key's release stays where it is for the rest of the note, while one that
// has not got there yet, or would get there on the release's own tick, runs
// on past it (tests: KeyOff PanningEnvelopeHeldAtItsSustainStaysThere,
// ...ReleasedBeforeItsSustainRunsOn and ...ReleasedAsItReachesItsSustainRunsOn).
// A release after the tick's envelope step counts that step as its own.
void HoldReleasedPanning(Channel& channel, const Instrument& instrument, bool envelopesStepped) {
    if ((instrument.panningEnvelopeFlags & xm::envelopeOn) == 0) return;
    const EnvelopeShape shape = PanningShape(instrument);
    EnvelopeCursor& cursor = channel.runs.panningEnvelope;
    if (shape.sustain == kAbsent || cursor.point != shape.sustain) return;
    if (cursor.heldSteps >= (envelopesStepped ? 2 : 1)) cursor.done = 1;
}

void EnvelopeStep(Channel& channel, const Instrument& instrument, EnvelopeKind kind) {
    channel.updateFlags |= UpdateFlagOf(kind);
    Advance(ShapeOf(instrument, kind), CursorOf(channel, kind), channel.runs.keyOff != 0);
}

void EnvelopeSeek(Channel& channel, const Instrument& instrument, EnvelopeKind kind, int32_t position) {
    channel.updateFlags |= UpdateFlagOf(kind);
    Seek(ShapeOf(instrument, kind), CursorOf(channel, kind), position, channel.runs.keyOff != 0);
}

}  // namespace modplayer
