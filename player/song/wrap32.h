// Song and channel fields are plain 32-bit words that effects and envelopes
// move without limits. A module that runs one past its end makes it wrap
// around as such a word does, instead of overflowing.
#pragma once

#include <cstdint>

namespace modplayer {

// The low 32 bits of `value`, as a signed word.
inline int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// field += amount, wrapping at the ends of the field.
inline void AddWrapping(int32_t& field, int64_t amount) { field = Wrap32(int64_t{field} + amount); }

}  // namespace modplayer
