// The demo's pictures, each returned as the bytes of its BMP file.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

inline constexpr int kLogoWidth = 686, kLogoHeight = 79;
inline constexpr int kSheetWidth = 320, kSheetHeight = 126;
inline constexpr int kCellWidth = 32, kCellHeight = 25, kSheetColumns = 10, kSheetCells = 50;
inline constexpr int kIconSize = 32;

// The characters of the glyph sheet's cells, in order; cell 46 holds an
// apostrophe that no character reaches, cells 47 to 49 stay empty.
inline constexpr char kGlyphMap[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?:;0123456789\"(),-.";
inline constexpr int kApostropheCell = 46;

// The production's logo: 686 x 79, 8 bits per pixel, on black.
std::vector<uint8_t> MakeLogo();

// The scroller's font: 320 x 126, 4 bits per pixel, a 10 x 5 grid of
// 32 x 25 cells, blue faces with bevelled rims on black.
std::vector<uint8_t> MakeGlyphSheet();

// The program's icon: 32 x 32, 8 bits per pixel.
std::vector<uint8_t> MakeIcon();
// The same image as an icon file, the Windows program's own icon.
std::vector<uint8_t> MakeIconFile();

}  // namespace assets
