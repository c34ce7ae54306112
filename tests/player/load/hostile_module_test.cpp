// Hostile modules: each is written here, must load or fail as the loader's
// rules say, and when it loads must render through the offline interface (a
// few seconds of blocks, a jump to order position 3, more blocks, a stop)
// without a sanitizer finding, a hang or a crash. The sanitizer build is the
// one that finds the faults; every build checks the outcomes.
//
// Some fields only reach the ends of their 32-bit range after hours of play
// (a volume slide gains at most 31 a tick). Those cases play their module for
// a while, then move the field to where that much play would have left it
// ("after hours") and play on.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "output/default_player.h"
#include "playback_fixtures.h"
#include "song/heap.h"
#include "song/song.h"

using namespace modplayer;

namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::kKeyOff;
using fixtures::kNoteC4;

constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

using xm::Effect;
constexpr uint8_t kArpeggio = Effect::arpeggio, kPortaUp = Effect::portamentoUp, kPortaDown = Effect::portamentoDown,
                  kTonePorta = Effect::tonePortamento, kVibrato = Effect::vibrato,
                  kTonePortaSlide = Effect::tonePortamentoVolumeSlide, kTremolo = Effect::tremolo,
                  kSampleOffset = Effect::sampleOffset, kVolumeSlide = Effect::volumeSlide,
                  kPositionJump = Effect::positionJump, kSetVolume = Effect::setVolume,
                  kPatternBreak = Effect::patternBreak, kExtended = Effect::extended,
                  kSpeedTempo = Effect::speedOrTempo, kGlobalVolume = Effect::globalVolume,
                  kGlobalSlide = Effect::globalVolumeSlide, kKeyOffEffect = Effect::keyOff,
                  kEnvelopePosition = Effect::envelopePosition, kPanSlide = Effect::panningSlide,
                  kMultiRetrig = Effect::multiRetrig, kTremor = Effect::tremor,
                  kExtraFine = Effect::extraFinePortamento;

constexpr int kBlockValues = MOD_BLOCK_FRAMES * 2;

// The modules play through the classic interface, on its default player.
PlayState& Play() { return DefaultPlayer().play; }
const Song& TheSong() { return DefaultPlayer().song; }

// --- Module building ---------------------------------------------------------

xmw::PatternDef Rows(uint16_t rows) { return fixtures::Pattern(rows); }

// A module of `channels` channels whose order list names the patterns 0, 1,
// 2, ... and then starts over, at least four entries long so that the jump
// to order position 3 lands inside it.
xmw::ModuleDef Module(int channels, std::vector<xmw::PatternDef> patterns, uint16_t speed = 6, uint16_t bpm = 125) {
    xmw::ModuleDef m = fixtures::Module(channels, std::move(patterns), speed, bpm);
    while (m.orders.size() < 4) m.orders.push_back(static_cast<uint8_t>(m.orders.size() % m.patterns.size()));
    return m;
}

// One channel: a note of instrument 1 on a row of its own, then a pattern
// whose every row carries the same effect and volume-column byte, played
// over and over (the song restarts there), so nothing resets the channel.
xmw::ModuleDef Repeating(xmw::Cell everyRow, uint16_t speed = 31, uint16_t bpm = 255) {
    xmw::PatternDef start = Rows(1), repeated = Rows(256);
    start.at(0, 0, 1) = everyRow;
    start.at(0, 0, 1).note = kNoteC4;
    start.at(0, 0, 1).instrument = 1;
    for (int row = 0; row < 256; ++row) repeated.at(row, 0, 1) = everyRow;
    xmw::ModuleDef m = Module(1, {start, repeated}, speed, bpm);
    m.orders = {0, 1, 1, 1};
    m.restartPosition = 1;
    return m;
}

xmw::SampleDef LongSample(uint32_t frames, uint8_t type) {
    xmw::SampleDef s;
    const bool sixteen = (type & 0x10) != 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const int v = static_cast<int>((i * 37) % 200) - 100;
        if (sixteen) {
            s.data.push_back(static_cast<uint8_t>(v * 3));
            s.data.push_back(static_cast<uint8_t>(v));
        } else {
            s.data.push_back(static_cast<uint8_t>(v));
        }
    }
    s.type = type;
    return s;
}

// Four channels, four patterns, three instruments: looped, ping-pong,
// 16-bit and 4-bit packed samples, envelopes, one instrument without
// samples; packed and raw pattern data.
xmw::ModuleDef RichModule() {
    std::vector<xmw::PatternDef> patterns;
    for (int n = 0; n < 4; ++n) {
        xmw::PatternDef p = Rows(static_cast<uint16_t>(8 + 4 * n));
        p.packing = n % 2 == 0 ? xmw::CellPacking::compact : xmw::CellPacking::raw;
        for (int row = 0; row < p.rows; row += 2)
            for (int c = 0; c < 4; ++c)
                p.at(row, c, 4) = {static_cast<uint8_t>(kNoteC4 + row - 2 * c), static_cast<uint8_t>(1 + (row + c) % 3),
                                   static_cast<uint8_t>(0x30 + c),
                                   static_cast<uint8_t>(c == 3 ? kVibrato : kVolumeSlide), 0x21};
        p.at(3, 1, 4) = {kKeyOff, 0, 0, kMultiRetrig, 0x82};
        patterns.push_back(p);
    }
    xmw::ModuleDef m = Module(4, patterns, 3);
    m.instruments.clear();

    xmw::InstrumentDef two;
    two.samples.push_back(fixtures::SquareSample());
    xmw::SampleDef pingPong = LongSample(40, 0x12);
    pingPong.loopStartBytes = 20;
    pingPong.loopLengthBytes = 40;
    two.samples.push_back(pingPong);
    for (int n = 48; n < 96; ++n) two.sampleMap[n] = 1;
    two.volumeEnvelope = {{{0, 64}, {10, 32}, {20, 48}, {40, 0}}, {}, 1, 1, 2, 7};
    two.panningEnvelope = {{{0, 0}, {16, 64}}, {}, 0, 0, 1, 5};
    two.fadeout = 0x400;
    m.instruments.push_back(two);

    xmw::InstrumentDef packed;
    xmw::SampleDef fourBit = LongSample(30, 0x01);
    fourBit.reserved = 0xAD;
    fourBit.lengthBytes = 61;  // an odd length: one frame more
    fourBit.data.resize(16 + 31);
    fourBit.loopLengthBytes = 61;
    packed.samples.push_back(fourBit);
    packed.vibratoDepth = 8;
    packed.vibratoRate = 40;
    packed.vibratoSweep = 3;
    m.instruments.push_back(xmw::InstrumentDef{});  // no samples
    m.instruments.push_back(packed);
    return m;
}

// Where each structure of a module written by xmw::WriteXm starts and ends.
struct Piece {
    std::string kind;
    std::size_t start, end;
};

std::vector<Piece> Layout(const xmw::ModuleDef& m) {
    std::vector<Piece> pieces;
    std::size_t at = 60 + m.headerSize;
    pieces.push_back({"header", 0, at});
    xmw::ModuleDef prefix = m;
    prefix.instruments.clear();
    for (std::size_t p = 0; p < m.patterns.size(); ++p) {
        prefix.patterns.assign(m.patterns.begin(), m.patterns.begin() + static_cast<std::ptrdiff_t>(p + 1));
        const std::size_t end = xmw::WriteXm(prefix).size();
        pieces.push_back({"pattern header", at, at + 9});
        pieces.push_back({"pattern data", at + 9, end});
        at = end;
    }
    for (const xmw::InstrumentDef& ins : m.instruments) {
        const std::size_t headerSize = ins.headerSize.value_or(ins.samples.empty() ? 29 : 263);
        pieces.push_back({"instrument header", at, at + headerSize});
        at += headerSize;
        for (std::size_t s = 0; s < ins.samples.size(); ++s, at += ins.sampleHeaderSize)
            pieces.push_back({"sample header", at, at + ins.sampleHeaderSize});
        for (const xmw::SampleDef& s : ins.samples) {
            pieces.push_back({"sample data", at, at + s.data.size()});
            at += s.data.size();
        }
    }
    return pieces;
}

Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// --- Rendering -----------------------------------------------------------------

struct Rendering {
    std::vector<int16_t> sound;
    std::vector<uint32_t> positions;  // ModGetPosition after each block
};

struct Plan {
    int blocks = 150;  // before the jump, about 3.2 s; half as many after it
    // Run halfway through the blocks before the jump: moves a field to where
    // hours of play would have left it.
    std::function<void()> afterHours;
};

// The position reported for a block names a row that its pattern has.
void ExpectPositionInsidePattern(uint32_t position, int block) {
    const uint32_t order = position >> 16;
    const uint32_t row = position & 0xFFFF;
    ASSERT_LT(order, TheSong().songLength) << "block " << block;
    const Pattern& pattern = TheSong().patterns[TheSong().orderTable[order]];
    if (pattern.cells != nullptr) {
        ASSERT_LT(row, pattern.rowCount) << "block " << block << " order " << order;
    }
}

void RenderBlocks(int count, Rendering& out) {
    int16_t frames[kBlockValues];
    for (int block = 0; block < count; ++block) {
        ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES}) << "a looping song never ends";
        out.sound.insert(out.sound.end(), frames, frames + kBlockValues);
        out.positions.push_back(ModGetPosition());
        ASSERT_NO_FATAL_FAILURE(ExpectPositionInsidePattern(out.positions.back(), block));
    }
}

// Loads the module and, when it loads, renders it as the plan says. The
// song stays loaded for the caller to look at and stop.
bool LoadAndRender(const Bytes& bytes, const Plan& plan, Rendering& out) {
    if (ModRenderStart(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory) != 1) return false;
    RenderBlocks(plan.blocks / 2, out);
    if (plan.afterHours) plan.afterHours();
    RenderBlocks(plan.blocks - plan.blocks / 2, out);
    ModJumpToOrder(3);
    RenderBlocks(plan.blocks / 2, out);
    return true;
}

bool AllSilent(const std::vector<int16_t>& sound) {
    return std::all_of(sound.begin(), sound.end(), [](int16_t v) { return v == 0; });
}

// A module that uses every part of the player, played between two renders of
// a case so that the second finds the static state the first did not.
const Bytes& OtherModule() {
    static const Bytes bytes = xmw::WriteXm(RichModule());
    return bytes;
}

// --- Cases -----------------------------------------------------------------------

struct HostileCase {
    std::string name;
    std::function<Bytes()> module;
    bool loads;
    Plan plan = {};
    // Checks on the rendering of a module that loads; none: it rendered.
    std::function<void(const Rendering&)> check = nullptr;
    bool twice = true;  // render again after another module: the same sound
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

Bytes Write(const xmw::ModuleDef& m) { return xmw::WriteXm(m); }

// Every channel's field set to `value`.
std::function<void()> SetInChannels(int32_t Channel::*field, int32_t value) {
    return [field, value] {
        for (uint32_t c = 0; c < TheSong().channelCount; ++c) Play().channels[c].*field = value;
    };
}
std::function<void()> SetInChannels(int32_t EnvelopeCursor::*field, bool volume, int32_t value) {
    return [field, volume, value] {
        for (uint32_t c = 0; c < TheSong().channelCount; ++c) {
            InstrumentRuns& runs = Play().channels[c].runs;
            (volume ? runs.volumeEnvelope : runs.panningEnvelope).*field = value;
        }
    };
}

std::function<void()> InChannels(std::function<void(Channel&)> set) {
    return [set] {
        for (uint32_t c = 0; c < TheSong().channelCount; ++c) set(Play().channels[c]);
    };
}

std::function<void()> Both(std::function<void()> a, std::function<void()> b) {
    return [a, b] {
        a();
        b();
    };
}

std::function<void(const Rendering&)> Silent() {
    return [](const Rendering& r) { EXPECT_TRUE(AllSilent(r.sound)); };
}

// --- Header, counts and sizes

std::vector<HostileCase> HeaderCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"HeaderSize0",
                     [] {
                         // Patterns are read from offset 60, over the header:
                         // its rows (the song length's high byte and the
                         // restart position's low byte) are 0, its packed
                         // size (the restart position's high byte and the
                         // channel count's low byte) is not.
                         xmw::ModuleDef m = RichModule();
                         m.headerSize = 0;
                         return Write(m);
                     },
                     false});
    cases.push_back({"HeaderSize0xFFFFFFFF",
                     [] {
                         // 60 + 0xFFFFFFFF wraps to 59: the first pattern
                         // header is read from there; its rows are the song
                         // length (4) and its packed size the restart
                         // position (0), so it is stored empty, and the rest
                         // of the header is read as further patterns and
                         // instruments.
                         xmw::ModuleDef m = RichModule();
                         m.headerSize = 0xFFFFFFFF;
                         return Write(m);
                     },
                     true});
    cases.push_back({"HeaderSizeBeyondTheModule",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.headerSize = 0x7FFFFFFF;
                         return Write(m);
                     },
                     true});
    cases.push_back({"SongLength0",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.songLength = 0;
                         return Write(m);
                     },
                     false});
    cases.push_back({"SongLength0xFFFF",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.songLength = 0xFFFF;
                         return Write(m);
                     },
                     false});
    cases.push_back({"Channels65",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.channels = 65;
                         return Write(m);
                     },
                     false});
    cases.push_back({"ChannelsLowByte0",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.channels = 0x100;
                         return Write(m);
                     },
                     false});
    cases.push_back({"PatternCount0",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.patternCount = 0;
                         return Write(m);
                     },
                     false});
    cases.push_back({"RestartPositionBeyondTheSong",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.restartPosition = 0xFFFF;
                         return Write(m);
                     },
                     true});
    cases.push_back({"SongLength1",
                     [] {
                         // The jump to order position 3 goes to position 0.
                         xmw::ModuleDef m = RichModule();
                         m.orders = {2};
                         return Write(m);
                     },
                     true,
                     {},
                     [](const Rendering& r) {
                         for (uint32_t position : r.positions) EXPECT_EQ(position >> 16, 0u);
                     }});
    cases.push_back({"OrderListNamesPattern255",
                     [] {
                         // Slots 4..255 become empty 64-row patterns.
                         xmw::ModuleDef m = RichModule();
                         m.orders = {0, 255, 1, 200, 3};
                         return Write(m);
                     },
                     true});
    return cases;
}

// --- Patterns

std::vector<HostileCase> PatternCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"Rows257WithData",
                     [] {
                         // Mended: played as 256 rows, the last row's
                         // packed bytes skipped.
                         xmw::ModuleDef m = RichModule();
                         m.patterns[1].rows = 257;
                         return Write(m);
                     },
                     true});
    cases.push_back({"PatternsStoredEmptyWithOddRowCounts",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         for (uint16_t rows : {0, 300, 0x8000, 0xFFFF}) {
                             xmw::PatternDef empty = Rows(rows);
                             empty.storeEmpty = true;
                             m.patterns.push_back(empty);
                         }
                         m.orders = {4, 5, 0, 6, 7, 1};
                         return Write(m);
                     },
                     true});
    cases.push_back({"Channels64Patterns256Rows256",
                     [] {
                         xmw::ModuleDef m;
                         m.channels = 64;
                         m.speed = 1;
                         m.bpm = 255;
                         m.orders.clear();
                         for (int n = 0; n < 256; ++n) {
                             xmw::PatternDef p = Rows(256);
                             p.cells.resize(256 * 64);
                             for (int c = 0; c < 64; ++c) {
                                 p.at((n + c) % 256, c, 64) = {static_cast<uint8_t>(1 + (n + c) % 96), 1,
                                                               static_cast<uint8_t>(0x10 + c), kVibrato, 0xFF};
                                 p.at((n + 3 * c + 7) % 256, c, 64) = {kKeyOff, 0, 0, kPanSlide, 0xF0};
                             }
                             m.patterns.push_back(std::move(p));
                             m.orders.push_back(static_cast<uint8_t>(255 - n));
                         }
                         m.instruments.push_back(fixtures::SquareInstrument());
                         return Write(m);
                     },
                     true, Plan{300, nullptr}, nullptr, false});
    return cases;
}

// --- Instruments

xmw::ModuleDef InstrumentHeaderOf(uint32_t headerSize, bool withSamples) {
    xmw::ModuleDef m = RichModule();
    m.instruments[0].headerSize = headerSize;
    if (!withSamples) m.instruments[0].samples.clear();
    return m;
}

std::vector<HostileCase> InstrumentCases() {
    std::vector<HostileCase> cases;
    // The header size says where the sample headers start. Fields past a
    // short header are zero, a size of 0 stands for 263, and a size that
    // reaches past the module leaves the rest of it unread: every one loads.
    struct Size {
        uint32_t size;
        bool withSamples, loads;
    };
    const Size sizes[] = {
        {0, true, true},
        {1, true, true},
        {4, true, true},
        // The header ends inside the sample header size field.
        {32, true, true},
        {33, true, true},
        {100, true, true},
        {240, true, true},
        {0x7FFFFFFF, true, true},
        {0x80000000, true, true},
        {0, false, true},
        {1, false, true},
        {28, false, true},
        {0xFFFFFFFF, true, true},
        {0xFFFFFFFF, false, true},
    };
    for (const Size& s : sizes) {
        cases.push_back(
            {"InstrumentHeaderSize" + std::to_string(s.size) + (s.withSamples ? "WithSamples" : "WithoutSamples"),
             [s] { return Write(InstrumentHeaderOf(s.size, s.withSamples)); }, s.loads});
    }
    cases.push_back({"SampleHeaderSize0",
                     [] {
                         // The samples have no headers here, but every header
                         // is read as 40 bytes: from the samples' data.
                         xmw::ModuleDef m = RichModule();
                         m.instruments[0].sampleHeaderSize = 0;
                         return Write(m);
                     },
                     true});
    cases.push_back({"SampleHeaderSize41",
                     [] {
                         // Read as 40 bytes: the 41st of each header is
                         // read as the next header's first.
                         xmw::ModuleDef m = RichModule();
                         m.instruments[0].sampleHeaderSize = 41;
                         return Write(m);
                     },
                     true});
    cases.push_back({"SeventeenSamples",
                     [] {
                         // The first 16 are kept, the 17th read past.
                         xmw::ModuleDef m = RichModule();
                         m.instruments[0].samples.resize(17, fixtures::SquareSample());
                         return Write(m);
                     },
                     true});
    cases.push_back({"SampleCount0x110",
                     [] {
                         // Only the low byte counts: 16 samples.
                         xmw::ModuleDef m = RichModule();
                         m.instruments[0].samples.resize(16, fixtures::SquareSample());
                         m.instruments[0].sampleCount = 0x110;
                         return Write(m);
                     },
                     true});
    cases.push_back({"ZeroInstrumentsWithNotes",
                     [] {
                         // Instrument numbers above the count become 0 and
                         // every note maps to the empty sample: silence.
                         xmw::ModuleDef m = RichModule();
                         m.instruments.clear();
                         m.patterns[0].at(0, 0, 4) = {kNoteC4, 1, 0x40, kSampleOffset, 0x10};
                         m.patterns[0].at(1, 1, 4) = {1, 255, 0, kExtended, 0x5F};
                         m.patterns[0].at(1, 2, 4) = {96, 128, 0xF5, kEnvelopePosition, 0xFF};
                         return Write(m);
                     },
                     true,
                     {},
                     Silent()});
    cases.push_back({"InstrumentCount0x100",
                     [] {
                         // Low byte 0: no instruments are read at all.
                         xmw::ModuleDef m = RichModule();
                         m.instrumentCount = 0x100;
                         return Write(m);
                     },
                     true,
                     {},
                     Silent()});
    cases.push_back({"Instruments255WithNumbersAbove128",
                     [] {
                         // Numbers 129..255 count as an instrument in a cell
                         // but are not taken as the channel's instrument.
                         xmw::ModuleDef m = RichModule();
                         m.instruments.resize(255, m.instruments[0]);
                         for (int row = 0; row < m.patterns[0].rows; ++row)
                             m.patterns[0].at(row, 1, 4) = {static_cast<uint8_t>(1 + row * 11),
                                                            static_cast<uint8_t>(120 + row * 17), 0, kSampleOffset,
                                                            0x01};
                         return Write(m);
                     },
                     true});
    return cases;
}

// --- Samples

std::vector<HostileCase> SampleCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"SampleLength2Pow22Frames",
                     [] {
                         // Cut to the data the module holds.
                         xmw::ModuleDef m = RichModule();
                         m.instruments[0].samples[0].lengthBytes = 1u << 22;
                         return Write(m);
                     },
                     true});
    cases.push_back({"HugeSamplesWithoutTheirData",
                     [] {
                         // 16 x (2^22 - 1) frames fit the budget; the data is
                         // missing and reads as silence.
                         xmw::ModuleDef m = Module(2, {Rows(8)});
                         m.patterns[0].at(0, 0, 2) = {kNoteC4, 1, 0, kSampleOffset, 0xFF};
                         m.patterns[0].at(0, 1, 2) = {96, 1, 0, kPortaUp, 0xFF};
                         m.instruments[0].samples.clear();
                         for (int s = 0; s < 16; ++s) {
                             xmw::SampleDef huge;
                             huge.lengthBytes = (1u << 22) - 1;
                             huge.loopStartBytes = 1000;
                             huge.loopLengthBytes = 0xFFFFFFFF;
                             huge.type = static_cast<uint8_t>(s % 3);
                             m.instruments[0].samples.push_back(huge);
                         }
                         for (int n = 0; n < 96; ++n) m.instruments[0].sampleMap[n] = static_cast<uint8_t>(n % 16);
                         return Write(m);
                     },
                     true, Plan{40, nullptr}, Silent()});
    cases.push_back({"LoopPointsBeyondTheSample",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         for (uint8_t type : {0x01, 0x02, 0x03, 0x11, 0x12}) {
                             xmw::SampleDef s = LongSample(33, type);
                             s.loopStartBytes = 0xFFFFFFF0;
                             s.loopLengthBytes = 0xFFFFFFFF;
                             m.instruments[2].samples.push_back(s);
                             s.loopStartBytes = 31;
                             s.loopLengthBytes = 0x7FFFFFFF;
                             m.instruments[2].samples.push_back(s);
                         }
                         for (int n = 0; n < 96; ++n) m.instruments[2].sampleMap[n] = static_cast<uint8_t>(n % 12);
                         return Write(m);
                     },
                     true});
    cases.push_back({"PackedSamplesWithTheSixteenBitFlag",
                     [] {
                         // The packing wins; the 16-bit flag halves the
                         // lengths, so the data is read short.
                         xmw::ModuleDef m = RichModule();
                         for (xmw::SampleDef& s : m.instruments[2].samples) s.type |= 0x10;
                         xmw::SampleDef odd = m.instruments[2].samples[0];
                         odd.lengthBytes = 3;
                         odd.loopStartBytes = 1;
                         odd.loopLengthBytes = 2;
                         odd.type = 0x12;
                         m.instruments[2].samples.push_back(odd);
                         for (int n = 0; n < 96; ++n) m.instruments[2].sampleMap[n] = static_cast<uint8_t>(n % 2);
                         return Write(m);
                     },
                     true});
    cases.push_back({"OneFrameLoops",
                     [] {
                         // Ping-pong and forward loops of one frame, played
                         // at the highest pitch a period of 1 gives.
                         xmw::ModuleDef m = Module(4, {Rows(16)}, 6);
                         m.flags = 0;  // Amiga periods
                         m.instruments[0].samples.clear();
                         for (uint8_t type : {0x01, 0x02, 0x12, 0x03}) {
                             xmw::SampleDef s = LongSample(4, type);
                             s.loopStartBytes = (type & 0x10) ? 6 : 3;
                             s.loopLengthBytes = (type & 0x10) ? 2 : 1;
                             m.instruments[0].samples.push_back(s);
                         }
                         for (int n = 0; n < 96; ++n) m.instruments[0].sampleMap[n] = static_cast<uint8_t>(n % 4);
                         for (int c = 0; c < 4; ++c) {
                             m.patterns[0].at(0, c, 4) = {static_cast<uint8_t>(90 + c), 1, 0, kPortaUp, 0xFF};
                             m.patterns[0].at(8, c, 4) = {static_cast<uint8_t>(1 + c), 1, 0, kPortaDown, 0xFF};
                         }
                         return Write(m);
                     },
                     true});
    return cases;
}

// --- Cells

std::vector<HostileCase> CellCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"NoteAndInstrument255Packed",
                     [] {
                         // Note 255 is a key-off; instrument 255 is above the
                         // count and becomes 0.
                         xmw::ModuleDef m = RichModule();
                         for (xmw::PatternDef& p : m.patterns) {
                             p.packing = xmw::CellPacking::compact;
                             for (int row = 0; row < p.rows; ++row)
                                 p.at(row, row % 4, 4) = {255, static_cast<uint8_t>(row % 2 == 0 ? 255 : 0), 0, 0, 0};
                             p.at(1, 1, 4) = {255, 1, 0, 0, 0};
                             p.at(2, 2, 4) = {kNoteC4, 255, 0, 0, 0};
                         }
                         return Write(m);
                     },
                     true});
    cases.push_back(
        {"NoteAndInstrument255Unpacked",
         [] {
             // Unpacked, a note byte of 255 has bit 7 set and is
             // read as a packing byte that asks for all five
             // fields: the cell takes one byte more, given here
             // and counted in the packed size, and the stream
             // stays in step.
             xmw::ModuleDef m = RichModule();
             xmw::PatternDef& p = m.patterns[1];
             p.packing = xmw::CellPacking::raw;
             const std::size_t cells = std::size_t{p.rows} * 4;
             p.cells.resize(cells);
             p.cells[cells - 1] = {255, kKeyOff, 255, 0x10, kSetVolume};
             Bytes bytes = Write(m);
             const std::size_t end = Layout(m)[4].end;  // pattern 1's data
             bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), 0x40);
             const std::size_t packedSize = Layout(m)[3].start + 7;
             bytes[packedSize] = static_cast<uint8_t>(bytes[packedSize] + 1);
             return bytes;
         },
         true,
         {},
         [](const Rendering&) {
             const NoteCell& cell = TheSong().patterns[1].cells[std::size_t{TheSong().patterns[1].rowCount} * 4 - 1];
             EXPECT_EQ(cell.note, kKeyOff);
             EXPECT_EQ(cell.instrument, 0);  // 255 is above the count
             EXPECT_EQ(cell.effectParam, 0x40);
         }});
    cases.push_back({"EveryCellAll255",
                     [] {
                         // Every cell is read one byte too long, so the last
                         // cells of each pattern run past its packed bytes
                         // and stay empty; the next pattern is read where
                         // the file has it.
                         xmw::ModuleDef m = RichModule();
                         for (xmw::PatternDef& p : m.patterns)
                             for (int row = 0; row < p.rows; ++row)
                                 for (int c = 0; c < 4; ++c) p.at(row, c, 4) = {255, 255, 255, 255, 255};
                         return Write(m);
                     },
                     true});
    cases.push_back({"EveryEffectWithEveryParameterByte",
                     [] {
                         // Effects 0..0x23 and beyond, volume-column bytes
                         // 0..255, each with parameters 0x00, 0x0F, 0xF0, 0xFF.
                         xmw::ModuleDef m = RichModule();
                         xmw::PatternDef p = Rows(256);
                         const uint8_t params[] = {0x00, 0x0F, 0xF0, 0xFF, 0x11, 0x88};
                         for (int row = 0; row < 256; ++row)
                             for (int c = 0; c < 4; ++c)
                                 p.at(row, c, 4) = {static_cast<uint8_t>(row % 7 == 0 ? 1 + row % 96 : 0),
                                                    static_cast<uint8_t>(row % 11 == 0 ? 1 + row % 3 : 0),
                                                    static_cast<uint8_t>(row + c * 64),
                                                    static_cast<uint8_t>((row + c) % 40), params[(row / 40 + c) % 6]};
                         m.patterns = {p, p, p, p};
                         m.orders = {0, 1, 2, 3, 0};
                         m.speed = 3;
                         m.bpm = 255;
                         return Write(m);
                     },
                     true, Plan{300, nullptr}});
    cases.push_back({"NoteDelaysRetrigsAndCutsAtTheirEnds",
                     [] {
                         // Delays and cuts at or beyond the row's length,
                         // retrigs every tick, fadeout at its largest.
                         xmw::ModuleDef m = RichModule();
                         const uint8_t extended[] = {0xD0, 0xDF, 0xD2, 0x91, 0x9F, 0xC0, 0xCF, 0xE1};
                         for (xmw::PatternDef& p : m.patterns)
                             for (int row = 0; row < p.rows; ++row)
                                 p.at(row, row % 4, 4) = {static_cast<uint8_t>(row % 3 == 0 ? kNoteC4 + row : 0),
                                                          static_cast<uint8_t>(row % 5 == 0 ? 1 : 0), 0, kExtended,
                                                          extended[row % 8]};
                         m.instruments[0].fadeout = 0xFFFF;
                         return Write(m);
                     },
                     true});
    return cases;
}

// --- Envelopes

xmw::ModuleDef WithEnvelopes(xmw::EnvelopeDef volume, xmw::EnvelopeDef panning) {
    xmw::PatternDef p = Rows(32);
    for (int c = 0; c < 2; ++c) {
        p.at(0, c, 2) = {kNoteC4, 1, 0, 0, 0};
        p.at(5, c, 2) = {0, 0, 0, kEnvelopePosition, static_cast<uint8_t>(c == 0 ? 0xFF : 0x07)};
        p.at(9, c, 2) = {kKeyOff, 0, 0, 0, 0};
        p.at(14, c, 2) = {0, 0, 0, kEnvelopePosition, 0x00};
        p.at(20, c, 2) = {kNoteC4, 1, 0, kExtended, 0xD3};
        p.at(26, c, 2) = {0, 0, 0, kKeyOffEffect, 0};
    }
    xmw::ModuleDef m = Module(2, {p}, 4, 255);
    m.instruments[0].volumeEnvelope = std::move(volume);
    m.instruments[0].panningEnvelope = std::move(panning);
    m.instruments[0].fadeout = 0xFFFF;
    return m;
}

xmw::EnvelopeDef Envelope(std::vector<std::pair<uint16_t, uint16_t>> points, std::optional<uint8_t> count,
                          uint8_t sustain, uint8_t loopStart, uint8_t loopEnd, uint8_t flags) {
    return {std::move(points), count, sustain, loopStart, loopEnd, flags};
}

std::vector<HostileCase> EnvelopeCases() {
    const std::vector<std::pair<uint16_t, uint16_t>> falling = {{0, 64}, {4, 32}, {8, 48},  {12, 0}, {16, 64}, {20, 16},
                                                                {24, 0}, {28, 8}, {32, 64}, {36, 0}, {40, 32}, {44, 0}};
    const std::vector<std::pair<uint16_t, uint16_t>> backwards = {{10, 64}, {5, 0}, {0, 64}, {65535, 65535}};
    const std::vector<std::pair<uint16_t, uint16_t>> extreme = {{0, 65535}, {1, 0}, {1, 65535}, {65535, 0}};
    struct Shape {
        std::string name;
        xmw::EnvelopeDef envelope;
    };
    const Shape shapes[] = {
        {"PointCount255", Envelope(falling, 255, 200, 5, 200, 7)},
        {"PointCount13SustainAndLoopOnPoint12", Envelope(falling, 13, 12, 12, 12, 7)},
        {"LoopStartAfterLoopEnd", Envelope(falling, 12, 11, 11, 2, 7)},
        {"LoopOfOnePointWithSustain", Envelope(falling, 12, 3, 3, 3, 7)},
        {"TimesGoingBackwards", Envelope(backwards, 4, 9, 1, 0, 7)},
        {"LevelsAndTimesAtTheirEnds", Envelope(extreme, 4, 1, 0, 3, 7)},
        {"OnePointOnlyButFlagsOn", Envelope(falling, 1, 0, 0, 0, 7)},
        {"FlagsWithoutTheOnBit", Envelope(falling, 12, 200, 200, 1, 6)},
    };
    std::vector<HostileCase> cases;
    for (const Shape& shape : shapes) {
        cases.push_back({"Envelope" + shape.name,
                         [envelope = shape.envelope] { return Write(WithEnvelopes(envelope, envelope)); }, true});
    }
    return cases;
}

// --- Song position

std::vector<HostileCase> PositionCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"PatternBreakBeyondTheNextPattern",
                     [] {
                         // D99 (row 99) into an 8-row pattern, DFF (row 165)
                         // into a 256-row one, D0F into a 1-row one.
                         xmw::PatternDef first = Rows(64), eight = Rows(8), big = Rows(256), one = Rows(1);
                         first.at(2, 0, 1) = {kNoteC4, 1, 0, kPatternBreak, 0x99};
                         eight.at(1, 0, 1) = {0, 0, 0, kPatternBreak, 0xFF};
                         big.at(166, 0, 1) = {0, 0, 0, kPatternBreak, 0x0F};
                         big.at(0, 0, 1) = {0, 0, 0, kPatternBreak, 0xFF};
                         return Write(Module(1, {first, eight, big, one}, 2, 255));
                     },
                     true,
                     {},
                     [](const Rendering& r) {
                         // The break into the 8-row pattern starts it.
                         EXPECT_NE(std::find(r.positions.begin(), r.positions.end(), 1u << 16), r.positions.end());
                     }});
    cases.push_back({"PatternLoopToARowOfALongerPattern",
                     [] {
                         // The loop start is set on row 200 of a 256-row
                         // pattern; a later 16-row pattern loops back to it.
                         xmw::PatternDef big = Rows(256), small = Rows(16);
                         big.at(200, 0, 2) = {kNoteC4, 1, 0, kExtended, 0x60};
                         big.at(201, 1, 2) = {0, 0, 0, kExtended, 0x60};
                         small.at(10, 0, 2) = {0, 0, 0, kExtended, 0x6F};
                         small.at(12, 1, 2) = {0, 0, 0, kExtended, 0x62};
                         small.at(15, 0, 2) = {0, 0, 0, kPatternBreak, 0x99};
                         return Write(Module(2, {big, small}, 1, 255));
                     },
                     true});
    cases.push_back(
        {"PatternLoopsInEveryChannelAndRow",
         [] {
             xmw::PatternDef p = Rows(16);
             for (int row = 0; row < 16; ++row)
                 for (int c = 0; c < 4; ++c)
                     p.at(row, c, 4) = {0, 0, 0, kExtended, static_cast<uint8_t>(0x60 + (row * 5 + c * 3) % 16)};
             p.at(0, 0, 4) = {kNoteC4, 1, 0, kExtended, 0x60};
             return Write(Module(4, {p, Rows(4)}, 1, 255));
         },
         true});
    cases.push_back({"JumpsBeyondTheOrderList",
                     [] {
                         xmw::PatternDef p = Rows(8);
                         p.at(1, 0, 2) = {kNoteC4, 1, 0, kPositionJump, 0xFF};
                         p.at(1, 1, 2) = {0, 0, 0, kPatternBreak, 0x77};
                         p.at(3, 1, 2) = {0, 0, 0, kPositionJump, 0x02};
                         p.at(3, 0, 2) = {0, 0, 0, kPatternBreak, 0x05};
                         xmw::ModuleDef m = Module(2, {p, Rows(2)}, 2, 255);
                         m.orders = {0, 1, 7, 0};  // 7: an empty 64-row pattern
                         m.restartPosition = 200;
                         return Write(m);
                     },
                     true});
    return cases;
}

// --- Tempo

std::vector<HostileCase> TempoCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"HeaderBpm0",
                     [] {
                         // 120000 frames a tick.
                         xmw::ModuleDef m = RichModule();
                         m.bpm = 0;
                         return Write(m);
                     },
                     true});
    cases.push_back({"HeaderBpm65535",
                     [] {
                         // One frame a tick.
                         xmw::ModuleDef m = RichModule();
                         m.bpm = 65535;
                         return Write(m);
                     },
                     true});
    cases.push_back({"HeaderSpeed0WithPatternDelays",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.speed = 0;
                         m.bpm = 65535;
                         for (xmw::PatternDef& p : m.patterns)
                             for (int row = 1; row < p.rows; row += 3) p.at(row, 2, 4) = {0, 0, 0, kExtended, 0xEF};
                         return Write(m);
                     },
                     true});
    cases.push_back({"HeaderSpeed65535WithPatternDelay",
                     [] {
                         xmw::ModuleDef m = RichModule();
                         m.speed = 65535;
                         m.bpm = 65535;
                         m.patterns[0].at(0, 1, 4) = {0, 0, 0, kExtended, 0xEF};
                         return Write(m);
                     },
                     true});
    cases.push_back({"SpeedAndTempoEffectsAtTheirEnds",
                     [] {
                         // F00 (speed 0) with EEF, F1F, F20, FFF in turn.
                         xmw::ModuleDef m = RichModule();
                         const uint8_t params[] = {0x00, 0xFF, 0x1F, 0x20, 0x01, 0x00};
                         for (xmw::PatternDef& p : m.patterns)
                             for (int row = 0; row < p.rows; ++row) {
                                 p.at(row, 0, 4) = {0, 0, 0, kSpeedTempo, params[row % 6]};
                                 p.at(row, 3, 4) = {0, 0, 0, kExtended, static_cast<uint8_t>(0xE0 + row % 16)};
                             }
                         return Write(m);
                     },
                     true});
    return cases;
}

// --- Effects

// Sample offsets past the end of the sample, and one that stays in the voice
// until a note of a shorter sample starts from it.
std::vector<HostileCase> SampleOffsetCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"SampleOffsetsBeyondTheSample",
                     [] {
                         xmw::PatternDef p = Rows(16);
                         p.at(0, 0, 2) = {kNoteC4, 1, 0, kSampleOffset, 0xFF};
                         p.at(2, 0, 2) = {kNoteC4, 2, 0, kSampleOffset, 0x80};
                         p.at(4, 0, 2) = {0, 0, 0, kSampleOffset, 0xFF};
                         p.at(6, 0, 2) = {kNoteC4, 1, 0, 0, 0};
                         p.at(8, 0, 2) = {0, 0, 0, kMultiRetrig, 0x01};
                         p.at(1, 1, 2) = {kNoteC4, 2, 0, kSampleOffset, 0x7F};
                         p.at(3, 1, 2) = {kNoteC4, 1, 0, kExtended, 0x92};
                         p.at(5, 1, 2) = {kNoteC4, 2, 0, kExtended, 0xD1};
                         xmw::ModuleDef m = Module(2, {p}, 3, 255);
                         xmw::InstrumentDef longOne;
                         xmw::SampleDef s = LongSample(0x8100, 0x12);
                         s.loopStartBytes = 0x100;
                         s.loopLengthBytes = 0x8000;
                         longOne.samples.push_back(s);
                         m.instruments.push_back(longOne);
                         return Write(m);
                     },
                     true});
    return cases;
}

std::vector<HostileCase> VolumeCases() {
    std::vector<HostileCase> cases;
    // Volume up by 31 a tick (volume column, effect, fine slide on the row).
    cases.push_back({"VolumeSlidesUpForHours",
                     [] {
                         return Write(Repeating({0, 0, 0x7F, kVolumeSlide, 0xF0}));
                     },
                     true, Plan{150, SetInChannels(&Channel::volume, kMax32 - 100)}});
    cases.push_back({"VolumeSlidesDownForHours",
                     [] {
                         return Write(Repeating({0, 0, 0x6F, kVolumeSlide, 0x0F}));
                     },
                     true, Plan{150, SetInChannels(&Channel::volume, kMin32 + 100)}});
    cases.push_back({"FineVolumeSlidesForHours",
                     [] {
                         xmw::ModuleDef m = Repeating({0, 0, 0x9F, kExtended, 0xAF}, 0, 65535);
                         m.patterns[1].at(255, 0, 1) = {0, 0, 0x8F, kExtended, 0xBF};
                         return Write(m);
                     },
                     true, Plan{150, SetInChannels(&Channel::volume, kMax32 - 20)}});
    cases.push_back({"TremoloEndsOnAVolumeAtItsEnd",
                     [] {
                         // A square tremolo standing at +59 stays in the
                         // volume each time it ends.
                         xmw::ModuleDef m = Repeating({0, 0, 0, kTremolo, 0x0F});
                         m.patterns[0].at(0, 0, 1) = {kNoteC4, 1, 0, kExtended, 0x72};
                         for (int row = 1; row < 256; row += 2) m.patterns[1].at(row, 0, 1) = {};
                         return Write(m);
                     },
                     true, Plan{150, SetInChannels(&Channel::volume, kMax32 - 10)}});
    // Every volume code of the multi retrig, on every tick; the volume stays
    // within 0..64, so doubling ends at 64.
    for (uint8_t code = 1; code < 16; ++code) {
        cases.push_back({"MultiRetrigVolumeCode" + std::to_string(code),
                         [code] {
                             return Write(Repeating({0, 0, 0, kMultiRetrig, static_cast<uint8_t>(code << 4 | 1)}));
                         },
                         true,
                         {},
                         [code](const Rendering&) {
                             if (code == 15) {
                                 EXPECT_EQ(Play().channels[0].volume, 64);
                             }
                         }});
    }
    cases.push_back({"MultiRetrigDoublesANegativeVolume",
                     [] {
                         // A01 takes the volume below 0, then R-F1 doubles it
                         // every tick.
                         xmw::ModuleDef m = Repeating({0, 0, 0, kMultiRetrig, 0xF1});
                         m.patterns[0].at(0, 0, 1) = {kNoteC4, 1, 0x10, kVolumeSlide, 0x01};
                         return Write(m);
                     },
                     true});
    cases.push_back({"TremorOnTheLowestVolume",
                     [] {
                         return Write(Repeating({0, 0, 0, kTremor, 0x11}));
                     },
                     true, Plan{150, SetInChannels(&Channel::volume, kMin32)}});
    return cases;
}

std::vector<HostileCase> GlobalVolumeCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"GlobalVolumeSlidesForHours",
                     [] {
                         xmw::ModuleDef m = Repeating({0, 0, 0, kGlobalSlide, 0xF0});
                         return Write(m);
                     },
                     true, Plan{150, [] { Play().globalVolume = kMax32 - 100; }}});
    cases.push_back({"GlobalVolumeSlidesDownForHours",
                     [] {
                         xmw::ModuleDef m = Repeating({0, 0, 0, kGlobalSlide, 0x0F});
                         return Write(m);
                     },
                     true, Plan{150, [] { Play().globalVolume = kMin32 + 100; }}});
    cases.push_back({"GlobalVolumeAtTheEndsWithVolumeAtTheEnds",
                     [] {
                         xmw::ModuleDef m = Repeating({0, 0, 0, kGlobalVolume, 0xFF});
                         m.patterns[1].at(1, 0, 1) = {0, 0, 0, kSetVolume, 0xFF};
                         return Write(m);
                     },
                     true,
                     Plan{150, Both(SetInChannels(&Channel::volume, kMin32), [] { Play().globalVolume = kMin32; })}});
    return cases;
}

std::vector<HostileCase> PanningCases() {
    std::vector<HostileCase> cases;
    // Panning: the volume column slides it without limits; effect P clamps
    // what it computes.
    cases.push_back({"PanningColumnSlidesRightForHours",
                     [] {
                         return Write(Repeating({0, 0, 0xEF, 0, 0}));
                     },
                     true, Plan{150, SetInChannels(&Channel::panning, kMax32 - 100)}});
    cases.push_back({"PanningColumnSlidesLeftForHours",
                     [] {
                         return Write(Repeating({0, 0, 0xDF, 0, 0}));
                     },
                     true, Plan{150, SetInChannels(&Channel::panning, kMin32 + 100)}});
    cases.push_back({"PanningSlideEffectFromTheEndsOfThePanning",
                     [] {
                         xmw::ModuleDef m = Repeating({0, 0, 0, kPanSlide, 0xF0});
                         for (int row = 1; row < 256; row += 2)
                             m.patterns[1].at(row, 0, 1) = {0, 0, 0, kPanSlide, 0x0F};
                         return Write(m);
                     },
                     true, Plan{150, SetInChannels(&Channel::panning, kMax32)},
                     [](const Rendering&) {
                         EXPECT_GE(Play().channels[0].panning, 0);
                         EXPECT_LE(Play().channels[0].panning, 255);
                     }});
    return cases;
}

std::vector<HostileCase> PeriodCases() {
    std::vector<HostileCase> cases;
    // Portamento down gains at most 1020 a tick: even at one frame a tick
    // and 65535 ticks a row it takes some 2000 blocks to reach the end.
    // Past the end the period wraps below 1, and portamento keeps it at 1.
    cases.push_back({"PortamentoDownForHours",
                     [] {
                         return Write(Repeating({0, 0, 0, kPortaDown, 0xFF}, 65535, 65535));
                     },
                     true, Plan{150, SetInChannels(&Channel::period, kMax32 - 5000)},
                     [](const Rendering&) { EXPECT_GE(Play().channels[0].period, 1); }});
    cases.push_back({"PortamentoUpFromTheLowestPeriod",
                     [] {
                         return Write(Repeating({0, 0, 0, kPortaUp, 0xFF}));
                     },
                     true, Plan{150, SetInChannels(&Channel::period, kMin32 + 10)}});
    for (bool amiga : {false, true}) {
        const std::string mode = amiga ? "Amiga" : "Linear";
        cases.push_back({"FinePortamentoDownForHours" + mode,
                         [amiga] {
                             xmw::ModuleDef m = Repeating({0, 0, 0, kExtended, 0x2F}, 0, 65535);
                             m.flags = amiga ? 0 : 1;
                             return Write(m);
                         },
                         true, Plan{150, SetInChannels(&Channel::period, kMax32 - 100)}});
        cases.push_back({"FinePortamentoUpForHours" + mode,
                         [amiga] {
                             xmw::ModuleDef m = Repeating({0, 0, 0, kExtended, 0x1F}, 0, 65535);
                             m.flags = amiga ? 0 : 1;
                             return Write(m);
                         },
                         true, Plan{150, SetInChannels(&Channel::period, kMin32 + 100)}});
        cases.push_back({"ExtraFinePortamentoDownForHours" + mode,
                         [amiga] {
                             xmw::ModuleDef m = Repeating({0, 0, 0, kExtraFine, 0x2F}, 0, 65535);
                             m.flags = amiga ? 0 : 1;
                             return Write(m);
                         },
                         true, Plan{150, SetInChannels(&Channel::period, kMax32 - 100)}});
        cases.push_back({"ExtraFinePortamentoUpForHours" + mode,
                         [amiga] {
                             xmw::ModuleDef m = Repeating({0, 0, 0, kExtraFine, 0x1F}, 0, 65535);
                             m.flags = amiga ? 0 : 1;
                             return Write(m);
                         },
                         true, Plan{150, SetInChannels(&Channel::period, kMin32 + 100)}});
    }
    return cases;
}

std::vector<HostileCase> PitchCases() {
    std::vector<HostileCase> cases;
    for (bool amiga : {false, true}) {
        const std::string mode = amiga ? "Amiga" : "Linear";
        cases.push_back({"TonePortamentoFromTheEndsOfThePeriodRange" + mode,
                         [amiga] {
                             xmw::ModuleDef m = Repeating({0, 0, 0xFF, kTonePorta, 0xFF});
                             m.patterns[1].at(3, 0, 1) = {96, 0, 0, kTonePortaSlide, 0xF0};
                             m.patterns[1].at(100, 0, 1) = {1, 0, 0, kTonePorta, 0x00};
                             m.instruments[0].samples[0].relativeNote = 127;
                             m.flags = amiga ? 0 : 1;
                             return Write(m);
                         },
                         true, Plan{150, Both(SetInChannels(&Channel::period, kMax32 - 3), InChannels([](Channel& c) {
                                                  c.portamento.target = kMin32 + 3;
                                              }))}});
        cases.push_back({"ArpeggioAtTheEndsOfTheNoteRange" + mode,
                         [amiga] {
                             // Notes from C-0 with relative note -128 to B-7
                             // with relative note 127, finetunes at both ends.
                             xmw::PatternDef p = Rows(16);
                             for (int row = 0; row < 16; ++row)
                                 for (int c = 0; c < 4; ++c)
                                     p.at(row, c, 4) = {static_cast<uint8_t>(row % 2 == 0 ? (c < 2 ? 1 : 96) : 0),
                                                        static_cast<uint8_t>(c % 2 + 1), 0, kArpeggio, 0xFF};
                             xmw::ModuleDef m = Module(4, {p}, 12, 255);
                             m.flags = amiga ? 0 : 1;
                             m.instruments.push_back(fixtures::SquareInstrument());
                             m.instruments[0].samples[0].relativeNote = -128;
                             m.instruments[0].samples[0].finetune = -128;
                             m.instruments[1].samples[0].relativeNote = 127;
                             m.instruments[1].samples[0].finetune = 127;
                             return Write(m);
                         },
                         true});
        cases.push_back({"VibratosAtFullDepth" + mode,
                         [amiga] {
                             // Vibrato and auto-vibrato of every waveform at
                             // full depth, speed and rate.
                             xmw::ModuleDef m = Repeating({0, 0, 0xBF, kVibrato, 0xFF});
                             for (int row = 0; row < 256; row += 8)
                                 m.patterns[1].at(row, 0, 1) = {static_cast<uint8_t>(1 + row % 96), 1, 0xAF, kExtended,
                                                                static_cast<uint8_t>(0x40 + row / 8 % 8)};
                             m.instruments[0].vibratoType = 2;
                             m.instruments[0].vibratoDepth = 255;
                             m.instruments[0].vibratoRate = 255;
                             m.instruments[0].vibratoSweep = 1;
                             m.flags = amiga ? 0 : 1;
                             return Write(m);
                         },
                         true});
    }
    return cases;
}

std::vector<HostileCase> EnvelopeTickCases() {
    std::vector<HostileCase> cases;
    // With point times that go backwards the next point is never reached and
    // the envelope's tick counter runs on for as long as the note plays.
    cases.push_back({"EnvelopeTickCountersRunForHours",
                     [] {
                         xmw::ModuleDef m = Repeating({0, 0, 0, 0, 0}, 31, 65535);
                         xmw::EnvelopeDef e = Envelope({{10, 64}, {5, 0}, {0, 64}}, 3, 0, 0, 1, 1);
                         m.instruments[0].volumeEnvelope = e;
                         m.instruments[0].panningEnvelope = e;
                         return Write(m);
                     },
                     true,
                     Plan{150, Both(SetInChannels(&EnvelopeCursor::tick, true, kMax32 - 200),
                                    SetInChannels(&EnvelopeCursor::tick, false, kMax32 - 200))}});
    return cases;
}

std::vector<HostileCase> AllCases() {
    std::vector<HostileCase> all;
    using Group = std::vector<HostileCase> (*)();
    const Group groups[] = {
        HeaderCases,   PatternCases,      InstrumentCases, SampleCases,       CellCases,
        EnvelopeCases, PositionCases,     TempoCases,      SampleOffsetCases, PitchCases,
        VolumeCases,   GlobalVolumeCases, PanningCases,    PeriodCases,       EnvelopeTickCases,
    };
    for (Group group : groups) {
        std::vector<HostileCase> cases = group();
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

class HostileModule : public ::testing::TestWithParam<HostileCase> {
protected:
    void TearDown() override { ModStop(); }
};

TEST_P(HostileModule, LoadsOrFailsAsTheRulesSayAndRendersCleanly) {
    const HostileCase& c = GetParam();
    const Bytes bytes = c.module();
    Rendering first;
    const bool loaded = LoadAndRender(bytes, c.plan, first);
    ASSERT_EQ(loaded, c.loads);
    if (!loaded) {
        EXPECT_STREQ(ModGetTitle(), "");
        int16_t frames[kBlockValues];
        EXPECT_EQ(ModRenderBlock(frames), 0u);
        return;
    }
    ASSERT_FALSE(HasFatalFailure());
    if (c.check) c.check(first);
    ModStop();
    if (!c.twice) return;
    Rendering other, again;
    ASSERT_TRUE(LoadAndRender(OtherModule(), Plan{8, nullptr}, other));
    ASSERT_TRUE(LoadAndRender(bytes, c.plan, again));
    EXPECT_TRUE(first.sound == again.sound) << "the same module renders the same sound";
    EXPECT_EQ(first.positions, again.positions);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileModule, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// --- Truncation ------------------------------------------------------------------

class TruncatedModule : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { ModStop(); }
};

// Cut at the start, one byte in, the middle and the last byte of every
// structure of the kind. Whatever is missing reads as zero. A cut header
// fails the load, and a cut in the last sample's data only loses frames.
// Cuts elsewhere load, or fail on what a zero instrument header size makes
// the loader read: it seeks back by 33 bytes, into the module when the reads
// have not gone that far beyond its end, and checks what it finds there as a
// header. Either way a failed load leaves the player idle, and a module that
// loads renders cleanly.
TEST_P(TruncatedModule, FailsOnlyByTheHeaderChecksAndRendersCleanly) {
    const xmw::ModuleDef m = RichModule();
    const Bytes whole = xmw::WriteXm(m);
    const std::vector<Piece> pieces = Layout(m);
    const Piece& lastSampleData = pieces.back();
    std::vector<std::size_t> cuts;
    for (const Piece& piece : pieces) {
        if (piece.kind != GetParam()) continue;
        for (std::size_t cut : {piece.start, piece.start + 1, (piece.start + piece.end) / 2, piece.end - 1})
            if (cut < piece.end) cuts.push_back(cut);
    }
    ASSERT_FALSE(cuts.empty());
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Rendering r;
        const bool loaded = LoadAndRender(Cut(whole, cut), Plan{24, nullptr}, r);
        ASSERT_FALSE(HasFatalFailure());
        ModStop();
        if (cut < 60 + m.headerSize) {
            EXPECT_FALSE(loaded);
        }
        if (cut >= lastSampleData.start) {
            EXPECT_TRUE(loaded);
        }
        if (!loaded) {
            int16_t frames[kBlockValues];
            EXPECT_EQ(ModRenderBlock(frames), 0u);
            EXPECT_STREQ(ModGetTitle(), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Structures, TruncatedModule,
                         ::testing::Values("header", "pattern header", "pattern data", "instrument header",
                                           "sample header", "sample data"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// --- Memory budget -----------------------------------------------------------------

// Resident memory of this process in KiB: now, and at its highest since the
// high-water mark was last reset.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

bool ResetResidentHighWaterMark() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Eight instruments of 16 samples of 2^22 - 1 frames, each with its data
// really there (zero pages of an anonymous mapping): they would take 1 GiB
// decoded. The load fails at the 32nd sample, before its data is read, and
// the memory it took stays within the budget.
TEST(HostileModuleBudget, SamplesBeyondTheMemoryBudgetFailTheLoad) {
    constexpr uint32_t kFrames = (1u << 22) - 1;
    constexpr int kInstruments = 8;
    xmw::ModuleDef m = fixtures::Module(2, {Rows(8)});
    m.patterns[0].at(0, 0, 2) = {kNoteC4, 1, 0, 0, 0};
    xmw::SampleDef huge;
    huge.lengthBytes = kFrames;
    m.instruments[0].samples.assign(16, huge);  // headers only: the data goes into the mapping
    m.instruments.resize(kInstruments, m.instruments[0]);
    const Bytes headers = xmw::WriteXm(m);
    const std::size_t instrumentHeaders = 263 + 16 * 40;
    const std::size_t songHead = headers.size() - kInstruments * instrumentHeaders;
    const std::size_t instrumentBytes = instrumentHeaders + 16u * kFrames;
    const std::size_t size = songHead + kInstruments * instrumentBytes;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(mapping);
    std::memcpy(bytes, headers.data(), songHead);
    for (int i = 0; i < kInstruments; ++i)
        std::memcpy(bytes + songHead + i * instrumentBytes, headers.data() + songHead + i * instrumentHeaders,
                    instrumentHeaders);

    const bool measured = ResetResidentHighWaterMark();
    const long residentBefore = StatusKiB("VmRSS:");
    EXPECT_EQ(ModRenderStart(bytes, static_cast<uint32_t>(size), mfMemory), 0);
    const long peak = StatusKiB("VmHWM:");
    munmap(mapping, size);
    EXPECT_EQ(TheSong().heap, nullptr);
    EXPECT_STREQ(ModGetTitle(), "");
    int16_t frames[kBlockValues];
    EXPECT_EQ(ModRenderBlock(frames), 0u);
    if (!measured || residentBefore < 0 || peak < 0) GTEST_SKIP() << "no resident-memory high-water mark to read";
    const long growthMiB = (peak - residentBefore) / 1024;
    std::printf("resident memory grew by %ld MiB during the failed load\n", growthMiB);
    EXPECT_LE(static_cast<std::size_t>(growthMiB), (kSongMemoryBudget >> 20) + 64);
}

}  // namespace
