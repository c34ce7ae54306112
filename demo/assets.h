// Where the embedded assets are registered: type and name in the program's
// resources, as embed_demo_assets() (assets/CMakeLists.txt) files them.
#pragma once

#include <memory>

#include "platform/graphics.h"

namespace demo1 {

struct AssetName {
    const char* type;
    const char* name;
};

constexpr AssetName kLogo{"BITMAP", "LOGO"};
constexpr AssetName kGlyphSheet{"BITMAP", "GLYPHSHEET"};
constexpr AssetName kProgramIcon{"BITMAP", "MAINICON"};
constexpr AssetName kBannerFont{"RCFONT", "ShareTechMono"};
constexpr AssetName kTune{"RCDATA", "MUSIC"};

// The bytes of an asset, or null (size 0) when the program carries none.
struct AssetBytes {
    const uint8_t* data;
    uint32_t size;
};
AssetBytes FindAsset(AssetName asset);

// A picture decoded from an embedded BMP; null when it is missing or broken.
std::unique_ptr<platform::TBitmap> LoadPicture(AssetName asset);

}  // namespace demo1
