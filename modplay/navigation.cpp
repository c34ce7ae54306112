#include "navigation.h"

#include <algorithm>

namespace modplay {

namespace {

// The time heard is the aim once it is this close after it.
constexpr int64_t kArrivedWithinMs = 1000;

}  // namespace

std::optional<uint32_t> Navigator::StepOrders(int delta, uint32_t soundingOrder, uint32_t length, uint32_t nowMs) {
    const int64_t from = pending_ && pending_->order >= 0 ? pending_->order : soundingOrder;
    const int64_t to = std::clamp<int64_t>(from + delta, 0, length > 0 ? length - 1 : 0);
    // Forward from the last order there is nothing; back from the first,
    // the first starts again.
    if (delta > 0 && to == from) return std::nullopt;
    pending_ = Pending{to, -1, nowMs};
    return static_cast<uint32_t>(to);
}

int64_t Navigator::SeekTime(int64_t deltaMs, uint64_t heardMs, int64_t lastMs, uint32_t nowMs) {
    const int64_t from = pending_ && pending_->aimMs >= 0 ? pending_->aimMs : static_cast<int64_t>(heardMs);
    int64_t aim = std::max<int64_t>(from + deltaMs, 0);
    if (lastMs >= 0) aim = std::min(aim, lastMs);
    pending_ = Pending{-1, aim, nowMs};
    return aim;
}

void Navigator::Heard(uint32_t soundingOrder, uint64_t heardMs, uint32_t nowMs) {
    if (!pending_) return;
    const bool old = nowMs - pending_->askedAtMs > kPendingForMs;
    const auto heard = static_cast<int64_t>(heardMs);
    const bool arrived = pending_->order >= 0 ? soundingOrder == pending_->order
                                              : heard >= pending_->aimMs && heard < pending_->aimMs + kArrivedWithinMs;
    if (old || arrived) pending_.reset();
}

}  // namespace modplay
