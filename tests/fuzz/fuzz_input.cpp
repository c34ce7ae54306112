#include "fuzz_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "modplayer.h"

namespace fuzzing {

namespace {

constexpr uint32_t kBlocksPerSecond = (48000 + MOD_BLOCK_FRAMES - 1) / MOD_BLOCK_FRAMES;

void RenderOneSecond() {
    static int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (uint32_t i = 0; i < kBlocksPerSecond; ++i) ModRenderBlock(frames);
}

void PlayLoaded() {
    RenderOneSecond();
    ModJumpToOrder(3);
    RenderOneSecond();
}

// One file per process, rewritten for every input and removed at exit.
class ScratchFile {
public:
    ScratchFile() {
        char pattern[] = "/tmp/modplayer-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        path_ = pattern;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }

    const char* Hold(const uint8_t* data, std::size_t size) {
        const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) std::abort();
        for (std::size_t written = 0; written < size;) {
            const ssize_t n = write(fd, data + written, size - written);
            if (n <= 0) std::abort();
            written += static_cast<std::size_t>(n);
        }
        close(fd);
        return path_.c_str();
    }

private:
    std::string path_;
};

constexpr std::size_t kScriptBytes = 16;
constexpr uint32_t kRates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000};

struct DestroyPlayer {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};

ModSettings SettingsFrom(const uint8_t* script) {
    ModSettings settings;
    ModSettingsInit(&settings);
    settings.sampleRate = kRates[script[0] % 7];
    settings.interpolation = script[1] % 3;
    settings.stereoSeparation = script[2] % 101;
    settings.gainMillibel = (script[3] % 37) * 100 - 2400;
    settings.repeatCount = script[4] % 4 - 1;
    return settings;
}

void Ask(ModPlayer* player) {
    ModStatus status;
    ModInfo info;
    ModPlayerGetStatus(player, &status);
    ModPlayerGetInfo(player, &info);
    (void)ModPlayerDuration(player);
    (void)ModPlayerInstrumentName(player, info.instruments > 0 ? info.instruments - 1 : 0);
    (void)ModPlayerSampleName(player, 0, 0);
}

// A seek plays the song from its start to the time asked for, so the
// script's seeks share one budget of song time: with a header tempo that
// makes every tick a frame long, each second of it is tens of thousands of
// ticks.
constexpr uint32_t kSeekBudgetMs = 3100;

// One step of the script: the high three bits say what, the low five how
// much. Reads stay within 4096 frames and all seeks together within about
// three seconds, so every input plays a few seconds of sound at most.
void Step(ModPlayer* player, uint8_t step, uint32_t& seekMsLeft) {
    static int16_t frames[4096 * 2];
    static float floats[4096 * 2];
    const uint32_t amount = step & 31;
    switch (step >> 5) {
        case 0: ModPlayerRead(player, frames, (amount + 1) * 37); break;
        case 1: ModPlayerReadFloat(player, floats, (amount + 1) * 53); break;
        case 2: {
            const uint32_t ms = std::min(amount * 100, seekMsLeft);
            seekMsLeft -= ms;
            ModPlayerSeekTime(player, ms);
            break;
        }
        case 3: ModPlayerSeekOrder(player, amount, amount * 3); break;
        case 4: ModPlayerSetMutedChannels(player, amount * 0x0101010101010101ull); break;
        case 5: Ask(player); break;
        case 6: ModPlayerRead(player, frames, 4096); break;
        default:
            for (uint32_t i = 0; i <= amount; ++i) ModPlayerRead(player, frames, 1);
            break;
    }
}

}  // namespace

void DrivePlayer(const uint8_t* data, std::size_t size) {
    if (size < kScriptBytes) return;
    const uint8_t* script = data + size - kScriptBytes;
    const ModSettings settings = SettingsFrom(script);
    std::unique_ptr<ModPlayer, DestroyPlayer> player(ModPlayerCreate(&settings));
    if (ModPlayerLoad(player.get(), data, static_cast<uint32_t>(size), mfMemory) != MOD_OK) return;
    uint32_t seekMsLeft = kSeekBudgetMs;
    for (std::size_t i = 5; i < kScriptBytes; ++i) Step(player.get(), script[i], seekMsLeft);
    Ask(player.get());
}

void PlayFromMemory(const uint8_t* data, std::size_t size) {
    // Lengths beyond 32 bits cannot be described to the player; libFuzzer
    // never makes them.
    if (ModRenderStart(data, static_cast<uint32_t>(size), mfMemory)) PlayLoaded();
    ModStop();
}

void PlayFromFile(const uint8_t* data, std::size_t size) {
    static ScratchFile file;
    if (ModRenderStart(file.Hold(data, size), 0, mfFile)) PlayLoaded();
    ModStop();
}

}  // namespace fuzzing
