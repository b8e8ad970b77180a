// Pointer events: hit tests topmost first, the press / click / drag sequence of the primary
// pointer, buttons, event triggers and the bindings they run.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui/ui_tree.h"

namespace sr {
namespace {

// Straight-line distance from the press point at which a held press becomes a drag: an offset of
// (6, 8) is exactly 10 and starts one, (6, 7) does not.
constexpr float kDragThresholdPixels = 10.0f;

}  // namespace

// --- the walk --------------------------------------------------------------------------------

namespace {

// Appends an object's graphics before those of its children, so later entries lie on top. Matrix,
// alpha and blocking pass down by value, which keeps siblings from affecting each other. An
// inactive or destroyed object ends the walk for its whole subtree.
void Walk(Transform& t, Canvas& canvas, const Matrix4& parentMatrix, float parentAlpha,
          bool parentBlocks, float scale, bool isCanvas, std::vector<UiElement>& out) {
    SceneObject& o = t.Object();
    if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
    // An outermost canvas starts from the identity, so its own transform has no effect; a nested
    // one is reached as a child and its transform counts.
    Matrix4 matrix = isCanvas ? Matrix4(1.0f) : parentMatrix * LocalMatrix(t);
    auto* rt = o.GetComponent<RectTransform>();
    const UiRect rect = rt ? rt->Rect() : UiRect{};
    if (auto* button = o.GetComponent<Button>(); button && button->Enabled() && button->Pressed()) {
        // Scales about the rectangle's centre rather than the pivot. With the centre at x 50 and a
        // pressedScale of 0.9, a point at 100 lands at 95. Children inherit the matrix and shrink
        // along.
        const Vector3 c(rect.Centre(), 0.0f);
        matrix = glm::translate(matrix, c);
        matrix = glm::scale(matrix, Vector3(button->pressedScale, button->pressedScale, 1.0f));
        matrix = glm::translate(matrix, -c);
    }
    float alpha = parentAlpha;
    bool blocks = parentBlocks;
    // Groups multiply, so 0.5 inside 0.5 gives 0.25. Blocking can only be taken away: a group
    // below one that lets rays through cannot turn it back on.
    for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
        if (g->Enabled()) {
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            blocks = blocks && g->blocksRaycasts;
        }
    // Alpha plays no part in the raycast flag, so a graphic faded to zero can still be hit.
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->Enabled())
            out.push_back({g, &canvas, matrix, rect, alpha, scale, blocks && g->raycastTarget});
    for (Transform* child : t.Children())
        Walk(*child, canvas, matrix, alpha, blocks, scale, false, out);
}

}  // namespace

// Fills the list from bottom to top: canvases in sorting order, each with its whole subtree.
// Whatever the vector held before is discarded.
void WalkGraphics(World& world, std::vector<UiElement>& out) {
    out.clear();
    const InputState& in = world.Input();
    for (Canvas* canvas : SortedCanvases(world)) {
        // A canvas inside another canvas is drawn as part of its outer one.
        if (Transform* p = canvas->GetTransform().Parent();
            p && p->Object().GetComponentInParent<Canvas>())
            continue;
        Walk(canvas->GetTransform(), *canvas, Matrix4(1.0f), 1.0f, true,
             canvas->ScaleFactor(in.screenWidth, in.screenHeight), true, out);
    }
}

// --- hit tests -------------------------------------------------------------------------------

std::vector<Graphic*> UiSystem::RaycastAll(const Vector2& screenPoint) {
    // Rectangles must match the current screen size and positions before the point is tested
    // against them.
    Layout();
    std::vector<UiElement> elements;
    WalkGraphics(world_, elements);
    const InputState& in = world_.Input();
    // Layout puts the origin at the screen's centre, while the pointer counts from the corner: on
    // a 1920 by 1080 screen, (960, 540) becomes (0, 0).
    const Vector2 point = screenPoint - 0.5f * Vector2(in.screenWidth, in.screenHeight);
    std::vector<Graphic*> hits;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->raycast) continue;
        // The point is taken into the element's own space, so rotated and scaled elements need
        // only a plain rectangle test. A scale of zero has no inverse and yields non-finite
        // numbers, which the check below treats as a miss.
        const Matrix4 inverse = glm::inverse(it->matrix);
        const Vector4 local = inverse * Vector4(point, 0.0f, 1.0f);
        if (std::isfinite(local.x) && it->rect.Contains(Vector2(local)))
            hits.push_back(it->graphic);
    }
    return hits;
}

// --- dispatch --------------------------------------------------------------------------------

SceneObject* UiSystem::FindHandler(SceneObject* from, PointerEventKind kind) const {
    // Climbs from the hit object to the nearest one with an enabled component that takes this
    // kind, so a press on a button's label reaches the button. A null start gives null.
    for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent())
        for (auto& c : t->Object().Components()) {
            if (c->IsDestroyed() || !c->Enabled()) continue;
            if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && h->HandlesPointer(kind))
                return &t->Object();
        }
    return nullptr;
}

void UiSystem::Dispatch(PointerEventKind kind, SceneObject* target, const PointerEventData& data,
                        Ref<SceneObject>* handledBy) {
    if (!target || target->IsDestroyed() || !target->ActiveInHierarchy()) return;
    // Recorded before the handlers run, so the caller has the target even if a handler deactivates
    // it.
    if (handledBy) *handledBy = target->SelfRef();
    // Handlers may destroy or deactivate things; hold references, not pointers.
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->Components()) handlers.push_back(c->SelfRef());
    for (auto& r : handlers) {
        Component* c = r.Get();
        // Checked again before each call, since an earlier handler may have destroyed or disabled
        // this one.
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<IPointerHandler*>(c); h && h->HandlesPointer(kind))
            h->OnPointerEvent(kind, data);
    }
}

void UiSystem::Tick() {
    // Every enabled canvas calls this from its Update; the first call in a frame does the work and
    // the others return here, so no event is sent twice.
    if (tickedFrame_ == world_.Time().frameCount) return;
    tickedFrame_ = world_.Time().frameCount;
    Layout();

    const InputState& in = world_.Input();
    const Vector2 position = in.pointerPosition;
    PointerEventData data{position, pressPosition_, position - lastPosition_};
    if (in.pointerDown) {
        std::vector<Graphic*> hits = RaycastAll(position);
        SceneObject* hit = hits.empty() ? nullptr : &hits.front()->Object();
        pressing_ = true;
        dragging_ = false;
        pressPosition_ = data.pressPosition = position;
        // The jump from the last known position to a new press is not a movement.
        data.delta = Vector2(0.0f);
        // Dispatch leaves this untouched when there is no handler, so a target from an earlier
        // press must be cleared first.
        pressTarget_ = nullptr;
        Dispatch(PointerEventKind::Down, FindHandler(hit, PointerEventKind::Down), data,
                 &pressTarget_);
        SceneObject* click = FindHandler(hit, PointerEventKind::Click);
        clickTarget_ = click ? click->SelfRef() : nullptr;
        SceneObject* drag = FindHandler(hit, PointerEventKind::Drag);
        // An object that takes only BeginDrag is a fallback: an ancestor that takes Drag wins over
        // it, even if it is further away.
        if (!drag) drag = FindHandler(hit, PointerEventKind::BeginDrag);
        dragTarget_ = drag ? drag->SelfRef() : nullptr;
    } else if (pressing_ && in.pointerHeld) {
        if (!dragging_ && dragTarget_ &&
            glm::length(position - pressPosition_) >= kDragThresholdPixels) {
            dragging_ = true;
            Dispatch(PointerEventKind::BeginDrag, dragTarget_.Get(), data);
        }
        // Runs in the same frame as BeginDrag too, so the movement that crossed the threshold is
        // also delivered as a Drag.
        if (dragging_ && position != lastPosition_)
            Dispatch(PointerEventKind::Drag, dragTarget_.Get(), data);
    }
    // Not an else branch: a press and release within one frame still give Down, Up and Click.
    if (pressing_ && in.pointerUp) {
        pressing_ = false;
        // Goes to the object that took the press, wherever the pointer is now, so a button does
        // not stay pressed after the pointer slides off.
        Dispatch(PointerEventKind::Up, pressTarget_.Get(), data);
        // A click is a release over the control that was pressed.
        if (SceneObject* click = clickTarget_.Get()) {
            // Tested afresh after Up, whose handlers may have changed what lies under the pointer.
            // Handlers are compared, not graphics, so pressing a button's icon and releasing on
            // its label still counts.
            std::vector<Graphic*> hits = RaycastAll(position);
            SceneObject* hit = hits.empty() ? nullptr : &hits.front()->Object();
            if (FindHandler(hit, PointerEventKind::Click) == click)
                Dispatch(PointerEventKind::Click, click, data);
        }
        if (dragging_) Dispatch(PointerEventKind::EndDrag, dragTarget_.Get(), data);
        dragging_ = false;
        pressTarget_ = clickTarget_ = dragTarget_ = nullptr;
    }
    lastPosition_ = position;
}

// --- bindings, buttons, triggers -------------------------------------------------------------

void OperationBinding::Invoke() const {
    // A target that is gone, or an operation name its type does not know, makes the binding do
    // nothing.
    Component* c = target.Get();
    if (!c || c->IsDestroyed()) return;
    if (hasArgument) {
        if (auto* op = c->Type().FindArgumentOperation(operation)) op->call(*c, argument);
    } else if (auto* op = c->Type().FindOperation(operation)) {
        (*op)(*c);
    }
}

void Button::Click() {
    // A click that comes back to this button through other buttons' bindings ends here.
    if (!interactable || !IsActiveAndEnabled() || clicking_) return;
    clicking_ = true;
    // A binding may load a scene or destroy this control; run from a copy, and do not touch
    // members once a binding has run unless this component is still alive.
    const std::vector<OperationBinding> bindings = onClick;
    const Ref<Component> self = SelfRef();
    for (const OperationBinding& b : bindings) b.Invoke();
    if (self.Get()) clicking_ = false;
}

// Does not look at interactable, so a button that is switched off still takes the press and keeps
// it from reaching a handler further up.
bool Button::HandlesPointer(PointerEventKind kind) const {
    return kind == PointerEventKind::Down || kind == PointerEventKind::Up ||
           kind == PointerEventKind::Click;
}

void Button::OnPointerEvent(PointerEventKind kind, const PointerEventData&) {
    switch (kind) {
        case PointerEventKind::Down:
            // Walk reads this to draw the button shrunk; one that is not interactable stays at
            // full size.
            pressed_ = interactable;
            break;
        case PointerEventKind::Up:
            pressed_ = false;
            break;
        case PointerEventKind::Click:
            Click();
            break;
        default:
            break;
    }
}

const std::vector<OperationBinding>& EventTrigger::For(PointerEventKind kind) const {
    switch (kind) {
        case PointerEventKind::Down:
            return PointerDown;
        case PointerEventKind::Up:
            return PointerUp;
        case PointerEventKind::Click:
            return PointerClick;
        case PointerEventKind::BeginDrag:
            return BeginDrag;
        case PointerEventKind::Drag:
            return Drag;
        case PointerEventKind::EndDrag:
            return EndDrag;
    }
    return PointerDown;
}

bool EventTrigger::HandlesPointer(PointerEventKind kind) const {
    // A kind with no bindings is not claimed, which lets FindHandler go on to an ancestor.
    return !For(kind).empty();
}

void EventTrigger::OnPointerEvent(PointerEventKind kind, const PointerEventData&) {
    // Copied because a binding may destroy this trigger, and its lists with it, while the loop is
    // still running.
    const std::vector<OperationBinding> bindings = For(kind);
    for (const OperationBinding& b : bindings) b.Invoke();
}

}  // namespace sr
