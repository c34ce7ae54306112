#include "navigation.h"

#include <algorithm>

namespace modplay {

std::optional<uint32_t> Navigator::StepOrders(int delta, uint32_t soundingOrder, uint32_t length, uint32_t nowMs) {
    const int64_t from = pending_ ? pending_->order : soundingOrder;
    const int64_t to = std::clamp<int64_t>(from + delta, 0, length > 0 ? length - 1 : 0);
    // Forward from the last order there is nothing; back from the first,
    // the first starts again.
    if (delta > 0 && to == from) return std::nullopt;
    pending_ = Pending{static_cast<uint32_t>(to), -1, nowMs};
    return static_cast<uint32_t>(to);
}

std::optional<uint32_t> Navigator::SeekTime(int64_t deltaMs, uint32_t soundingOrder, uint32_t elapsedMs,
                                            const SongTimeline& timeline, uint32_t nowMs) {
    int64_t from = elapsedMs;
    uint32_t fromOrder = soundingOrder;
    if (pending_) {
        fromOrder = pending_->order;
        from = pending_->aimMs >= 0 ? pending_->aimMs : std::max<int64_t>(timeline.OrderStartMs(fromOrder), 0);
    }
    const int64_t aim = std::clamp<int64_t>(from + deltaMs, 0, timeline.TotalMs());
    const uint32_t order = timeline.OrderAt(aim);
    const bool sameOrder = order == fromOrder;
    pending_ = Pending{order, aim, nowMs};
    if (deltaMs > 0 && (sameOrder || timeline.OrderStartMs(order) <= from)) return std::nullopt;
    return order;
}

void Navigator::Heard(uint32_t soundingOrder, uint32_t nowMs) {
    if (!pending_) return;
    const bool old = nowMs - pending_->askedAtMs > kPendingForMs;
    // A seek within the order playing is not a jump: it waits out its time.
    const bool arrived = soundingOrder == pending_->order && pending_->aimMs < 0;
    if (old || arrived) pending_.reset();
}

}  // namespace modplay
