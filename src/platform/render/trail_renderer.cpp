// Trails: points dropped as the object moves, each living for the trail's time.
#include "platform/render.h"

namespace sr {

void TrailRenderer::LateUpdate() {
    double now = GetWorld().Time().time;
    std::erase_if(points_, [&](const Point& p) { return now - p.born > time; });
    if (!emitting) return;
    Vector3 here = GetTransform().Position();
    if (points_.empty() || glm::length(points_.back().position - here) > 0.05f)
        points_.push_back({here, now});
}

}  // namespace sr
