// SoundFile's encoded formats through libsndfile.
#include <sndfile.h>

#include "sound_encoder.h"

namespace modplay {

// Holds the libsndfile handle; only OpenSoundEncoder makes one and CloseSoundEncoder frees it.
struct SoundEncoder {
    SNDFILE* file = nullptr;
};

namespace {

// FLAC and WAV keep 16-bit samples, and any format not named here, raw included, falls to WAV.
int SndfileFormat(SoundFormat format) {
    switch (format) {
        case SoundFormat::flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case SoundFormat::ogg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        default: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
}

}  // namespace

const bool kHasSoundEncoder = true;

SoundEncoder* OpenSoundEncoder(int fd, SoundFormat format, SoundShape shape, std::string& error) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(shape.rate);
    info.channels = shape.channels;
    info.format = SndfileFormat(format);
    // SF_FALSE leaves `fd` open when sf_close runs, so SoundFile still closes it.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) {
        // With no handle yet, the null argument asks for the error of the failed open.
        error = std::string("cannot create: ") + sf_strerror(nullptr);
        return nullptr;
    }
    return new SoundEncoder{file};
}

bool EncodeFrames(SoundEncoder& encoder, const int16_t* frames, uint32_t frameCount) {
    // A short count fails too; `frameCount` counts frames of shape.channels samples each.
    return sf_writef_short(encoder.file, frames, frameCount) == frameCount;
}

bool CloseSoundEncoder(SoundEncoder* encoder) {
    if (encoder == nullptr) return true;
    const bool closed = sf_close(encoder->file) == 0;
    delete encoder;
    return closed;
}

}  // namespace modplay
