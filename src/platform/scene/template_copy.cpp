// Copies of a template from its recorded plan (template_copy.h).
#include "platform/scene/template_copy.h"

namespace sr {

// Nothing built here is live, so adding, enabling or disabling components runs no handlers. `made`
// and `added` follow the order of the plan's nodes and components, so the plan's indices work
// directly on them.
SceneObject& TemplateCopyPlan::Build(
    World& world, Transform* parent,
    const std::optional<std::pair<Vector3, Quaternion>>& pose) const {
    std::vector<SceneObject*> made;
    made.reserve(nodes.size());
    for (const Node& n : nodes) {
        SceneObject& o = world.NewObject(n.name);
        made.push_back(&o);
        Transform& t = o.GetTransform();
        // A parent always comes earlier in the plan, so its entry in `made` already exists.
        Transform* under = n.parent == kOutside ? parent : &made[n.parent]->GetTransform();
        if (under) t.SetParent(under, false);
        o.SetTag(n.tag);
        o.SetLayer(n.layer);
        if (!n.active) o.SetActive(false);
        t.SetLocalPosition(n.position);
        t.SetLocalRotation(n.rotation);
        t.SetLocalScale(n.scale);
    }
    SceneObject& root = *made.front();
    if (keep) world.DontDestroyOnLoad(root);

    std::vector<Component*> added;
    added.reserve(components.size());
    for (const AddedComponent& a : components) {
        Component* c = made[a.node]->AddComponent(*a.type);
        if (!a.enabled) c->SetEnabled(false);
        added.push_back(c);
    }
    // Replaces the root's recorded local pose with a world pose, so it must follow the parenting
    // above.
    if (pose) root.GetTransform().SetPositionAndRotation(pose->first, pose->second);

    std::vector<ReadContext> contexts;
    contexts.reserve(files.size());
    for (const File& f : files) {
        ReadContext& ctx = contexts.emplace_back(f.name, &world);
        ctx.objectDepth = f.objectDepth;
        ctx.templateDepth = f.templateDepth;
        ctx.copyPaths = &f.nodesByPath;
        ctx.copyObjects = &made;
    }
    // Fields wait until every object and component exists, and checks wait until all fields are
    // set.
    for (const FieldValue& f : fields) (*f.set)(added[f.component], *f.value, contexts[f.file]);
    for (const Check& c : checks)
        added[c.component]->Type().check(added[c.component], contexts[c.file]);
    return root;
}

}  // namespace sr
