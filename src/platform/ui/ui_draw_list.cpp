/*
 * Turns quads and fans into indexed triangles and joins neighbours that show the same picture into
 * one batch. An add call appends its vertices, then indices offset by the vertex count from before
 * it, and calls Extend last, because Extend works out where the piece starts from the indices
 * already stored. Only the last batch can grow, so drawing order is kept even when an earlier
 * texture comes back.
 */
#include "platform/ui/ui_draw_list.h"

#include <algorithm>

namespace sr {

void UiDrawList::Extend(const std::shared_ptr<const Image>& texture, std::uint64_t version,
                        std::uint32_t indexCount,
                        const std::shared_ptr<const RenderTexture>& target) {
    if (batches.empty() || batches.back().texture != texture ||
        batches.back().textureVersion != version || batches.back().target != target) {
        // The piece's indices are already in the list, so it starts indexCount back from the end:
        // 12 held plus a quad's 6 make 18, and firstIndex is 12. The count starts at 0 because the
        // line below the branch adds it.
        batches.push_back(
            {texture, version, static_cast<std::uint32_t>(indices.size() - indexCount), 0, target});
    }
    batches.back().indexCount += indexCount;
}

void UiDrawList::AddQuad(const std::shared_ptr<const RenderTexture>& target,
                         const Vector2 corners[4], const Vector2 uvs[4], const Color& color) {
    // Without a target the batch would have neither picture and pass for plain colour, so the quad
    // is dropped.
    if (color.w <= 0.0f || !target) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    Extend(nullptr, 0, 6, target);
}

std::vector<std::shared_ptr<const RenderTexture>> UiDrawList::Targets() const {
    std::vector<std::shared_ptr<const RenderTexture>> targets;
    // Keeps the order of first use; the linear search drops repeats, which appear when other
    // batches lie between two uses of a target.
    for (const UiBatch& b : batches)
        if (b.target && std::find(targets.begin(), targets.end(), b.target) == targets.end())
            targets.push_back(b.target);
    return targets;
}

void UiDrawList::AddQuad(const std::shared_ptr<const Image>& texture, std::uint64_t version,
                         const Vector2 corners[4], const Vector2 uvs[4], const Color& color) {
    if (color.w <= 0.0f) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    Extend(texture, version, 6);
}

void UiDrawList::AddFan(const std::shared_ptr<const Image>& texture, std::uint64_t version,
                        const std::vector<Vector2>& corners, const std::vector<Vector2>& uvs,
                        const Color& color) {
    if (color.w <= 0.0f || corners.size() < 3 || uvs.size() != corners.size()) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
        vertices.push_back({corners[i], uvs[i], color});
    std::uint32_t added = 0;
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4, so 9 indices are added.
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) {
        indices.insert(indices.end(), {base, base + i, base + i + 1});
        added += 3;
    }
    Extend(texture, version, added);
}

}  // namespace sr
