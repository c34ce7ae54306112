#include "load/repairs.h"

namespace modplayer {

// Out of line: the loader notes repairs in many places, and each call stays
// short.
void NoteRepair(Repairs& repairs, RepairKind kind, uint32_t number, uint32_t amount, uint32_t sample) {
    if (repairs.count < kKeptRepairs)
        repairs.kept[repairs.count] = {kind, static_cast<uint8_t>(sample), static_cast<uint16_t>(number), amount};
    ++repairs.count;
}

}  // namespace modplayer
