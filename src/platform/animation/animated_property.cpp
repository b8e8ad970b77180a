// The table of properties a clip may animate: the transform's own, and what other folders add.
#include "platform/animation.h"

namespace sr {

namespace {

std::map<std::string, AnimatedProperty, std::less<>>& Properties() {
    static std::map<std::string, AnimatedProperty, std::less<>> properties = [] {
        std::map<std::string, AnimatedProperty, std::less<>> p;
        p["position"] = {3, [](SceneObject& o, const Vector4& v) {
                             o.GetTransform().SetLocalPosition(Vector3(v));
                         }};
        p["rotation"] = {3, [](SceneObject& o, const Vector4& v) {
                             o.GetTransform().SetLocalRotation(EulerDegrees(Vector3(v)));
                         }};
        p["scale"] = {3, [](SceneObject& o, const Vector4& v) {
                          o.GetTransform().SetLocalScale(Vector3(v));
                      }};
        // Above one half shows the object, else hides it (a control revealed by a clip).
        p["active"] = {1, [](SceneObject& o, const Vector4& v) { o.SetActive(v.x > 0.5f); }};
        return p;
    }();
    return properties;
}

}  // namespace

void RegisterAnimatedProperty(const std::string& name, AnimatedProperty property) {
    Properties()[name] = std::move(property);
}

const AnimatedProperty* FindAnimatedProperty(std::string_view name) {
    auto it = Properties().find(name);
    return it == Properties().end() ? nullptr : &it->second;
}

std::vector<std::string> AnimatedPropertyNames() {
    std::vector<std::string> names;
    for (const auto& entry : Properties()) names.push_back(entry.first);
    return names;
}

}  // namespace sr
