#include "play/note_period.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace modplayer {

namespace {

// The single-precision value nearest to 1/12. The tables this player must
// match were computed with it; the exact 1/12 moves many periods by one unit.
constexpr double kTwelfth = 0.083333335816860198974609375;

// Notes this far from C-0 cannot come from a module (the lowest is C-0 with
// relative note -128, the highest an arpeggio on note 255). The clamp keeps
// the powers finite and every period inside 32 bits.
constexpr int32_t kLowestNote = -192;
constexpr int32_t kHighestNote = 384;
// The notes a slide's glissando can land on.
constexpr int32_t kTopGridNote = 96;

// Amiga period of a note without finetune: 1712 for C-4 (note index 48).
int64_t PlainAmigaPeriod(int32_t note) {
    const double power = std::exp2((132.0 - note) * kTwelfth);
    return static_cast<int64_t>(std::nearbyint(13.375 * power));
}

// Finetune moves a note in sixteenths of a semitone, rounded down: 7 is
// none, -33 is five sixteenths down (the fixture FinetuneStepsInSixteenths).
int32_t RoundedFinetune(int32_t finetune) { return (finetune >> 3) * 8; }

}  // namespace

int32_t NotePeriod(const Song& song, int32_t realNote, int32_t finetune) {
    if (!LinearFrequencies(song)) return AmigaPeriod(realNote, finetune);
    return 7680 - 64 * realNote - RoundedFinetune(finetune) / 2;
}

// Finetune moves the period part of the way toward the neighbouring note in
// its own direction: 127 almost a semitone up, -128 a full semitone down.
int32_t AmigaPeriod(int32_t realNote, int32_t wideFinetune) {
    const int32_t finetune = RoundedFinetune(wideFinetune);
    const int32_t note = std::clamp(realNote, kLowestNote, kHighestNote);
    const int32_t neighbour = finetune >= 0 ? note + 1 : note - 1;
    const int64_t period = PlainAmigaPeriod(note);
    const int64_t distance = PlainAmigaPeriod(neighbour) - period;
    return static_cast<int32_t>(period + std::abs(finetune) * distance / 128);
}

int32_t NearestNote(int32_t period, int32_t finetune) {
    const int64_t units = int64_t{7680} - RoundedFinetune(finetune) / 2 - period;
    return static_cast<int32_t>(std::min<int64_t>(units < 0 ? 0 : (units + 31) / 64, kHighestNote));
}

// Amiga periods fall as the notes rise; the search finds the first note at
// or above `period`'s pitch and takes it or the one below, whichever lies
// nearer (the lower one when both lie as near).
int32_t NearestNotePeriod(const Song& song, int32_t period, int32_t finetune) {
    if (LinearFrequencies(song)) return NotePeriod(song, NearestNote(period, finetune), finetune);
    int32_t low = 0, high = kTopGridNote;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (AmigaPeriod(middle, finetune) > period)
            low = middle + 1;
        else
            high = middle;
    }
    const int32_t above = AmigaPeriod(low, finetune);
    if (low == 0) return above;
    const int32_t below = AmigaPeriod(low - 1, finetune);
    return int64_t{below} - period <= int64_t{period} - above ? below : above;
}

}  // namespace modplayer
