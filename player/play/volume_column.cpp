#include <cstdint>

#include "play/modulators.h"
#include "play/volume_column.h"
#include "play/wrap32.h"

namespace modplayer {

namespace {

using xm::VolumeCommand;

// Setting the volume spans several high nibbles and is tested apart.
bool SetsVolume(uint8_t byte) {
    return byte >= xm::kSetVolumeFirst && byte <= xm::kSetVolumeLast;
}

void SlidePanning(Channel& channel, int32_t amount) {
    AddWrapping(channel.panning, amount);
    channel.updateFlags |= kUpdatePanning;
}

// The note of the cell becomes the target instead of being started.
void SetUpTonePorta(Channel& channel, uint8_t speed) {
    if (speed != 0) channel.tonePortaSpeed = static_cast<uint8_t>(16 * speed);
    channel.portaTarget = channel.notePeriod;
    channel.updateFlags &= static_cast<uint8_t>(~kUpdateTrigger);
}

}  // namespace

bool VolumeColumnSlidesToNote(uint8_t volumeCommand) {
    return volumeCommand >> 4 == VolumeCommand::tonePortamentoSpeed;
}

// Every channel has kUpdateVolume on its row tick already, so the volume actions
// here add no flag.
void VolumeColumnRow(Channel& channel, uint8_t volumeCommand) {
    const uint8_t y = volumeCommand & 0x0F;
    if (SetsVolume(volumeCommand)) {
        channel.volume = volumeCommand - xm::kSetVolumeFirst;
        return;
    }
    switch (volumeCommand >> 4) {
        case VolumeCommand::volumeSlideDown:
        case VolumeCommand::fineVolumeDown: AddWrapping(channel.volume, -y); break;
        case VolumeCommand::volumeSlideUp:
        case VolumeCommand::fineVolumeUp: AddWrapping(channel.volume, y); break;
        case VolumeCommand::vibratoSpeed: channel.vibSpeed = y; break;
        case VolumeCommand::vibratoDepth: channel.vibDepth = static_cast<int8_t>(y); break;
        case VolumeCommand::panningSet:
            channel.panning = 16 * y;
            channel.updateFlags |= kUpdatePanning;
            break;
        case VolumeCommand::panningSlideLeft: SlidePanning(channel, -y); break;
        case VolumeCommand::panningSlideRight: SlidePanning(channel, y); break;
        case VolumeCommand::tonePortamentoSpeed: SetUpTonePorta(channel, y); break;
        default: break;
    }
}

// Only the plain slides, the vibrato and the tone portamento go on after the
// row tick; the fine slides act once.
void VolumeColumnTick(Channel& channel, uint8_t volumeCommand) {
    const uint8_t y = volumeCommand & 0x0F;
    switch (volumeCommand >> 4) {
        case VolumeCommand::volumeSlideDown:
            AddWrapping(channel.volume, -y);
            channel.updateFlags |= kUpdateVolume;
            break;
        case VolumeCommand::volumeSlideUp:
            AddWrapping(channel.volume, y);
            channel.updateFlags |= kUpdateVolume;
            break;
        case VolumeCommand::vibratoDepth:
            channel.vibDepth = static_cast<int8_t>(y);
            VibratoStep(channel);
            break;
        case VolumeCommand::panningSlideLeft: SlidePanning(channel, -y); break;
        case VolumeCommand::panningSlideRight: SlidePanning(channel, y); break;
        case VolumeCommand::tonePortamentoSpeed: TonePortaStep(channel); break;
        default: break;
    }
}

}  // namespace modplayer
