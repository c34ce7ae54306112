// Fonts on Win32: installed with the system's AddFontMemResourceEx for this
// process only, and rasterised by GDI into the coverage the canvas blends.
#include <algorithm>
#include <memory>

#include "../fonts.h"
#include "truetype_names.h"
#include "windows_api.h"

namespace platform {

struct FontResource {
    ::HANDLE system;                    // what the system handed out
    std::vector<std::string> families;  // GDI finds the faces by these names
};

namespace {

constexpr uint32_t kGray8Levels = 64;  // GGO_GRAY8_BITMAP gives coverage 0..64

struct FontState {
    HDC measuring = nullptr;  // a memory DC to select fonts into
    std::vector<std::unique_ptr<FontResource>> installed;
    std::vector<std::unique_ptr<GlyphCache>> caches;
    std::vector<HFONT> fonts;  // the caches' fonts, released with them
    uint32_t generation = 1;
};

FontState& State() {
    static FontState state;
    return state;
}

HDC MeasuringDc() {
    FontState& state = State();
    if (state.measuring == nullptr) state.measuring = CreateCompatibleDC(nullptr);
    return state.measuring;
}

// The installed family the request names, or the request itself: GDI then
// picks a monospaced face (the pitch asked for) when no such family exists.
std::string FamilyToAsk(std::string_view family) {
    const std::string key = NormaliseFamily(family);
    for (const auto& resource : State().installed)
        for (const std::string& name : resource->families)
            if (NormaliseFamily(name) == key) return name;
    return std::string(family);
}

void DropCaches() {
    FontState& state = State();
    state.caches.clear();
    for (HFONT font : state.fonts) DeleteObject(font);
    state.fonts.clear();
}

// The distance from the top of a character cell to the baseline.
int32_t CellAscent(HFONT font) {
    HDC dc = MeasuringDc();
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    const bool measured = GetTextMetricsA(dc, &metrics) != FALSE;
    SelectObject(dc, previous);
    return measured ? metrics.tmAscent : 0;
}

}  // namespace

HANDLE AddFontMemResourceEx(const void* data, uint32_t size, void* /*reserved*/, uint32_t* fontsAdded) {
    if (fontsAdded != nullptr) *fontsAdded = 0;
    if (data == nullptr || size == 0) return nullptr;
    DWORD added = 0;
    ::HANDLE system = ::AddFontMemResourceEx(const_cast<void*>(data), size, nullptr, &added);
    if (system == nullptr) return nullptr;
    if (fontsAdded != nullptr) *fontsAdded = added;
    auto resource = std::make_unique<FontResource>(
        FontResource{system, TrueTypeFamilyNames(static_cast<const uint8_t*>(data), size)});
    State().installed.push_back(std::move(resource));
    DropCaches();
    ++State().generation;
    return State().installed.back().get();
}

bool RemoveFontMemResourceEx(HANDLE handle) {
    auto& installed = State().installed;
    auto it = std::find_if(installed.begin(), installed.end(),
                           [&](const std::unique_ptr<FontResource>& r) { return r.get() == handle; });
    if (it == installed.end()) return false;
    DropCaches();
    ::RemoveFontMemResourceEx((*it)->system);
    installed.erase(it);
    ++State().generation;
    return true;
}

uint32_t FontGeneration() { return State().generation; }

GlyphCache* FindFace(std::string_view family, int32_t pixelHeight) {
    if (pixelHeight <= 0) return nullptr;
    const std::string name = FamilyToAsk(family);
    FontState& state = State();
    for (const auto& cache : state.caches) {
        LOGFONTA described{};
        GetObjectA(static_cast<HFONT>(const_cast<void*>(cache->Face())), sizeof described, &described);
        if (cache->PixelHeight() == pixelHeight && NormaliseFamily(described.lfFaceName) == NormaliseFamily(name))
            return cache.get();
    }
    // A negative height asks for the em, not the cell, in pixels.
    HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, name.c_str());
    if (font == nullptr) return nullptr;
    state.fonts.push_back(font);
    state.caches.push_back(std::make_unique<GlyphCache>(font, pixelHeight));
    return state.caches.back().get();
}

GlyphCache::GlyphCache(void* face, int32_t pixelHeight) : face_(face), pixelHeight_(pixelHeight) {
    ascent_ = CellAscent(static_cast<HFONT>(face));
}

const RasterGlyph& GlyphCache::Glyph(uint8_t code) {
    if (!ready_[code]) Rasterise(code);
    return glyphs_[code];
}

// Character codes are taken in the system's ANSI code page. A glyph GDI
// cannot render is kept as an empty one that does not advance.
void GlyphCache::Rasterise(uint8_t code) {
    ready_[code] = true;
    HDC dc = MeasuringDc();
    HGDIOBJ previous = SelectObject(dc, static_cast<HFONT>(face_));
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    const DWORD bytes = GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
    std::vector<uint8_t> gray(bytes == GDI_ERROR ? 0 : bytes);
    if (bytes != GDI_ERROR && bytes > 0)
        GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &metrics, bytes, gray.data(), &identity);
    SelectObject(dc, previous);
    if (bytes == GDI_ERROR) return;
    RasterGlyph& glyph = glyphs_[code];
    glyph.advance = metrics.gmCellIncX;
    if (bytes == 0) return;  // a blank such as the space: nothing to draw
    glyph.left = metrics.gmptGlyphOrigin.x;
    glyph.top = metrics.gmptGlyphOrigin.y;
    glyph.width = static_cast<int32_t>(metrics.gmBlackBoxX);
    glyph.rows = static_cast<int32_t>(metrics.gmBlackBoxY);
    glyph.offset = static_cast<uint32_t>(coverage_.size());
    const uint32_t pitch = (static_cast<uint32_t>(glyph.width) + 3) & ~3u;  // rows are DWORD-aligned
    if (static_cast<uint64_t>(pitch) * static_cast<uint32_t>(glyph.rows) > gray.size()) {
        glyph.width = glyph.rows = 0;
        return;
    }
    for (int32_t row = 0; row < glyph.rows; ++row)
        for (int32_t column = 0; column < glyph.width; ++column) {
            const uint32_t level = std::min<uint32_t>(gray[row * pitch + column], kGray8Levels);
            coverage_.push_back(static_cast<uint8_t>((level * 255 + kGray8Levels / 2) / kGray8Levels));
        }
}

}  // namespace platform
