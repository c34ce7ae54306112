#include <cstdint>

#include "play/volume_column.h"
#include "play/wrap32.h"

namespace modplayer {

namespace {

// The command is the high nibble of the byte, its parameter the low one;
// setting the volume (0x10..0x50) spans several nibbles and is tested apart.
enum Command : uint8_t {
    kSlideDown = 0x6,
    kSlideUp = 0x7,
    kFineSlideDown = 0x8,
    kFineSlideUp = 0x9,
    kVibratoSpeed = 0xA,
    kVibrato = 0xB,
    kSetPanning = 0xC,
    kPanningLeft = 0xD,
    kPanningRight = 0xE,
    kTonePorta = 0xF,
};

bool SetsVolume(uint8_t byte) {
    return byte >= 0x10 && byte <= 0x50;
}

void SlidePanning(Channel& channel, int32_t amount) {
    AddWrapping(channel.panning, amount);
    channel.updateFlags |= updPanning;
}

// The note of the cell becomes the target instead of being started.
void SetUpTonePorta(Channel& channel, uint8_t speed) {
    if (speed != 0) channel.tonePortaSpeed = static_cast<uint8_t>(16 * speed);
    channel.portaTarget = channel.notePeriod;
    channel.updateFlags &= static_cast<uint8_t>(~updTrigger);
}

}  // namespace

// Every channel has updVolume on its row tick already, so the volume actions
// here add no flag.
void VolumeColumnRow(Channel& channel, uint8_t volumeCommand) {
    const uint8_t y = volumeCommand & 0x0F;
    if (SetsVolume(volumeCommand)) {
        channel.volume = volumeCommand - 0x10;
        return;
    }
    switch (volumeCommand >> 4) {
        case kSlideDown:
        case kFineSlideDown: AddWrapping(channel.volume, -y); break;
        case kSlideUp:
        case kFineSlideUp: AddWrapping(channel.volume, y); break;
        case kVibratoSpeed: channel.vibSpeed = y; break;
        case kVibrato: channel.vibDepth = static_cast<int8_t>(y); break;
        case kSetPanning:
            channel.panning = 16 * y;
            channel.updateFlags |= updPanning;
            break;
        case kPanningLeft: SlidePanning(channel, -y); break;
        case kPanningRight: SlidePanning(channel, y); break;
        case kTonePorta: SetUpTonePorta(channel, y); break;
        default: break;
    }
}

// Only the plain slides, the vibrato and the tone portamento go on after the
// row tick; the fine slides act once.
void VolumeColumnTick(Channel& channel, uint8_t volumeCommand) {
    const uint8_t y = volumeCommand & 0x0F;
    switch (volumeCommand >> 4) {
        case kSlideDown:
            AddWrapping(channel.volume, -y);
            channel.updateFlags |= updVolume;
            break;
        case kSlideUp:
            AddWrapping(channel.volume, y);
            channel.updateFlags |= updVolume;
            break;
        case kVibrato:
            channel.vibDepth = static_cast<int8_t>(y);
            VibratoStep(channel);
            break;
        case kPanningLeft: SlidePanning(channel, -y); break;
        case kPanningRight: SlidePanning(channel, y); break;
        case kTonePorta: TonePortaStep(channel); break;
        default: break;
    }
}

}  // namespace modplayer
