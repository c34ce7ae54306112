// The encoded formats of SoundFile (FLAC, Ogg Vorbis, and WAV to a file
// that can seek) where the build has libsndfile; without it only the WAV
// and headerless PCM that SoundFile writes itself are made.
#pragma once

#include <cstdint>
#include <string>

#include "sound_file.h"

namespace modplay {

struct SoundEncoder;

// Whether this build can encode at all.
extern const bool kHasSoundEncoder;

// An encoder writing to `fd` (which stays open), or null with `error` set.
SoundEncoder* OpenSoundEncoder(int fd, SoundFormat format, SoundShape shape, std::string& error);
// `frames` interleaved as the shape given at the start says.
bool EncodeFrames(SoundEncoder& encoder, const int16_t* frames, uint32_t frameCount);
// Finishes the stream and frees the encoder; false if anything failed.
bool CloseSoundEncoder(SoundEncoder* encoder);

}  // namespace modplay
