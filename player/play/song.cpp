#include "play/song.h"

namespace modplayer {

Song song;
char title[24];

namespace {
// An all-zero sample with its three spare values: length 0, no loop, silent.
alignas(Sample) unsigned char emptySampleStorage[sizeof(Sample) + kSampleSpareValues * sizeof(int16_t)];
}  // namespace

Sample& emptySample = *reinterpret_cast<Sample*>(emptySampleStorage);

}  // namespace modplayer
