// A build without libsndfile (the Windows one): no encoded formats, so
// SoundFile writes WAV itself and FLAC and Ogg Vorbis are refused.
#include "sound_encoder.h"

namespace modplay {

struct SoundEncoder {};

const bool kHasSoundEncoder = false;

SoundEncoder* OpenSoundEncoder(int, SoundFormat format, SoundShape, std::string& error) {
    error = std::string("cannot create: ") + ExtensionOf(format) + " output needs libsndfile, which this build lacks";
    return nullptr;
}

bool EncodeFrames(SoundEncoder&, const int16_t*, uint32_t) { return false; }

bool CloseSoundEncoder(SoundEncoder* encoder) { return encoder == nullptr; }

}  // namespace modplay
