#include "load/loader.h"

#include <algorithm>
#include <cstring>

#include "load/instrument_loader.h"
#include "load/loader_steps.h"
#include "load/pattern_loader.h"
#include "song/heap.h"

namespace modplayer {

namespace {

// The fixed header and the order table: read whole whatever the header size
// says, and a module shorter than that is not one.
constexpr int32_t kModuleHeaderBytes = 336;
constexpr uint32_t kHeaderSizeBase = 60;  // the header size counts from here
constexpr std::size_t kModuleNameBytes = 20;

struct StoredCounts {
    uint32_t patterns;      // patterns stored in the file
    uint32_t channelsWord;  // as read; only the low byte counts
};

// The title keeps the name's printable ASCII characters only.
void BuildTitle(Song& song, const uint8_t* moduleName) {
    std::memset(song.title, 0, sizeof song.title);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < kModuleNameBytes; ++i)
        if (moduleName[i] >= 0x20 && moduleName[i] <= 0x7F) song.title[kept++] = static_cast<char>(moduleName[i]);
}

bool ReadModuleHeader(Source& source, Song& song, StoredCounts& counts) {
    uint8_t header[kModuleHeaderBytes] = {};
    if (ReadSource(source, header, kModuleHeaderBytes) < kModuleHeaderBytes) return false;
    BuildTitle(song, header + 17);
    CopyName(song.name, header + 17, kModuleNameBytes);
    CopyName(song.tracker, header + 38, kModuleNameBytes);
    song.songLength = ReadLe16(header + 64);
    song.restartPosition = ReadLe16(header + 66);
    counts.channelsWord = ReadLe16(header + 68);
    counts.patterns = ReadLe16(header + 70);
    song.instrumentCount = ReadLe16(header + 72);
    song.flags = ReadLe16(header + 74);
    song.defaultSpeed = ReadLe16(header + 76);
    song.defaultBpm = ReadLe16(header + 78);
    std::memcpy(song.orderTable, header + 80, sizeof song.orderTable);
    SourceSeek(source, kHeaderSizeBase + ReadLe32(header + 60), false);
    return true;
}

uint32_t HighestOrderedPattern(const Song& song) {
    return *std::max_element(song.orderTable, song.orderTable + song.songLength);
}

// The Pattern table and the Instrument table. A module without instruments
// still gets one, all zero, so that looking up instrument 1 lands on defined
// data that maps every note to no sample.
bool AllocateSongTables(Song& song) {
    const std::size_t instrumentSlots = std::max<std::size_t>(UsedInstruments(song), 1);
    song.patterns = static_cast<Pattern*>(AllocZeroed(song, song.patternCount * sizeof(Pattern)));
    song.instruments = static_cast<Instrument*>(AllocZeroed(song, instrumentSlots * sizeof(Instrument)));
    return song.patterns != nullptr && song.instruments != nullptr;
}

// After the header: the patterns, the empty ones the order list adds, then
// the instruments with their samples.
LoadFailure ReadSongBody(Source& source, Song& song, uint32_t storedPatterns, Repairs& repairs) {
    LoadFailure failure = ReadPatterns(source, song, storedPatterns, repairs);
    if (failure == LoadFailure::none) failure = AddMissingPatterns(song, storedPatterns);
    if (failure == LoadFailure::none) failure = ReadInstruments(source, song, repairs);
    return failure;
}

}  // namespace

LoadFailure LoadModule(Source& source, Song& song, Repairs& repairs) {
    if (!OpenSource(source)) return LoadFailure::cannotOpen;
    StoredCounts stored{};
    if (!ReadModuleHeader(source, song, stored)) return LoadFailure::truncatedHeader;
    if (stored.patterns == 0 || song.songLength == 0 || song.songLength > 256) return LoadFailure::notXmModule;
    song.patternCount = static_cast<uint16_t>(std::max(stored.patterns, HighestOrderedPattern(song) + 1));
    song.channelCount = stored.channelsWord & 0xFFu;
    if (song.channelCount == 0 || song.channelCount > 64) return LoadFailure::notXmModule;
    if (!AllocateSongTables(song)) return LoadFailure::overMemoryBudget;
    return ReadSongBody(source, song, stored.patterns, repairs);
}

LoadFailure LoadSong(Song& song, Source& source, Repairs& repairs, const void* sourceArgument, uint32_t length,
                     uint32_t flags) {
    ReleaseSong(song);
    repairs.count = 0;
    song.heap = HeapCreate();
    if (song.heap == nullptr) return LoadFailure::overMemoryBudget;
    SelectSource(source, sourceArgument, length, flags);
    const LoadFailure failure = LoadModule(source, song, repairs);
    CloseSource(source);
    if (failure != LoadFailure::none) ReleaseSong(song);
    return failure;
}

void ReleaseSong(Song& song) {
    HeapDestroy(song.heap);
    song = Song{};
}

}  // namespace modplayer
