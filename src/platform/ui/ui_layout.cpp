// Canvases and rectangle transforms: the per-world interface service, laying every element out
// against the screen, and finding elements by path and on screen.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/ui.h"
#include "platform/ui/ui_tree.h"

namespace sr {

// --- Canvas ----------------------------------------------------------------------------------

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const float byWidth = static_cast<float>(std::max(1, screenWidth)) / referenceResolution.x;
    const float byHeight = static_cast<float>(std::max(1, screenHeight)) / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    const float w = std::log2(byWidth), h = std::log2(byHeight);
    return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

void Canvas::Awake() {
    (void)UiSystem::Of(GetWorld());
}

// Laid out before the first fixed step, so code that reads an element's place in its first
// frame (a flying icon's destination) sees where it is drawn.
void Canvas::Start() {
    UiSystem::Of(GetWorld()).Layout();
}

void Canvas::Update() {
    UiSystem::Of(GetWorld()).Tick();
}

void RectTransform::Awake() {
    placed_ = Vector2(GetTransform().LocalPosition());
}

// --- UiSystem: layout ------------------------------------------------------------------------

UiSystem& UiSystem::Of(World& world) {
    if (auto* ui = world.GetSystem<UiSystem>()) return *ui;
    return world.AddSystem(std::make_unique<UiSystem>(world));
}

std::vector<Canvas*> SortedCanvases(World& world) {
    std::vector<Canvas*> canvases = world.FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](Canvas* c) { return !c->Enabled(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

void UiSystem::Layout() {
    const InputState& in = world_.Input();
    for (Canvas* canvas : SortedCanvases(world_))
        LayoutCanvas(*canvas, in.screenWidth, in.screenHeight);
}

void UiSystem::LayoutCanvas(Canvas& canvas, int width, int height) {
    const float scale = canvas.ScaleFactor(width, height);
    const UiRect screen{{-0.5f * width, -0.5f * height}, {float(width), float(height)}};
    if (auto* rt = canvas.Object().GetComponent<RectTransform>()) {
        rt->rect_ = screen;
        rt->scale_ = scale;
        rt->laidOut_ = true;
    }
    LayoutChildren(canvas.GetTransform(), screen, scale);
}

void UiSystem::LayoutChildren(Transform& parent, const UiRect& parentRect, float scale) {
    for (Transform* child : parent.Children()) {
        if (child->Object().IsDestroyed()) continue;
        auto* rt = child->Object().GetComponent<RectTransform>();
        if (!rt) {
            // A plain object passes its parent's rectangle on, seen from where it stands.
            LayoutChildren(
                *child, {parentRect.min - Vector2(child->LocalPosition()), parentRect.size}, scale);
            continue;
        }
        const Vector3 local = child->LocalPosition();
        const Vector2 anchorMin = parentRect.min + rt->anchorMin * parentRect.size;
        const Vector2 anchorMax = parentRect.min + rt->anchorMax * parentRect.size;
        const Vector2 anchorPoint = anchorMin + (anchorMax - anchorMin) * rt->pivot;
        // Moved by code or a clip since the last layout: that is its new anchored position.
        if (Vector2(local) != rt->placed_) {
            const Vector2 origin = rt->laidOut_ ? rt->anchorPoint_ : anchorPoint;
            const float was = rt->laidOut_ ? rt->scale_ : scale;
            rt->anchoredPosition = (Vector2(local) - origin) / (was > 0.0f ? was : 1.0f);
        }
        const Vector2 size = (anchorMax - anchorMin) + rt->sizeDelta * scale;
        rt->anchorPoint_ = anchorPoint;
        rt->scale_ = scale;
        rt->placed_ = anchorPoint + rt->anchoredPosition * scale;
        rt->rect_ = {-rt->pivot * size, size};
        rt->laidOut_ = true;
        child->SetLocalPosition(Vector3(rt->placed_, local.z));
        LayoutChildren(*child, rt->rect_, scale);
    }
}

// --- UiSystem: finding elements --------------------------------------------------------------

SceneObject* UiSystem::FindByPath(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (SceneObject* root : world_.RootObjects()) {
        if (root->IsDestroyed() || root->Name() != rootName) continue;
        SceneObject* found = root;
        if (slash != std::string::npos) {
            Transform* t = root->GetTransform().Find(path.substr(slash + 1));
            found = t ? &t->Object() : nullptr;
        }
        if (found && found->ActiveInHierarchy()) return found;
    }
    return nullptr;
}

std::optional<Vector2> UiSystem::ScreenPointOf(const std::string& path) {
    SceneObject* o = FindByPath(path);
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) return std::nullopt;
    return ScreenCentre(*rt);
}

Matrix4 CanvasMatrix(const Transform& element) {
    // The transforms between the canvas (exclusive) and the element, outermost first.
    std::vector<const Transform*> chain;
    for (const Transform* t = &element; t; t = t->Parent()) {
        if (t->Object().GetComponent<Canvas>()) break;
        chain.push_back(t);
    }
    Matrix4 m(1.0f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * LocalMatrix(**it);
    return m;
}

Matrix4 LocalMatrix(const Transform& t) {
    Matrix4 m = glm::translate(Matrix4(1.0f), t.LocalPosition());
    m = m * glm::mat4_cast(t.LocalRotation());
    return glm::scale(m, t.LocalScale());
}

Vector2 UiSystem::ScreenCentre(const RectTransform& element) {
    Layout();
    const InputState& in = world_.Input();
    const Vector4 p = CanvasMatrix(element.GetTransform()) * Vector4(element.Rect().Centre(), 0, 1);
    return Vector2(p) + 0.5f * Vector2(in.screenWidth, in.screenHeight);
}

}  // namespace sr
