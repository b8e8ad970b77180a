// Textures and materials: decoded pixels on demand, colours and textures by property.
#include "platform/render.h"

namespace sr {

std::shared_ptr<const Image> Texture::Pixels() const {
    // The first call decodes and caches the result in `image_`. The fallback pixel is cached too,
    // so a failing file is logged once and not tried again.
    if (image_) return image_;
    std::optional<Image> decoded = LoadImage(AssetDatabase::Get().Resolve(path_).string());
    if (!decoded) decoded = Image{1, 1, {255, 255, 255, 255}};  // LoadImage logged why
    image_ = std::make_shared<const Image>(std::move(*decoded));
    return image_;
}

void ReadValue(const Json& j, std::shared_ptr<Texture>& out, ReadContext& ctx) {
    ReadAssetPath(j, out, ctx, "texture");
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors.find(property);
    // A property that is not set reads as opaque white.
    return it == colors.end() ? Color(1.0f) : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textures.find(property);
    // Null means the property has no texture, so the result needs a check before use.
    return it == textures.end() ? nullptr : it->second;
}

}  // namespace sr
