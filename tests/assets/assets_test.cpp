// The demo's assets: the figures the demo relies on, the generators that
// write them, and how the player and SDL2 read them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "load/resources.h"
#include "modplayer.h"
#include "module_fixtures.h"
#include "pictures.h"
#include "playback_fixtures.h"
#include "song/song.h"
#include "tune.h"

namespace {

// Every asset path is this directory joined with "/" and the file's name.
const std::string kAssets = MODPLAYER_ASSETS_DIR;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which the
// tests assert against before using it.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The readers use at(), so an offset past the end throws std::out_of_range instead of reading
// beyond the buffer. Example: bytes 0x04 0x01 read as Le16 give 0x0104, and as Be16 give 0x0401.
uint32_t Le16(const std::vector<uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
// Big-endian readers serve the TrueType tables below; the little-endian ones serve the module and
// bitmap headers.
uint32_t Be16(const std::vector<uint8_t>& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
uint32_t Be32(const std::vector<uint8_t>& b, std::size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }

// --- Generators --------------------------------------------------------------

TEST(AssetGenerators, WriteTheCommittedFilesByteForByte) {
    struct Case {
        const char* file;
        std::vector<uint8_t> (*make)();
    };
    const Case cases[] = {
        {"music.xm", assets::MakeTune}, {"logo.bmp", assets::MakeLogo},     {"glyphsheet.bmp", assets::MakeGlyphSheet},
        {"icon.bmp", assets::MakeIcon}, {"icon.ico", assets::MakeIconFile},
    };
    // Compares each generator's output with the file on disk in full; EXPECT_TRUE on == reports
    // only the file name on failure instead of printing both byte vectors.
    for (const Case& c : cases) {
        std::vector<uint8_t> committed = ReadFile(kAssets + "/" + c.file);
        ASSERT_FALSE(committed.empty()) << c.file;
        EXPECT_TRUE(c.make() == committed) << c.file << " differs from what its generator writes";
    }
}

// --- The tune ----------------------------------------------------------------

class Tune : public ::testing::Test, protected fixtures::LoadingPlayer {
protected:
    // Each test gets a fresh copy of the module bytes, read when the fixture is built.
    std::vector<uint8_t> bytes = ReadFile(kAssets + "/music.xm");
};

// True when a fixed-width field holds a non-empty run of printable ASCII followed only by zero
// bytes. Example: width 20 with "Abc" then 17 zeros passes; "Abc" padded with spaces fails. It
// indexes without bounds checks, so callers first make sure the field lies inside the buffer.
bool IsOrdinaryText(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t width) {
    std::size_t length = 0;
    while (length < width && bytes[at + length] != 0) ++length;
    if (length == 0) return false;
    for (std::size_t i = 0; i < width; ++i) {
        uint8_t c = bytes[at + i];
        if (i < length ? (c < 0x20 || c > 0x7E) : c != 0) return false;
    }
    return true;
}

TEST_F(Tune, HeaderFigures) {
    // The exact size comes first and is fatal, so the unchecked reads in IsOrdinaryText stay in
    // range.
    ASSERT_EQ(bytes.size(), 34050u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    EXPECT_TRUE(IsOrdinaryText(bytes, 17, 20)) << "title";
    EXPECT_TRUE(IsOrdinaryText(bytes, 38, 20)) << "tracker name";
    EXPECT_EQ(Le16(bytes, 58), 0x0104u) << "version";
    // The header size is counted from offset 60, so the first pattern starts at 60 + 276 = 336,
    // right after the 256-entry order table at 80.
    EXPECT_EQ(Le32(bytes, 60), 276u) << "header size";
    EXPECT_EQ(Le16(bytes, 64), 11u) << "song length";
    EXPECT_EQ(Le16(bytes, 66), 0u) << "restart position";
    EXPECT_EQ(Le16(bytes, 68), 4u) << "channels";
    EXPECT_EQ(Le16(bytes, 70), 10u) << "patterns";
    EXPECT_EQ(Le16(bytes, 72), 7u) << "instruments";
    EXPECT_EQ(Le16(bytes, 74) & 1, 1u) << "linear frequencies";
    EXPECT_EQ(Le16(bytes, 76), 5u) << "speed";
    EXPECT_EQ(Le16(bytes, 78), 126u) << "BPM";
    // Order 7 replays pattern 3, and pattern 8 plays before pattern 7.
    const std::vector<uint8_t> orders = {0, 1, 2, 3, 4, 5, 6, 3, 8, 7, 9};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 80, bytes.begin() + 91), orders);
    // Only the 11 orders of the song length are used; entries 11 to 255 of the table must stay
    // zero.
    for (std::size_t i = 91; i < 336; ++i) EXPECT_EQ(bytes[i], 0) << "order table entry " << i - 80;
}

// What a walk through the file finds, read the way the format lays it out.
struct TuneContents {
    // Walk leaves this at the offset where its reading stopped, so it equals the file size only
    // when nothing trails the last sample.
    std::size_t end = 0;  // offset after the last byte of the last sample
    std::vector<uint32_t> patternRows;
    std::set<int> instrumentsPlayed;
    // Field 3 is the effect type and field 4 its parameter; a cell with both zero is skipped, so
    // an empty cell never counts as effect 0.
    std::set<int> effectsUsed;  // arpeggio only with a nonzero parameter
    std::vector<bool> volumeEnvelopeOn;
    std::vector<uint32_t> sampleCounts, sampleTypes, samplePacking;
};

// Follows the module's layout in order: the header, then each pattern (header followed by packed
// cells), then each instrument (header, its sample headers, then all of its sample data).
TuneContents Walk(const std::vector<uint8_t>& b) {
    TuneContents found;
    // Pattern headers give their own length at +0, the row count at +5 and the packed data size at
    // +7.
    std::size_t at = 60 + Le32(b, 60);
    for (uint32_t p = 0; p < Le16(b, 70); ++p) {
        found.patternRows.push_back(Le16(b, at + 5));
        std::size_t packedSize = Le16(b, at + 7);
        at += Le32(b, at);
        std::size_t dataEnd = at + packedSize;
        while (at < dataEnd) {
            uint8_t fields[5] = {};
            uint8_t first = b.at(at++);
            // If the first byte's top bit is clear, it is the note and four more bytes follow. If
            // it is set, bits 0 to 4 say which of note, instrument, volume, effect and parameter
            // follow. Example: 0x83 brings a note and an instrument, and leaves the other three
            // fields zero.
            for (int f = 0; f < 5; ++f)
                if (!(first & 0x80))
                    fields[f] = f == 0 ? first : b.at(at++);
                else if (first & (1 << f))
                    fields[f] = b.at(at++);
            if (fields[1]) found.instrumentsPlayed.insert(fields[1]);
            if (fields[3] || fields[4]) found.effectsUsed.insert(fields[3]);
        }
    }
    // Instrument headers hold their size at +0, the sample count at +27 and the size of each
    // sample header at +29.
    for (uint32_t i = 0; i < Le16(b, 72); ++i) {
        std::size_t headerSize = Le32(b, at);
        uint32_t samples = Le16(b, at + 27), sampleHeaderSize = Le32(b, at + 29);
        found.sampleCounts.push_back(samples);
        // The volume envelope counts as on only when bit 0 of the type byte at +233 is set and the
        // point count at +225 is at least two.
        found.volumeEnvelopeOn.push_back((b.at(at + 233) & 1) && b.at(at + 225) >= 2);
        at += headerSize;
        std::size_t dataBytes = 0;
        // Every sample header comes before any sample data, so the lengths are summed here and the
        // data is skipped in one step after the loop.
        for (uint32_t s = 0; s < samples; ++s, at += sampleHeaderSize) {
            dataBytes += Le32(b, at);
            // Byte 14 is the sample type, where bit 4 marks 16-bit data; byte 17 marks the
            // packing.
            found.sampleTypes.push_back(b.at(at + 14));
            found.samplePacking.push_back(b.at(at + 17));
        }
        at += dataBytes;
    }
    found.end = at;
    return found;
}

TEST_F(Tune, HoldsTenPatternsAndSevenEightBitSamplesAndNothingMore) {
    TuneContents tune = Walk(bytes);
    // Reaching exactly the file size means the walk accounted for every byte, with nothing left
    // over after the last sample.
    EXPECT_EQ(tune.end, bytes.size());
    EXPECT_EQ(tune.patternRows, std::vector<uint32_t>(10, 64));
    EXPECT_EQ(tune.sampleCounts, std::vector<uint32_t>(7, 1));
    for (uint32_t type : tune.sampleTypes) EXPECT_EQ(type & 0x10, 0u) << "8-bit data";
    for (uint32_t packing : tune.samplePacking)
        EXPECT_NE(packing, uint32_t{xm::kFourBitPackingMark}) << "plain deltas, not 4-bit packed";
}

TEST_F(Tune, PlaysEveryInstrumentWithEnvelopesAndTheEffectsItShowsOff) {
    TuneContents tune = Walk(bytes);
    // Pattern cells number instruments from 1, so all seven must appear.
    EXPECT_EQ(tune.instrumentsPlayed, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tune.volumeEnvelopeOn, std::vector<bool>(7, true));
    // These are the effect numbers for arpeggio, portamento up and down, tone portamento, vibrato
    // and volume slide.
    for (int effect : {0x0, 0x1, 0x2, 0x3, 0x4, 0xA})
        EXPECT_TRUE(tune.effectsUsed.count(effect)) << "effect " << effect;
}

TEST_F(Tune, LoaderReadsExactlyTheWholeModule) {
    ASSERT_TRUE(LoadSong(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory));
    // A read position of 34050 means the loader consumed the whole file, no less and no more.
    EXPECT_EQ(source.position, 34050u);
    EXPECT_STREQ(title, "Thraxolumbrevain");
    EXPECT_EQ(song.channelCount, 4u);
    EXPECT_EQ(song.patternCount, 10u);
    EXPECT_EQ(song.songLength, 11u);
    // Integer division, so 120000 / 126 gives 952.
    EXPECT_EQ(play.samplesPerTick, 120000u / 126);
    for (uint32_t p = 0; p < song.patternCount; ++p) {
        EXPECT_EQ(song.patterns[p].rowCount, 64u) << p;
        EXPECT_NE(song.patterns[p].cells, nullptr) << p;
    }
    for (int i = 0; i < 7; ++i) {
        const modplayer::Sample* sample = song.instruments[i].samples[0];
        ASSERT_NE(sample, nullptr) << i;
        EXPECT_EQ(sample->is16Bit, 0) << i;
        EXPECT_GT(sample->length, 0u) << i;
        // An empty second slot means each instrument has exactly one sample.
        EXPECT_EQ(song.instruments[i].samples[1], nullptr) << i;
    }
}

TEST_F(Tune, IsRegisteredAsAnEmbeddedModule) {
    const modplayer::Resource* resource = modplayer::FindResource("RCDATA", "MUSIC");
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(std::vector<uint8_t>(resource->data, resource->data + resource->size) == bytes);
    // Loads by resource name instead of by pointer; the size argument is 0 with mfResource.
    ASSERT_TRUE(LoadSong("MUSIC", 0, mfResource));
    EXPECT_EQ(source.position, 34050u);
    EXPECT_STREQ(title, "Thraxolumbrevain");
}

// What one pass of the tune sounds like through the player at unity volume.
struct TuneListening {
    std::vector<int16_t> samples;
    std::set<uint32_t> ordersHeard;
    std::set<int> instrumentsSounding;  // 0-based
};

// Reads stereo blocks until ModPlayerRead returns no frames, keeping the interleaved samples.
// After each block it notes the current order and which voices are sounding.
TuneListening ListenOnce(const std::vector<uint8_t>& bytes) {
    TuneListening heard;
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    EXPECT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    const modplayer::Song& song = player->song;
    const modplayer::PlayState& play = player->play;
    int16_t block[MOD_BLOCK_FRAMES * 2];
    for (size_t frames; (frames = ModPlayerRead(player.get(), block, MOD_BLOCK_FRAMES)) > 0;) {
        heard.samples.insert(heard.samples.end(), block, block + frames * 2);
        ModStatus status{};
        ModPlayerGetStatus(player.get(), &status);
        heard.ordersHeard.insert(status.order);
        // An instrument counts as sounding when, at a block boundary, some voice plays that
        // instrument's only sample at a nonzero volume; the voices checked number twice the
        // channel count.
        for (uint32_t v = 0; v < 2 * song.channelCount; ++v)
            for (int i = 0; i < 7; ++i)
                if (play.voices[v].sample != nullptr && play.voices[v].sample == song.instruments[i].samples[0] &&
                    play.voices[v].volume > 0)
                    heard.instrumentsSounding.insert(i);
    }
    return heard;
}

TEST_F(Tune, OnePassIsNeverClippedNeverSilentAndUsesEverything) {
    TuneListening heard = ListenOnce(bytes);
    // One second is 48000 frames of two samples, which is 96000 values.
    const std::size_t second = 48000 * 2;
    ASSERT_GT(heard.samples.size(), 30 * second);
    int64_t total = 0;
    for (std::size_t start = 0; start < heard.samples.size(); start += second) {
        // The last piece may be shorter; it is averaged over its own length.
        const std::size_t end = std::min(start + second, heard.samples.size());
        int64_t sum = 0;
        int peak = 0;
        for (std::size_t i = start; i < end; ++i) {
            sum += std::abs(heard.samples[i]);
            peak = std::max(peak, std::abs(static_cast<int>(heard.samples[i])));
        }
        // A peak below 32767 means no sample reached full scale in that second.
        EXPECT_LT(peak, 32767) << "clipped in second " << start / second;
        EXPECT_GT(sum / static_cast<int64_t>(end - start), 100) << "silent second " << start / second;
        total += sum;
    }
    // The mean absolute sample over the whole pass must fall between 1500 and 12000.
    const int64_t meanLevel = total / static_cast<int64_t>(heard.samples.size());
    EXPECT_GT(meanLevel, 1500) << "too faint";
    EXPECT_LT(meanLevel, 12000) << "crushed";
    std::set<uint32_t> everyOrder;
    for (uint32_t order = 0; order < 11; ++order) everyOrder.insert(order);
    EXPECT_EQ(heard.ordersHeard, everyOrder) << "every order, and so every pattern, is played";
    EXPECT_EQ(heard.instrumentsSounding, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

// --- Pictures ------------------------------------------------------------------

struct SurfaceDeleter {
    // Lets Surface free the SDL surface by itself; Load gives a null Surface when SDL_LoadBMP
    // fails, and SDL_GetError explains why.
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface Load(const char* file) { return Surface(SDL_LoadBMP((kAssets + "/" + file).c_str())); }

// Assumes one byte per pixel (the sizes test checks this) and steps rows by pitch, not width,
// because rows may be padded.
SDL_Color PixelColour(const SDL_Surface* s, int x, int y) {
    uint8_t index = static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x];
    return s->format->palette->colors[index];
}

bool IsBlack(SDL_Color c) { return c.r == 0 && c.g == 0 && c.b == 0; }

TEST(Pictures, SizesDepthsAndPalettesAsSdlReadsThem) {
    struct Case {
        const char* file;
        int width, height, fileBits, paletteEntries;
    };
    const Case cases[] = {
        {"logo.bmp", 686, 79, 8, 256},
        {"glyphsheet.bmp", 320, 126, 4, 16},
        {"icon.bmp", 32, 32, 8, 256},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = ReadFile(kAssets + "/" + c.file);
        // 54 bytes are the 14-byte file header plus the 40-byte info header. Bits per pixel sit at
        // 28, compression at 30 and the used palette size at 46.
        ASSERT_GE(file.size(), 54u) << c.file;
        EXPECT_EQ(Le16(file, 28), static_cast<uint32_t>(c.fileBits)) << c.file;
        EXPECT_EQ(Le32(file, 30), 0u) << c.file << ": uncompressed";
        EXPECT_EQ(Le32(file, 46), static_cast<uint32_t>(c.paletteEntries)) << c.file;
        Surface s = Load(c.file);
        ASSERT_TRUE(s) << c.file << ": " << SDL_GetError();
        EXPECT_EQ(s->w, c.width) << c.file;
        EXPECT_EQ(s->h, c.height) << c.file;
        ASSERT_NE(s->format->palette, nullptr) << c.file;
        EXPECT_EQ(s->format->palette->ncolors, c.paletteEntries) << c.file;
        // The glyph sheet is 4 bits per pixel on disk, yet SDL must hand it over as one byte per
        // pixel, as PixelColour needs.
        EXPECT_EQ(s->format->BytesPerPixel, 1) << c.file;
    }
}

TEST(Pictures, LogoIsColourfulOnBlackWithBlackEdges) {
    Surface logo = Load("logo.bmp");
    ASSERT_TRUE(logo);
    std::set<uint32_t> colours;
    for (int y = 0; y < logo->h; ++y)
        for (int x = 0; x < logo->w; ++x) {
            SDL_Color c = PixelColour(logo.get(), x, y);
            // Colours are packed as 0xRRGGBB so that distinct colours can be counted.
            colours.insert(c.r << 16 | c.g << 8 | c.b);
            if (x == 0 || y == 0 || x == logo->w - 1 || y == logo->h - 1) {
                EXPECT_TRUE(IsBlack(c)) << x << "," << y;
            }
        }
    EXPECT_GE(colours.size(), 64u);
}

// The sheet is a grid of cells 32 wide and 25 tall, ten to a row. Its 126 rows are five rows of
// cells plus one black row at the bottom.
class GlyphSheet : public ::testing::Test {
protected:
    // A failed assertion in SetUp stops the test before its body uses a null sheet.
    void SetUp() override { ASSERT_TRUE(sheet) << SDL_GetError(); }
    SDL_Color At(int x, int y) const { return PixelColour(sheet.get(), x, y); }
    static bool IsFace(SDL_Color c) { return c.r == 0 && c.g == 0 && c.b == 184; }
    // Grey means equal, nonzero channels, so white counts as grey and black does not.
    static bool IsGrey(SDL_Color c) { return c.r == c.g && c.g == c.b && c.r != 0; }
    // The 31 x 25 pixels of cell k that the scroller copies, as colour words.
    std::vector<uint32_t> Glyph(int k) const {
        std::vector<uint32_t> out;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 31; ++x) {
                // Example: cell 23 sits in column 3 and row 2, so its pixels start at x 96, y 50.
                SDL_Color c = At(32 * (k % 10) + x, 25 * (k / 10) + y);
                out.push_back(c.r << 16 | c.g << 8 | c.b);
            }
        return out;
    }
    Surface sheet = Load("glyphsheet.bmp");
};

TEST_F(GlyphSheet, LastColumnOfEveryCellAndTheLastRowAreBlack) {
    // Column 31 of every cell separates it from its neighbour, so it and row 125 must be entirely
    // black.
    for (int y = 0; y < 126; ++y)
        for (int column = 0; column < 10; ++column) EXPECT_TRUE(IsBlack(At(32 * column + 31, y))) << column << "," << y;
    for (int x = 0; x < 320; ++x) EXPECT_TRUE(IsBlack(At(x, 125))) << x;
}

TEST_F(GlyphSheet, FortySevenGlyphsThenThreeEmptyCells) {
    ASSERT_EQ(std::strlen(assets::kGlyphMap), 46u);
    std::set<std::vector<uint32_t>> distinct;
    // All five rows of ten cells are checked: cells 0 to 46 must hold something, and 47 to 49 must
    // be all black.
    for (int k = 0; k < 50; ++k) {
        std::vector<uint32_t> glyph = Glyph(k);
        bool empty = std::all_of(glyph.begin(), glyph.end(), [](uint32_t c) { return c == 0; });
        EXPECT_EQ(empty, k >= 47) << "cell " << k;
        if (!empty) distinct.insert(glyph);
    }
    // A set of pixel vectors drops duplicates, so 47 entries means no two glyphs are alike.
    EXPECT_EQ(distinct.size(), 47u) << "every glyph is its own";
}

TEST_F(GlyphSheet, BlueFacesInsideGreyToWhiteRims) {
    for (int k = 0; k < 47; ++k) {
        int faces = 0, rims = 0;
        std::set<int> rimShades;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 31; ++x) {
                int px = 32 * (k % 10) + x, py = 25 * (k / 10) + y;
                SDL_Color c = At(px, py);
                if (IsBlack(c)) continue;
                // Every non-black pixel of a glyph must be the blue face or a grey rim.
                ASSERT_TRUE(IsFace(c) || IsGrey(c)) << "cell " << k << " at " << x << "," << y;
                if (IsGrey(c)) {
                    ++rims;
                    rimShades.insert(c.r);
                    continue;
                }
                ++faces;
                // A face pixel never touches the black background: a rim lies between.
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    // A neighbour outside the 31 x 25 cell also fails the check, so faces cannot
                    // reach the cell's edge.
                    bool inside = x + dx >= 0 && x + dx < 31 && y + dy >= 0 && y + dy < 25;
                    EXPECT_TRUE(inside && !IsBlack(At(px + dx, py + dy))) << "cell " << k << " at " << x << "," << y;
                }
            }
        EXPECT_GT(faces, 0) << "cell " << k;
        EXPECT_GT(rims, 0) << "cell " << k;
        // At least three grey levels in the rim.
        EXPECT_GE(rimShades.size(), 3u) << "cell " << k << ": a bevel, not a flat outline";
    }
}

// --- Banner font -----------------------------------------------------------------

// The table of the given tag in a TrueType file, as (offset, length).
std::pair<uint32_t, uint32_t> FontTable(const std::vector<uint8_t>& ttf, const char* tag) {
    // The table directory starts at 12, with the table count at offset 4. Each 16-byte record
    // holds the tag at +0, the offset at +8 and the length at +12. A missing tag gives {0, 0}.
    for (uint32_t i = 0; i < Be16(ttf, 4); ++i) {
        std::size_t record = 12 + 16 * i;
        if (std::memcmp(&ttf.at(record), tag, 4) == 0) return {Be32(ttf, record + 8), Be32(ttf, record + 12)};
    }
    return {0, 0};
}

// Name `id` from the Windows Unicode records of the name table.
std::string FontName(const std::vector<uint8_t>& ttf, uint32_t id) {
    auto [at, length] = FontTable(ttf, "name");
    // Name records are 12 bytes each, starting at +6: platform, encoding, language, name id,
    // length and offset into the string area, whose start is given at +4.
    uint32_t count = Be16(ttf, at + 2), strings = at + Be16(ttf, at + 4);
    for (uint32_t i = 0; i < count; ++i) {
        std::size_t r = at + 6 + 12 * i;
        // Platform 3 is Windows. The first record with the id is used, whatever its language or
        // encoding.
        if (Be16(ttf, r) != 3 || Be16(ttf, r + 6) != id) continue;
        std::string name;
        // Windows strings are UTF-16 big-endian, so the low byte of each unit, at k + 1, is kept;
        // this reads ASCII names correctly. No matching record gives an empty string.
        for (uint32_t k = 0; k < Be16(ttf, r + 8); k += 2)
            name += static_cast<char>(ttf.at(strings + Be16(ttf, r + 10) + k + 1));
        return name;
    }
    return {};
}

// Glyph of character `c` by the Windows Unicode cmap (format 4), 0 if none.
uint32_t FontGlyph(const std::vector<uint8_t>& ttf, uint32_t c) {
    uint32_t cmap = FontTable(ttf, "cmap").first;
    for (uint32_t i = 0; i < Be16(ttf, cmap + 2); ++i) {
        std::size_t record = cmap + 4 + 8 * i;
        uint32_t at = cmap + Be32(ttf, record + 4);
        // Only a platform 3, encoding 1 subtable in format 4 is searched.
        if (Be16(ttf, record) != 3 || Be16(ttf, record + 2) != 1 || Be16(ttf, at) != 4) continue;
        uint32_t segments = Be16(ttf, at + 6) / 2;
        // segCountX2 sits at +6. The end codes start at +14, and a two-byte pad separates them
        // from the start codes, then come the deltas and range offsets.
        uint32_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                 rangeOffsets = deltas + 2 * segments;
        for (uint32_t s = 0; s < segments; ++s) {
            if (c > Be16(ttf, ends + 2 * s) || c < Be16(ttf, starts + 2 * s)) continue;
            uint32_t rangeOffset = Be16(ttf, rangeOffsets + 2 * s);
            // A nonzero range offset is counted in bytes from its own slot, so the glyph number is
            // read from that slot's address plus the offset plus two bytes per code past the
            // segment start.
            uint32_t glyph = rangeOffset == 0
                                 ? c
                                 : Be16(ttf, rangeOffsets + 2 * s + rangeOffset + 2 * (c - Be16(ttf, starts + 2 * s)));
            // The delta is added modulo 65536. Example: 'A' (65) with delta 0xFFE3 and range
            // offset 0 gives (65 + 65507) & 0xFFFF = 36.
            return (glyph + Be16(ttf, deltas + 2 * s)) & 0xFFFF;
        }
    }
    return 0;
}

TEST(BannerFont, RegularFaceWithMonospacedAsciiAndItsLicence) {
    std::vector<uint8_t> ttf = ReadFile(kAssets + "/fonts/ShareTechMono-Regular.ttf");
    ASSERT_GT(ttf.size(), 1000u);
    EXPECT_EQ(Be32(ttf, 0), 0x00010000u) << "TrueType outlines";
    EXPECT_EQ(FontName(ttf, 1), "Share Tech Mono");
    EXPECT_EQ(FontName(ttf, 2), "Regular");
    // Reads units per em from head at +18 and the weight class from OS/2 at +4; 400 is the regular
    // weight.
    EXPECT_EQ(Be16(ttf, FontTable(ttf, "head").first + 18), 1000u) << "units per em";
    EXPECT_EQ(Be16(ttf, FontTable(ttf, "OS/2").first + 4), 400u) << "weight";
    // hhea at +34 gives how many hmtx entries exist. Each entry is 4 bytes and starts with the
    // advance.
    uint32_t advances = Be16(ttf, FontTable(ttf, "hhea").first + 34);
    uint32_t hmtx = FontTable(ttf, "hmtx").first;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) {
        uint32_t glyph = FontGlyph(ttf, c);
        ASSERT_NE(glyph, 0u) << "character " << c;
        // Glyphs past the last metric share its advance.
        EXPECT_EQ(Be16(ttf, hmtx + 4 * std::min(glyph, advances - 1)), 540u) << "character " << c;
    }

    std::vector<uint8_t> licence = ReadFile(kAssets + "/fonts/OFL.txt");
    std::string text(licence.begin(), licence.end());
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
    EXPECT_NE(text.find("Copyright (c) 2012, Carrois Type Design"), std::string::npos);

    // RCFONT is not a system type, so it is looked up by its name.
    const modplayer::Resource* resource = modplayer::FindResource("RCFONT", "ShareTechMono");
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(std::vector<uint8_t>(resource->data, resource->data + resource->size) == ttf);
}

TEST(EmbeddedPictures, AreTheCommittedFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"LOGO", "logo.bmp"}, {"GLYPHSHEET", "glyphsheet.bmp"}, {"MAINICON", "icon.bmp"}};
    for (auto [name, file] : cases) {
        // Each picture registered as a BITMAP must match its committed file byte for byte.
        const modplayer::Resource* resource = modplayer::FindResource("BITMAP", name);
        ASSERT_NE(resource, nullptr) << name;
        EXPECT_TRUE(std::vector<uint8_t>(resource->data, resource->data + resource->size) ==
                    ReadFile(kAssets + "/" + file))
            << name;
    }
}

}  // namespace
