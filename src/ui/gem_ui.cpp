/*
 * Launches pooled gem icons and moves them frame by frame until they arrive. Create places an icon
 * and resets its flight state; Update then advances the clock, places the icon on its path and, at
 * the end, runs the callback and deactivates the object.
 */
#include "ui/gem_ui.h"

#include <algorithm>

#include "ui/ui_manager.h"

namespace sr {

void Gem_UI::Create(const PooledTemplate<Gem_UI>& Template, const Vector3& StartPos,
                    const Vector3& MidPos, const Vector3& EndPos, int Amount, Callback CallBack,
                    float Delay) {
    UIManager* ui = UIManager::Instance.Get();
    if (!ui) return;
    // 1.
    Gem_UI* g = Template.Get(ui->GetTransform(), false);
    if (!g) return;
    // 2.
    g->GetTransform().SetLocalPosition(StartPos);
    g->GetTransform().SetLocalScale(Vector3(1.0f));
    // 3.
    g->EndPos = EndPos;
    g->MidPos = MidPos;
    g->StartPos = StartPos;
    g->CallBack = std::move(CallBack);
    g->Amount = Amount;
    g->time = 0.0f;
    g->_MoveTime = g->MoveTime + Delay;
}

Vector3 Gem_UI::TriLerp(const Vector3& Start, const Vector3& Mid, const Vector3& End, float t) {
    // At t = 0.5 the weights of Start, Mid and End are 1/4, 1/2 and 1/4, so Mid pulls the path
    // toward itself.
    return Lerp(Lerp(Start, Mid, t), Lerp(Mid, End, t), t);
}

void Gem_UI::Update() {
    // 1.
    time += GetWorld().Time().deltaTime;
    // 2. A flight of no time has arrived.
    const float f = _MoveTime > 0.0f ? std::clamp(time / _MoveTime, 0.0f, 1.0f) : 1.0f;
    // 3.
    GetTransform().SetLocalPosition(TriLerp(StartPos, MidPos, EndPos, MoveCurve.Evaluate(f)));
    // 4.
    if (f == 1.0f) {
        // The member is emptied before the call, so one flight credits its amount once.
        Callback arrived = std::move(CallBack);
        CallBack = nullptr;
        if (arrived) arrived(Amount, true);
        Object().SetActive(false);
    }
}

}  // namespace sr
