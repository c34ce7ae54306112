/*
 * Keeps the chosen backend in an atomic pointer; while it is null, as after
 * UseAudioBackend(nullptr), the system sound card serves.
 */
#include "output/audio_device.h"

#include <atomic>

namespace modplayer {

namespace {
std::atomic<const AudioBackend*> chosenBackend{nullptr};
}

const AudioBackend& CurrentAudioBackend() {
    const AudioBackend* backend = chosenBackend.load();
    return backend != nullptr ? *backend : SystemAudioBackend();
}

void UseAudioBackend(const AudioBackend* backend) { chosenBackend.store(backend); }

}  // namespace modplayer
