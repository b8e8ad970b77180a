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

void Canvas::OnEnable() {
    UiSystem::Of(GetWorld()).canvases_.push_back(this);
}

void Canvas::OnDisable() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>()) std::erase(ui->canvases_, this);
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
    MarkForLayout();
}

// --- UiSystem: layout ------------------------------------------------------------------------

namespace {

bool SameRect(const UiRect& a, const UiRect& b) {
    return a.min == b.min && a.size == b.size;
}

}  // namespace

UiSystem& UiSystem::Of(World& world) {
    if (auto* ui = world.GetSystem<UiSystem>()) return *ui;
    return world.AddSystem(std::make_unique<UiSystem>(world));
}

// Ties keep the order the canvases went live in.
std::vector<Canvas*> SortedCanvases(World& world) {
    std::vector<Canvas*> canvases = UiSystem::Of(world).Canvases();
    std::sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->CreationOrder() < b->CreationOrder();
    });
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
        // Inside another canvas, that canvas's layout places this one again every time.
        rt->parentRect_ = {Vector2(std::nanf("")), Vector2(std::nanf(""))};
    }
    const bool resized = width != canvas.laidOutWidth_ || height != canvas.laidOutHeight_ ||
                         scale != canvas.laidOutScale_;
    LayoutChildren(canvas.GetTransform(), screen, scale, resized, canvas.seenSubtree_);
    canvas.laidOutWidth_ = width;
    canvas.laidOutHeight_ = height;
    canvas.laidOutScale_ = scale;
    canvas.seenSubtree_ = canvas.GetTransform().SubtreeStamp();
}

// `seen` is the subtree stamp the parent's last layout left: a child whose subtree stamp is no
// newer has not changed since, and under a parent rectangle that did not move either, laying
// it out again would give what it has. A child changed since is placed again, and so is a
// child whose parent rectangle moved; its own children follow the same rule.
void UiSystem::LayoutChildren(Transform& parent, const UiRect& parentRect, float scale,
                              bool parentMoved, std::uint64_t seen) {
    for (Transform* child : parent.Children()) {
        if (!parentMoved && child->SubtreeStamp() <= seen) continue;
        if (child->Object().IsDestroyed()) continue;
        auto* rt = child->Object().GetComponent<RectTransform>();
        if (!rt) {
            // A plain object passes its parent's rectangle on, seen from where it stands.
            LayoutChildren(*child,
                           {parentRect.min - Vector2(child->LocalPosition()), parentRect.size},
                           scale, parentMoved || child->ChangeStamp() > seen, seen);
            continue;
        }
        bool moved = false;
        if (!rt->laidOut_ || rt->dirty_ || child->ChangeStamp() != rt->poseStamp_ ||
            scale != rt->scale_ || !SameRect(parentRect, rt->parentRect_)) {
            const Vector3 local = child->LocalPosition();
            const Vector2 anchorMin = parentRect.min + rt->anchorMin_ * parentRect.size;
            const Vector2 anchorMax = parentRect.min + rt->anchorMax_ * parentRect.size;
            const Vector2 anchorPoint = anchorMin + (anchorMax - anchorMin) * rt->pivot_;
            // Moved by code or a clip since the last layout: that is its new anchored position.
            if (Vector2(local) != rt->placed_) {
                const Vector2 origin = rt->laidOut_ ? rt->anchorPoint_ : anchorPoint;
                const float was = rt->laidOut_ ? rt->scale_ : scale;
                rt->anchoredPosition_ = (Vector2(local) - origin) / (was > 0.0f ? was : 1.0f);
            }
            const Vector2 size = (anchorMax - anchorMin) + rt->sizeDelta_ * scale;
            const UiRect rect{-rt->pivot_ * size, size};
            moved = !rt->laidOut_ || scale != rt->scale_ || !SameRect(rect, rt->rect_);
            rt->anchorPoint_ = anchorPoint;
            rt->scale_ = scale;
            rt->placed_ = anchorPoint + rt->anchoredPosition_ * scale;
            rt->rect_ = rect;
            rt->laidOut_ = true;
            rt->dirty_ = false;
            rt->parentRect_ = parentRect;
            child->SetLocalPosition(Vector3(rt->placed_, local.z));
            rt->poseStamp_ = child->ChangeStamp();
        }
        LayoutChildren(*child, rt->rect_, scale, moved, rt->seenSubtree_);
        rt->seenSubtree_ = child->SubtreeStamp();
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
