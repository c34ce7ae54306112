// A small writer of XM modules, for test fixtures and the asset generator.
//
// It writes what it is told, including sizes and counts that disagree with
// the data, so tests can build hostile modules as easily as good ones. Field
// values are those of the file: sample lengths and loop points in bytes. The
// format's numbers (effects, notes, flags) are named in song/xm_format.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "song/xm_format.h"

namespace xmw {

struct Cell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;  // xm::Effect
    uint8_t param = 0;
};

enum class CellPacking { compact, raw };

struct PatternDef {
    uint16_t rows = 64;
    std::vector<Cell> cells;  // rows x channels, row by row; missing cells are empty
    bool storeEmpty = false;  // packed size 0 and no data, whatever the cells
    CellPacking packing = CellPacking::compact;
    std::optional<uint16_t> packedSizeOverride;

    Cell& at(int row, int channel, int channels) {
        std::size_t index = static_cast<std::size_t>(row) * channels + channel;
        if (cells.size() <= index) cells.resize(index + 1);
        return cells[index];
    }
};

struct EnvelopeDef {
    std::vector<std::pair<uint16_t, uint16_t>> points;  // (time, level), at most 12 written
    std::optional<uint8_t> pointCount;                  // default: points.size()
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    uint8_t flags = 0;  // xm::EnvelopeFlag bits
};

// An envelope that is on, through `points`, held at point `sustain` when one
// is given.
inline EnvelopeDef Envelope(std::vector<std::pair<uint16_t, uint16_t>> points, int sustain = -1) {
    EnvelopeDef envelope;
    envelope.points = std::move(points);
    envelope.flags = xm::envelopeOn;
    if (sustain >= 0) {
        envelope.flags |= xm::envelopeSustain;
        envelope.sustain = static_cast<uint8_t>(sustain);
    }
    return envelope;
}

struct SampleDef {
    std::vector<uint8_t> data;            // the bytes stored in the file
    std::optional<uint32_t> lengthBytes;  // default: data.size()
    uint32_t loopStartBytes = 0;
    uint32_t loopLengthBytes = 0;
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t type = 0;  // xm::LoopType, | xm::kSixteenBitSample
    uint8_t panning = 128;
    int8_t relativeNote = 0;
    uint8_t reserved = 0;  // xm::kFourBitPackingMark: 4-bit delta-packed data
    std::string name;
};

struct InstrumentDef {
    std::string name;
    std::optional<uint32_t> headerSize;  // default 263 with samples, 29 without
    uint32_t sampleHeaderSize = 40;
    std::optional<uint16_t> sampleCount;  // default: samples.size()
    std::array<uint8_t, 96> sampleMap{};
    EnvelopeDef volumeEnvelope, panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
    std::vector<SampleDef> samples;
};

struct ModuleDef {
    std::string title;
    std::string tracker = "test writer";
    uint16_t version = 0x0104;
    uint32_t headerSize = 276;
    std::optional<uint16_t> songLength;  // default: orders.size()
    uint16_t restartPosition = 0;
    uint16_t channels = 4;
    std::optional<uint16_t> patternCount;     // default: patterns.size()
    std::optional<uint16_t> instrumentCount;  // default: instruments.size()
    uint16_t flags = xm::kLinearFrequencies;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    std::vector<uint8_t> orders{0};
    std::vector<PatternDef> patterns;
    std::vector<InstrumentDef> instruments;
};

namespace detail {

inline void Put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}
inline void PutText(std::vector<uint8_t>& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) Put8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
// Header sizes up to this are honoured by cutting or padding the header.
// Ends are computed in 64 bits: a header size near 2^32 must count as too
// large on 32-bit builds too, not wrap to a small one.
inline constexpr uint64_t kLargestPadding = 1u << 20;

// Keeps exactly `size` bytes from `start` on: cut or zero-padded. Callers
// keep `size` within kLargestPadding.
inline void FitTo(std::vector<uint8_t>& out, std::size_t start, uint64_t size) {
    out.resize(start + static_cast<std::size_t>(size), 0);
}

inline void PutCell(std::vector<uint8_t>& out, const Cell& c, CellPacking packing) {
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    uint8_t mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) mask |= static_cast<uint8_t>(1 << i);
    if (packing == CellPacking::raw || mask == 0x1F) {
        for (uint8_t f : fields) Put8(out, f);
        return;
    }
    Put8(out, xm::kPackedCellMark | mask);
    for (int i = 0; i < 5; ++i)
        if (mask & (1 << i)) Put8(out, fields[i]);
}

inline void PutPattern(std::vector<uint8_t>& out, const PatternDef& p, int channels) {
    std::vector<uint8_t> packed;
    if (!p.storeEmpty) {
        std::size_t cellCount = static_cast<std::size_t>(p.rows) * channels;
        for (std::size_t i = 0; i < cellCount; ++i)
            PutCell(packed, i < p.cells.size() ? p.cells[i] : Cell{}, p.packing);
    }
    Put32(out, 9);
    Put8(out, 0);
    Put16(out, p.rows);
    Put16(out, p.packedSizeOverride.value_or(static_cast<uint16_t>(packed.size())));
    out.insert(out.end(), packed.begin(), packed.end());
}

inline void PutEnvelopePoints(std::vector<uint8_t>& out, const EnvelopeDef& e) {
    for (std::size_t i = 0; i < 12; ++i) {
        auto point = i < e.points.size() ? e.points[i] : std::pair<uint16_t, uint16_t>{0, 0};
        Put16(out, point.first);
        Put16(out, point.second);
    }
}

inline void PutSampleHeader(std::vector<uint8_t>& out, const SampleDef& s, uint32_t size) {
    std::size_t start = out.size();
    Put32(out, s.lengthBytes.value_or(static_cast<uint32_t>(s.data.size())));
    Put32(out, s.loopStartBytes);
    Put32(out, s.loopLengthBytes);
    Put8(out, s.volume);
    Put8(out, static_cast<uint8_t>(s.finetune));
    Put8(out, s.type);
    Put8(out, s.panning);
    Put8(out, static_cast<uint8_t>(s.relativeNote));
    Put8(out, s.reserved);
    PutText(out, s.name, 22);
    if (size <= kLargestPadding) FitTo(out, start, size);
}

inline void PutInstrument(std::vector<uint8_t>& out, const InstrumentDef& ins) {
    std::size_t start = out.size();
    uint32_t headerSize = ins.headerSize.value_or(ins.samples.empty() ? 29 : 263);
    Put32(out, headerSize);
    PutText(out, ins.name, 22);
    Put8(out, 0);
    Put16(out, ins.sampleCount.value_or(static_cast<uint16_t>(ins.samples.size())));
    Put32(out, ins.sampleHeaderSize);
    for (uint8_t m : ins.sampleMap) Put8(out, m);
    PutEnvelopePoints(out, ins.volumeEnvelope);
    PutEnvelopePoints(out, ins.panningEnvelope);
    auto count = [](const EnvelopeDef& e) {
        return e.pointCount.value_or(static_cast<uint8_t>(std::min<std::size_t>(e.points.size(), 12)));
    };
    Put8(out, count(ins.volumeEnvelope));
    Put8(out, count(ins.panningEnvelope));
    for (const EnvelopeDef* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
        Put8(out, e->sustain);
        Put8(out, e->loopStart);
        Put8(out, e->loopEnd);
    }
    Put8(out, ins.volumeEnvelope.flags);
    Put8(out, ins.panningEnvelope.flags);
    Put8(out, ins.vibratoType);
    Put8(out, ins.vibratoSweep);
    Put8(out, ins.vibratoDepth);
    Put8(out, ins.vibratoRate);
    Put16(out, ins.fadeout);
    // A header size beyond any real file is written as is, without its
    // padding: the sample headers follow the fields.
    if (headerSize <= kLargestPadding) FitTo(out, start, headerSize);
    for (const SampleDef& s : ins.samples) PutSampleHeader(out, s, ins.sampleHeaderSize);
    for (const SampleDef& s : ins.samples) out.insert(out.end(), s.data.begin(), s.data.end());
}

}  // namespace detail

// Signed 8-bit PCM frames as the file stores them: deltas.
inline std::vector<uint8_t> Delta8(const std::vector<int8_t>& frames) {
    std::vector<uint8_t> out;
    int8_t previous = 0;
    for (int8_t f : frames) {
        out.push_back(static_cast<uint8_t>(f - previous));
        previous = f;
    }
    return out;
}

// Signed 16-bit PCM frames as the file stores them: little-endian deltas.
inline std::vector<uint8_t> Delta16(const std::vector<int16_t>& frames) {
    std::vector<uint8_t> out;
    int16_t previous = 0;
    for (int16_t f : frames) {
        auto delta = static_cast<uint16_t>(f - previous);
        out.push_back(static_cast<uint8_t>(delta));
        out.push_back(static_cast<uint8_t>(delta >> 8));
        previous = f;
    }
    return out;
}

inline std::vector<uint8_t> WriteXm(const ModuleDef& m) {
    using namespace detail;
    std::vector<uint8_t> out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, m.title, 20);
    Put8(out, 0x1A);
    PutText(out, m.tracker, 20);
    Put16(out, m.version);
    Put32(out, m.headerSize);
    Put16(out, m.songLength.value_or(static_cast<uint16_t>(m.orders.size())));
    Put16(out, m.restartPosition);
    Put16(out, m.channels);
    Put16(out, m.patternCount.value_or(static_cast<uint16_t>(m.patterns.size())));
    Put16(out, m.instrumentCount.value_or(static_cast<uint16_t>(m.instruments.size())));
    Put16(out, m.flags);
    Put16(out, m.speed);
    Put16(out, m.bpm);
    for (std::size_t i = 0; i < 256; ++i) Put8(out, i < m.orders.size() ? m.orders[i] : 0);
    // Patterns start at 60 + header size, which may cut into the order table.
    // A header size beyond any real file is written as is, the data following
    // at 336 where a reader that ignores the impossible seek goes on.
    const uint64_t patternStart = 60 + uint64_t{m.headerSize};
    if (patternStart <= kLargestPadding) FitTo(out, 0, patternStart);
    for (const PatternDef& p : m.patterns) PutPattern(out, p, m.channels);
    for (const InstrumentDef& ins : m.instruments) PutInstrument(out, ins);
    return out;
}

}  // namespace xmw
