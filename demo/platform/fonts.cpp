/*
 * Implements the in-memory font calls with FreeType. AddFontMemResourceEx copies the font bytes
 * and opens every face they hold; RemoveFontMemResourceEx drops those faces' glyph caches and
 * closes them. FindFace maps a family and pixel height to a shared GlyphCache, trying installed
 * faces by normalised family, then a system fallback face, then the first installed face. All
 * state lives in one function-local FontState, and each install or removal bumps its generation so
 * canvases look their faces up again. Glyphs are rasterised per code on first use, with coverage
 * appended to one buffer per cache.
 */
#include "fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

struct FontResource {
    // Memory faces read from these bytes, so the vector stays untouched while its faces are open.
    std::vector<uint8_t> data;  // FreeType reads the faces from here
    std::vector<FT_Face> faces;
};

namespace {

// The system face that stands in when a family is not installed: monospaced
// like the banner's own face, so the layout keeps its columns.
constexpr const char* kFallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct FontState {
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<FontResource>> installed;
    FT_Face fallback = nullptr;
    bool fallbackTried = false;
    std::vector<std::unique_ptr<GlyphCache>> caches;
    // Starts at 1, and only ever increases, on install and removal.
    uint32_t generation = 1;
};

FontState& State() {
    static FontState state;
    return state;
}

FT_Library Library() {
    FontState& state = State();
    // A failed init leaves the library null, so it is tried again on the next call.
    if (state.library == nullptr && FT_Init_FreeType(&state.library) != 0) state.library = nullptr;
    return state.library;
}

FT_Face FallbackFace() {
    FontState& state = State();
    if (!state.fallbackTried) {
        // The flag is set before the attempt, so a missing fallback file is tried only once.
        state.fallbackTried = true;
        if (Library() == nullptr || FT_New_Face(Library(), kFallbackFontFile, 0, &state.fallback) != 0)
            state.fallback = nullptr;
    }
    return state.fallback;
}

FT_Face InstalledFace(std::string_view family) {
    const std::string key = NormaliseFamily(family);
    for (const auto& resource : State().installed)
        for (FT_Face face : resource->faces)
            if (face->family_name != nullptr && NormaliseFamily(face->family_name) == key) return face;
    return nullptr;
}

FT_Face FirstInstalledFace() {
    for (const auto& resource : State().installed)
        if (!resource->faces.empty()) return resource->faces.front();
    return nullptr;
}

void DropCachesOf(const FontResource& resource) {
    auto& caches = State().caches;
    // Removes every cache built on one of this resource's faces; the removal call does this before
    // closing the faces.
    std::erase_if(caches, [&](const std::unique_ptr<GlyphCache>& cache) {
        return std::find(resource.faces.begin(), resource.faces.end(), cache->Face()) != resource.faces.end();
    });
}

// The distance from the top of a character cell to the baseline: the face's
// ascent for line layout (the OS/2 table's), scaled to the em and rounded.
int32_t CellAscent(FT_Face face, int32_t pixelHeight) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The face's ascender is used when there is no OS/2 table or its win ascent is 0.
    const int64_t ascentUnits = os2 != nullptr && os2->usWinAscent != 0 ? os2->usWinAscent : face->ascender;
    const int64_t unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 1000;
    // Rounds to nearest: ascent 1900 of a 2048 em at 24 pixels gives 93248 / 4096 = 22.
    return static_cast<int32_t>((ascentUnits * pixelHeight * 2 + unitsPerEm) / (unitsPerEm * 2));
}

}  // namespace

HANDLE AddFontMemResourceEx(const void* data, uint32_t size, void* /*reserved*/, uint32_t* fontsAdded) {
    // Cleared first, so every failure reports 0 fonts added.
    if (fontsAdded != nullptr) *fontsAdded = 0;
    if (data == nullptr || size == 0 || Library() == nullptr) return nullptr;
    auto resource = std::make_unique<FontResource>();
    resource->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // Opening face 0 reveals how many faces the data holds, and the loop then opens the rest. The
    // first failure stops it, keeping the faces opened so far.
    FT_Long faceCount = 1;
    for (FT_Long index = 0; index < faceCount; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(Library(), resource->data.data(), static_cast<FT_Long>(size), index, &face) != 0) break;
        faceCount = face->num_faces;
        resource->faces.push_back(face);
    }
    if (resource->faces.empty()) return nullptr;
    if (fontsAdded != nullptr) *fontsAdded = static_cast<uint32_t>(resource->faces.size());
    State().installed.push_back(std::move(resource));
    ++State().generation;
    // The handle is the resource's own address, which removal matches against.
    return State().installed.back().get();
}

bool RemoveFontMemResourceEx(HANDLE handle) {
    auto& installed = State().installed;
    auto it = std::find_if(installed.begin(), installed.end(),
                           [&](const std::unique_ptr<FontResource>& r) { return r.get() == handle; });
    // An unknown or null handle changes nothing and returns false.
    if (it == installed.end()) return false;
    // Caches go first, so no remaining cache holds a face closed on the next line.
    DropCachesOf(**it);
    for (FT_Face face : (*it)->faces) FT_Done_Face(face);
    installed.erase(it);
    ++State().generation;
    return true;
}

uint32_t FontGeneration() { return State().generation; }

GlyphCache* FindFace(std::string_view family, int32_t pixelHeight) {
    // A height of zero or below yields no face, and TextOut then draws nothing.
    if (pixelHeight <= 0) return nullptr;
    FT_Face face = InstalledFace(family);
    if (face == nullptr) face = FallbackFace();
    if (face == nullptr) face = FirstInstalledFace();
    if (face == nullptr) return nullptr;
    // Keeps one cache per face and height pair, so canvases with the same font share glyphs.
    for (const auto& cache : State().caches)
        if (cache->Face() == face && cache->PixelHeight() == pixelHeight) return cache.get();
    State().caches.push_back(std::make_unique<GlyphCache>(face, pixelHeight));
    return State().caches.back().get();
}

GlyphCache::GlyphCache(void* face, int32_t pixelHeight) : face_(face), pixelHeight_(pixelHeight) {
    ascent_ = CellAscent(static_cast<FT_Face>(face), pixelHeight);
}

const RasterGlyph& GlyphCache::Glyph(uint8_t code) {
    // Each code is rasterised at most once; after that the stored glyph is returned, even when it
    // is empty.
    if (!ready_[code]) Rasterise(code);
    return glyphs_[code];
}

// Character codes are taken as Latin-1. A glyph the face cannot render is
// kept as an empty one that does not advance.
void GlyphCache::Rasterise(uint8_t code) {
    // Marked first, so a glyph that fails to load is not tried again.
    ready_[code] = true;
    auto face = static_cast<FT_Face>(face_);
    // The size is set on each rasterisation because caches of different heights share one face.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight_)) != 0) return;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    RasterGlyph& glyph = glyphs_[code];
    // The advance is in 26.6 fixed point and is rounded: 614 gives (614 + 32) >> 6 = 10 pixels.
    glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // A non-grey bitmap keeps its advance but draws no coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int32_t>(bitmap.width);
    glyph.rows = static_cast<int32_t>(bitmap.rows);
    // The glyph's coverage starts here in the cache's shared buffer; only width bytes of each row
    // are copied, whatever the pitch.
    glyph.offset = static_cast<uint32_t>(coverage_.size());
    for (int32_t row = 0; row < glyph.rows; ++row) {
        const uint8_t* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        coverage_.insert(coverage_.end(), line, line + glyph.width);
    }
}

}  // namespace platform
