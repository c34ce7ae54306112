#include "song/song.h"

namespace modplayer {

namespace {
// Zero-initialised storage for a header and its three spare values. Not
// const, so that its zero bytes are kept out of the library's read-only data.
alignas(Sample) unsigned char emptySampleStorage[sizeof(Sample) + kSampleSpareValues * sizeof(int16_t)];
}  // namespace

const Sample& emptySample = *reinterpret_cast<const Sample*>(emptySampleStorage);

}  // namespace modplayer
