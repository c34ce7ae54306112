// Moving through a song by order and by time. The song is heard about a
// third of a second after it is rendered, so a step counts from the place
// last asked for until the song is heard there (or a while has passed):
// five quick presses move five orders, or 25 seconds.
#pragma once

#include <cstdint>
#include <optional>

namespace modplay {

inline constexpr uint32_t kSeekStepMs = 5000;
// A jump that is never heard where it was sent (an order that jumps on at
// once) stops counting after this.
inline constexpr uint32_t kPendingForMs = 1500;

class Navigator {
public:
    // The order to jump to for `delta` orders from where the song is or
    // was last sent; empty when there is nowhere to go.
    std::optional<uint32_t> StepOrders(int delta, uint32_t soundingOrder, uint32_t length, uint32_t nowMs);
    // The time to go to, `deltaMs` from the time heard (`heardMs`) or last
    // aimed at: not before the start, nor past `lastMs` when that is not
    // negative.
    int64_t SeekTime(int64_t deltaMs, uint64_t heardMs, int64_t lastMs, uint32_t nowMs);
    // Tells what is heard now; a jump that has arrived or is old is done.
    void Heard(uint32_t soundingOrder, uint64_t heardMs, uint32_t nowMs);
    bool pending() const { return pending_.has_value(); }

private:
    struct Pending {
        int64_t order;  // -1 for a seek by time
        int64_t aimMs;  // -1 for a step by order
        uint32_t askedAtMs;
    };
    std::optional<Pending> pending_;
};

}  // namespace modplay
