#include "load/loader.h"

#include <algorithm>
#include <cstring>

#include "load/arena.h"
#include "load/instrument_loader.h"
#include "load/loader_steps.h"
#include "load/pattern_loader.h"
#include "load/source.h"
#include "play/player_state.h"
#include "play/sequencer.h"
#include "play/song.h"

namespace modplayer {

namespace {

// The fixed header and the order table: read whole whatever the header size
// says, and a module shorter than that is not one.
constexpr int32_t kModuleHeaderBytes = 336;
constexpr uint32_t kHeaderSizeBase = 60;  // the header size counts from here

LoadFailure lastLoadFailure = LoadFailure::none;

struct StoredCounts {
    uint32_t patterns;      // patterns stored in the file
    uint32_t channelsWord;  // as read; only the low byte counts
};

void BuildTitle(const uint8_t* moduleName) {
    std::memset(title, 0, sizeof title);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < 20; ++i)
        if (moduleName[i] >= 0x20 && moduleName[i] <= 0x7F) title[kept++] = static_cast<char>(moduleName[i]);
}

bool ReadModuleHeader(StoredCounts& counts) {
    uint8_t header[kModuleHeaderBytes] = {};
    if (moduleSource.read(header, kModuleHeaderBytes) < kModuleHeaderBytes) return false;
    BuildTitle(header + 17);
    song.songLength = ReadLe16(header + 64);
    song.restartPosition = ReadLe16(header + 66);
    counts.channelsWord = ReadLe16(header + 68);
    counts.patterns = ReadLe16(header + 70);
    song.instrumentCount = ReadLe16(header + 72);
    song.flags = ReadLe16(header + 74);
    song.defaultSpeed = ReadLe16(header + 76);
    song.defaultBpm = ReadLe16(header + 78);
    std::memcpy(song.orderTable, header + 80, sizeof song.orderTable);
    SourceSeek(kHeaderSizeBase + ReadLe32(header + 60), false);
    return true;
}

uint32_t HighestOrderedPattern() { return *std::max_element(song.orderTable, song.orderTable + song.songLength); }

std::size_t RoundUp(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// One zeroed block: the voices, the channels, the Pattern table and the
// Instrument table. A module without instruments still gets one, all zero, so
// that looking up instrument 1 lands on defined data that maps every note to
// no sample.
bool AllocateSongTables() {
    std::size_t voiceCount = 2 * song.channelCount;
    std::size_t instrumentSlots = std::max<std::size_t>(UsedInstrumentCount(), 1);
    std::size_t channelsAt = RoundUp(voiceCount * sizeof(Voice), alignof(Channel));
    std::size_t patternsAt = RoundUp(channelsAt + song.channelCount * sizeof(Channel), alignof(Pattern));
    std::size_t instrumentsAt = RoundUp(patternsAt + song.patternCount * sizeof(Pattern), alignof(Instrument));
    auto* block = static_cast<uint8_t*>(AllocZeroed(instrumentsAt + instrumentSlots * sizeof(Instrument)));
    if (block == nullptr) return false;
    song.voices = reinterpret_cast<Voice*>(block);
    song.channels = reinterpret_cast<Channel*>(block + channelsAt);
    song.patterns = reinterpret_cast<Pattern*>(block + patternsAt);
    song.instruments = reinterpret_cast<Instrument*>(block + instrumentsAt);
    return true;
}

void PairChannelsWithVoices() {
    for (uint32_t c = 0; c < song.channelCount; ++c) {
        song.channels[c].voice = &song.voices[2 * c];
        song.voices[2 * c].stepWhole = 1;
    }
}

// Playback begins at order position 0, row 0: the first row tick takes them
// from nextOrder and nextRow.
void ResetSequencing() {
    SetBpm(song.defaultBpm);
    song.globalVolume = 64;
    song.speed = song.defaultSpeed;
    song.tick = 0;
    song.samplesLeft = 0;
    song.patternDelay = 0;
    song.nextOrder = 0;
    song.nextRow = 0;
    song.nextPatternRow = 0;
    song.globalVolumeSlideMemory = 0;
}

// After the header: the patterns, the empty ones the order list adds, then
// the instruments with their samples.
LoadFailure ReadSongBody(uint32_t storedPatterns) {
    LoadFailure failure = ReadPatterns(storedPatterns);
    if (failure == LoadFailure::none) failure = AddMissingPatterns(storedPatterns);
    if (failure == LoadFailure::none) failure = ReadInstruments();
    return failure;
}

void ForgetSongTables() {
    song.voices = nullptr;
    song.channels = nullptr;
    song.patterns = nullptr;
    song.instruments = nullptr;
}

}  // namespace

LoadFailure LoadModule() {
    if (!moduleSource.open()) return LoadFailure::cannotOpen;
    StoredCounts stored{};
    if (!ReadModuleHeader(stored)) return LoadFailure::truncatedHeader;
    if (stored.patterns == 0 || song.songLength == 0 || song.songLength > 256) return LoadFailure::notXmModule;
    song.patternCount = static_cast<uint16_t>(std::max(stored.patterns, HighestOrderedPattern() + 1));
    song.channelCount = stored.channelsWord & 0xFFu;
    if (song.channelCount == 0 || song.channelCount > 64) return LoadFailure::notXmModule;
    if (!AllocateSongTables()) return LoadFailure::overMemoryBudget;
    PairChannelsWithVoices();
    ResetSequencing();
    return ReadSongBody(stored.patterns);
}

bool LoadSong(const void* sourceArgument, uint32_t length, uint32_t flags) {
    ReleaseSong();
    heap = HeapCreate();
    LoadFailure failure = LoadFailure::overMemoryBudget;
    if (heap != nullptr) {
        SelectSource(sourceArgument, length, flags);
        failure = LoadModule();
        moduleSource.close();
    }
    lastLoadFailure = failure;
    if (failure != LoadFailure::none) ReleaseSong();
    return failure == LoadFailure::none;
}

LoadFailure LastLoadFailure() { return lastLoadFailure; }

void ReleaseSong() {
    HeapDestroy(heap);
    heap = nullptr;
    ForgetSongTables();
    std::memset(title, 0, sizeof title);
}

}  // namespace modplayer
