// No sound card: for builds that have no SDL for their target (the player's
// 32-bit Linux unit tests, tools/test-linux32). Every device fails to open,
// so live playback reports that it cannot start; rendering is unaffected.
#include "output/audio_device.h"
#include "system/system.h"

namespace modplayer {

namespace {

AudioDevice* NeverOpens(uint32_t) { return nullptr; }
void AttachNothing(AudioDevice*, const void*, uint32_t) {}
bool NeverStarts(AudioDevice*) { return false; }
uint32_t NothingPlayed(AudioDevice*) { return 0; }
void Nothing(AudioDevice*) {}

constexpr AudioBackend kNoAudioBackend = {NeverOpens, AttachNothing, NeverStarts, NothingPlayed,
                                          Nothing,    Nothing,       Nothing};

}  // namespace

const AudioBackend& SystemAudioBackend() { return kNoAudioBackend; }

}  // namespace modplayer
