/*
 * Builds bitmaps. The constructor makes a black surface of non-negative size, and FromBmp decodes
 * BMP bytes through SDL into such a surface row by row.
 */
#include <SDL2/SDL.h>

#include "graphics.h"

namespace platform {

TBitmap::TBitmap(int32_t width, int32_t height)
    : width_(std::max<int32_t>(width, 0)),
      height_(std::max<int32_t>(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), clBlack),
      canvas_(*this) {}

// SDL's reader handles the palette depths the pictures use (4 and 8 bits);
// converting to XRGB8888 gives rows in our own pixel format.
std::unique_ptr<TBitmap> TBitmap::FromBmp(const void* data, std::size_t size) {
    // The upper bound exists because SDL_RWFromConstMem takes an int size.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr) return nullptr;
    // The freesrc argument 1 makes SDL close the stream on success and failure alike.
    SDL_Surface* decoded = SDL_LoadBMP_RW(stream, 1);
    if (decoded == nullptr) return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(decoded);
    if (rgb == nullptr) return nullptr;
    auto bitmap = std::make_unique<TBitmap>(rgb->w, rgb->h);
    for (int32_t y = 0; y < rgb->h; ++y) {
        // Rows are reached through the surface pitch, which may exceed w * 4.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
        // The mask clears the unused top byte, leaving plain RGB.
        for (int32_t x = 0; x < rgb->w; ++x) bitmap->Row(y)[x] = row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(rgb);
    return bitmap;
}

}  // namespace platform
