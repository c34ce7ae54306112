#include "assets.h"

#include "load/resources.h"

namespace demo1 {

AssetBytes FindAsset(AssetName asset) {
    const modplayer::Resource* resource = modplayer::FindResource(asset.type, asset.name);
    if (resource == nullptr) return {nullptr, 0};
    return {resource->data, resource->size};
}

std::unique_ptr<platform::TBitmap> LoadPicture(AssetName asset) {
    const AssetBytes bytes = FindAsset(asset);
    return platform::TBitmap::FromBmp(bytes.data, bytes.size);
}

}  // namespace demo1
