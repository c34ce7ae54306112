#include <cstdint>

#include "play/modulators.h"
#include "play/volume_column.h"

#include "play/channel_volume.h"
#include "song/wrap32.h"

namespace modplayer {

namespace {

using xm::VolumeCommand;

// Setting the volume spans several high nibbles and is tested apart.
bool SetsVolume(uint8_t byte) { return byte >= xm::kSetVolumeFirst && byte <= xm::kSetVolumeLast; }

void SlidePanning(Channel& channel, int32_t amount) {
    AddWrapping(channel.panning, amount);
    channel.updateFlags |= kUpdatePanning;
}

// The note of the cell (if any) has become the target instead of starting.
void SetUpTonePorta(const Song& song, Channel& channel, uint8_t speed) {
    if (speed != 0) channel.portamento.toneSpeed = static_cast<uint8_t>(16 * speed);
    channel.updateFlags &= static_cast<uint8_t>(~kUpdateTrigger);
    GlissandoHold(song, channel);
}

}  // namespace

bool VolumeColumnSlidesToNote(uint8_t volumeCommand) {
    return volumeCommand >> 4 == VolumeCommand::tonePortamentoSpeed;
}

// The plain volume and panning slides wait for the ticks after the row tick
// (test: VolumeSlides VolumeColumnSlidesWaitForTheSecondTick); the fine slides
// act on the row tick only. Volumes stay within 0..64.
void VolumeColumnRow(const Song& song, Channel& channel, uint8_t volumeCommand) {
    const uint8_t y = volumeCommand & 0x0F;
    if (SetsVolume(volumeCommand)) {
        SetChannelVolume(channel, volumeCommand - xm::kSetVolumeFirst);
        return;
    }
    switch (volumeCommand >> 4) {
        case VolumeCommand::fineVolumeDown: SetChannelVolume(channel, int64_t{channel.volume} - y); break;
        case VolumeCommand::fineVolumeUp: SetChannelVolume(channel, int64_t{channel.volume} + y); break;
        // A 0 keeps the speed or depth in memory.
        case VolumeCommand::vibratoSpeed:
            if (y != 0) channel.vibrato.speed = y;
            break;
        case VolumeCommand::vibratoDepth:
            if (y != 0) channel.vibrato.depth = static_cast<int8_t>(y);
            break;
        case VolumeCommand::panningSet:
            channel.panning = 16 * y;
            channel.updateFlags |= kUpdatePanning;
            break;
        case VolumeCommand::tonePortamentoSpeed: SetUpTonePorta(song, channel, y); break;
        default: break;
    }
}

void VolumeColumnDelayedStart(const Song& song, Channel& channel, uint8_t volumeCommand) {
    if (SetsVolume(volumeCommand) || (volumeCommand >> 4) == VolumeCommand::panningSet)
        VolumeColumnRow(song, channel, volumeCommand);
}

// Only the plain slides, the vibrato and the tone portamento go on after the
// row tick; the fine slides act once. The vibrato steps with the depth its
// row tick set.
void VolumeColumnTick(const Song& song, Channel& channel, uint8_t volumeCommand) {
    const uint8_t y = volumeCommand & 0x0F;
    switch (volumeCommand >> 4) {
        case VolumeCommand::volumeSlideDown: SetChannelVolume(channel, int64_t{channel.volume} - y); break;
        case VolumeCommand::volumeSlideUp: SetChannelVolume(channel, int64_t{channel.volume} + y); break;
        case VolumeCommand::vibratoDepth: VibratoStep(channel); break;
        case VolumeCommand::panningSlideLeft: SlidePanning(channel, -y); break;
        case VolumeCommand::panningSlideRight: SlidePanning(channel, y); break;
        case VolumeCommand::tonePortamentoSpeed: TonePortaStep(song, channel); break;
        default: break;
    }
}

}  // namespace modplayer
