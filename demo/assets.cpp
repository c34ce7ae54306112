/*
 * Looks up embedded assets by type and name through the player's resource lookup, and decodes
 * picture assets into bitmaps.
 */
#include "assets.h"

#include "modplayer.h"

namespace demo1 {

AssetBytes FindAsset(AssetName asset) {
    uint32_t size = 0;
    const void* data = ModFindResource(asset.type, asset.name, &size);
    return {static_cast<const uint8_t*>(data), size};
}

std::unique_ptr<platform::TBitmap> LoadPicture(AssetName asset) {
    const AssetBytes bytes = FindAsset(asset);
    return platform::TBitmap::FromBmp(bytes.data, bytes.size);
}

}  // namespace demo1
