// Builds object trees from JSON: scene files, templates and template instances with overrides.
//
// Building is two passes over a file: first every object and component is created (not live),
// then every field is set, so references may point anywhere in the file. Only a complete,
// error-free build goes live; on a content error everything built so far is discarded without
// a single handler having run. ContentLimits bound how deep objects and templates nest and how
// many objects one build makes, so a small file cannot ask for unbounded stack or memory.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene/template_copy.h"

namespace sr {

// The loader's hold on what a template keeps of its check.
struct TemplateCheck {
    static void KeepPlan(const Template& tmpl, std::shared_ptr<const TemplateCopyPlan> plan) {
        if (!tmpl.copyPlan_) tmpl.copyPlan_ = std::move(plan);
    }
};

namespace {

// A component's field values, applied in the second pass with the context of their file.
struct PendingFields {
    Component* component;
    const Json* fields;
    ReadContext* ctx;
    std::vector<std::string> jsonPath;
    bool applied = false;  // set already (by a template's check build); still checked
};

class TreeBuilder {
  public:
    explicit TreeBuilder(World& world) : world_(world) {}

    // Builds one object (plain or template instance) under `parent`; registers it under
    // `pathPrefix` in `ctx` so references of that file can find it.
    SceneObject& Build(const Json& j, Transform* parent, ReadContext& ctx,
                       const std::string& pathPrefix);

    // Sets the fields read so far. With `checkRequired` (a scene, whose instances are complete)
    // every required field must have been given, by a template or an instance's overrides.
    // Keeps what the build makes from here on, for Record.
    void StartRecording() { recording_ = true; }
    // What the build made since StartRecording, as a copy plan of the template whose root is
    // `root`, read in `rootCtx`; nullptr when the build did something a plan cannot repeat.
    // Called before the fields are applied.
    [[nodiscard]] std::shared_ptr<const TemplateCopyPlan> Record(SceneObject& root,
                                                                 ReadContext& rootCtx) const;

    // The check of a template: its tree alone, built in this (fresh) builder under `parent` as a
    // first copy would be, with its fields set and checked; `plan`, unless null, gets the record
    // of it. `tctx` becomes the template's read context, entered from `from`.
    SceneObject& BuildTemplateTree(const Template& tmpl, Transform* parent, const ReadContext& from,
                                   ReadContext& tctx,
                                   std::shared_ptr<const TemplateCopyPlan>* plan);

    void ApplyFields(bool checkRequired = false) {
        // Per component with required fields, in the order first seen: the values given for it.
        std::vector<std::pair<Component*, std::vector<const PendingFields*>>> given;
        std::unordered_map<const Component*, std::size_t> givenAt;
        for (auto& p : pending_) {
            const TypeInfo& type = p.component->Type();
            if (!p.applied) {
                p.ctx->SetSegments(p.jsonPath);
                for (auto& [key, value] : p.fields->items()) {
                    if (key == "type" || key == "enabled") continue;
                    PathScope scope(*p.ctx, key);
                    auto it = type.fields.find(key);
                    if (it == type.fields.end())
                        p.ctx->Fail("unknown field '" + key + "' of " + type.name);
                    it->second(p.component, value, *p.ctx);
                }
                p.applied = true;
            }
            if (!checkRequired || type.required.empty()) continue;
            auto [at, first] = givenAt.try_emplace(p.component, given.size());
            if (first) given.emplace_back(p.component, std::vector<const PendingFields*>{});
            given[at->second].second.push_back(&p);
        }
        // Checks see the finished file: every field of every object set. A component whose
        // fields were given twice (a template's, then an instance's override) is checked once.
        std::unordered_set<const Component*> checked;
        for (auto& p : pending_) {
            const TypeInfo& type = p.component->Type();
            if (!type.check || !checked.insert(p.component).second) continue;
            p.ctx->SetSegments(p.jsonPath);
            type.check(p.component, *p.ctx);
        }
        // A missing one is reported where the component's fields were given last.
        for (auto& [component, values] : given)
            for (const std::string& field : component->Type().required) {
                bool set = false;
                for (const PendingFields* p : values) {
                    auto it = p->fields->find(field);
                    set = set || (it != p->fields->end() && !it->is_null());
                }
                if (set) continue;
                const PendingFields* where = values.back();
                where->ctx->SetSegments(where->jsonPath);
                where->ctx->Fail("missing required field '" + field + "' of " +
                                 component->Type().name);
            }
    }

  private:
    SceneObject& BuildPlain(const Json& j, Transform* parent, ReadContext& ctx,
                            const std::string& path);
    SceneObject& BuildInstance(const Json& j, Transform* parent, ReadContext& ctx,
                               const std::string& path);
    SceneObject& BuildFirstInstance(Template& tmpl, Transform* parent, ReadContext& ctx);
    void ApplyObjectSettings(const Json& j, SceneObject& o, ReadContext& ctx, bool allowName);
    void AddComponents(const Json& list, SceneObject& o, ReadContext& ctx);
    void OverrideComponents(const Json& byType, SceneObject& o, ReadContext& ctx);
    void BuildChildren(const Json& j, SceneObject& o, ReadContext& ctx, const std::string& path);
    void RegisterSubtree(SceneObject& o, const std::string& path, ReadContext& ctx);

    World& world_;
    bool recording_ = false;
    std::vector<SceneObject*> built_;                      // objects, in creation order
    std::vector<Component*> added_;                        // components, in the order added
    std::vector<std::shared_ptr<const Template>> nested_;  // templates instanced inside
    bool kept_ = false;                                    // a "keep" was set
    int objectsBuilt_ = 0;
    std::vector<PendingFields> pending_;
    std::vector<std::unique_ptr<ReadContext>> templateContexts_;
    // Templates being built by this builder, outermost first: an instance of one of these
    // inside itself would never end.
    std::vector<const Template*> instancing_;
};

const std::vector<std::string>& PlainKeys() {
    static const std::vector<std::string> keys{"name",       "tag",      "layer", "active",
                                               "position",   "rotation", "scale", "keep",
                                               "components", "children"};
    return keys;
}

const std::vector<std::string>& InstanceKeys() {
    static const std::vector<std::string> keys{"template", "name",       "tag",      "layer",
                                               "active",   "position",   "rotation", "scale",
                                               "keep",     "components", "children", "overrides"};
    return keys;
}

void CheckKeys(const Json& j, const std::vector<std::string>& allowed, ReadContext& ctx) {
    for (auto& [key, value] : j.items()) {
        (void)value;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            PathScope scope(ctx, key);
            ctx.Fail("unknown key '" + key + "'");
        }
    }
}

// One level deeper for the scope of the children being built.
class DepthScope {
  public:
    explicit DepthScope(ReadContext& ctx) : ctx_(ctx) { ++ctx_.objectDepth; }
    ~DepthScope() { --ctx_.objectDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

  private:
    ReadContext& ctx_;
};

// A template's file is read at the level of the object that instances it, one template deeper.
void EnterTemplate(ReadContext& templateCtx, const ReadContext& from) {
    templateCtx.objectDepth = from.objectDepth;
    templateCtx.templateDepth = from.templateDepth + 1;
}

// Checked again where a template is checked: templates held by fields validate inside the
// validation of their holder.
void CheckTemplateDepth(const ReadContext& ctx) {
    if (ctx.templateDepth >= ContentLimits::kMaxTemplateDepth)
        ctx.Fail("templates nest deeper than " + std::to_string(ContentLimits::kMaxTemplateDepth) +
                 " levels");
}

SceneObject& TreeBuilder::Build(const Json& j, Transform* parent, ReadContext& ctx,
                                const std::string& pathPrefix) {
    if (!j.is_object()) ctx.Fail("expected an object");
    if (ctx.objectDepth >= ContentLimits::kMaxObjectDepth)
        ctx.Fail("objects nest deeper than " + std::to_string(ContentLimits::kMaxObjectDepth) +
                 " levels");
    if (j.contains("template")) return BuildInstance(j, parent, ctx, pathPrefix);
    return BuildPlain(j, parent, ctx, pathPrefix);
}

void TreeBuilder::ApplyObjectSettings(const Json& j, SceneObject& o, ReadContext& ctx,
                                      bool allowName) {
    auto read = [&](const char* key, auto& out) {
        if (!j.contains(key)) return false;
        PathScope scope(ctx, key);
        ReadValue(j[key], out, ctx);
        return true;
    };
    std::string text;
    if (allowName && read("name", text)) o.SetName(text);
    if (read("tag", text)) o.SetTag(text);
    int layer = 0;
    if (read("layer", layer)) {
        if (layer < 0 || layer > 31) {
            PathScope scope(ctx, "layer");
            ctx.Fail("layer must be in 0..31");
        }
        o.SetLayer(layer);
    }
    bool flag = true;
    if (read("active", flag)) o.SetActive(flag);
    if (read("keep", flag) && flag) {
        world_.DontDestroyOnLoad(o);
        kept_ = true;
    }
    Vector3 v{0.0f};
    if (read("position", v)) o.GetTransform().SetLocalPosition(v);
    Quaternion q = IdentityRotation();
    if (read("rotation", q)) o.GetTransform().SetLocalRotation(q);
    if (read("scale", v)) o.GetTransform().SetLocalScale(v);
}

void TreeBuilder::AddComponents(const Json& list, SceneObject& o, ReadContext& ctx) {
    PathScope scope(ctx, "components");
    if (!list.is_array()) ctx.Fail("expected an array of components");
    for (std::size_t i = 0; i < list.size(); ++i) {
        PathScope item(ctx, i);
        const Json& cj = list[i];
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            ctx.Fail("a component needs a \"type\" string");
        std::string typeName = cj["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type || !type->makeComponent) {
            PathScope t(ctx, "type");
            ctx.Fail("unknown component type '" + typeName + "'");
        }
        Component* c = o.AddComponent(*type);
        if (recording_) added_.push_back(c);
        if (cj.contains("enabled")) {
            PathScope e(ctx, "enabled");
            bool enabled = true;
            ReadValue(cj["enabled"], enabled, ctx);
            c->SetEnabled(enabled);
        }
        pending_.push_back({c, &cj, &ctx, ctx.Segments()});
    }
}

void TreeBuilder::OverrideComponents(const Json& byType, SceneObject& o, ReadContext& ctx) {
    PathScope scope(ctx, "components");
    for (auto& [typeName, fields] : byType.items()) {
        PathScope item(ctx, typeName);
        if (!fields.is_object()) ctx.Fail("expected an object of field values");
        Component* target = nullptr;
        for (auto& c : o.Components())
            if (c->Type().name == typeName) {
                target = c.get();
                break;
            }
        if (!target)
            ctx.Fail("the template has no " + typeName + " on '" + o.Name() + "' to override");
        if (fields.contains("enabled")) {
            PathScope e(ctx, "enabled");
            bool enabled = true;
            ReadValue(fields["enabled"], enabled, ctx);
            target->SetEnabled(enabled);
        }
        pending_.push_back({target, &fields, &ctx, ctx.Segments()});
    }
}

SceneObject& TreeBuilder::BuildPlain(const Json& j, Transform* parent, ReadContext& ctx,
                                     const std::string& pathPrefix) {
    CheckKeys(j, PlainKeys(), ctx);
    std::string name = "Object";
    if (j.contains("name")) {
        PathScope scope(ctx, "name");
        ReadValue(j["name"], name, ctx);
    }
    if (++objectsBuilt_ > ContentLimits::kMaxObjectsPerLoad)
        ctx.Fail("makes more than " + std::to_string(ContentLimits::kMaxObjectsPerLoad) +
                 " objects in one load");
    SceneObject& o = world_.NewObject(name);
    if (recording_) built_.push_back(&o);
    if (parent) o.GetTransform().SetParent(parent, false);
    ApplyObjectSettings(j, o, ctx, false);
    std::string path = pathPrefix.empty() ? name : pathPrefix + "/" + name;
    ctx.objectsByPath.try_emplace(path, &o);
    if (j.contains("components")) AddComponents(j["components"], o, ctx);
    BuildChildren(j, o, ctx, path);
    return o;
}

void TreeBuilder::BuildChildren(const Json& j, SceneObject& o, ReadContext& ctx,
                                const std::string& path) {
    if (!j.contains("children")) return;
    PathScope scope(ctx, "children");
    DepthScope deeper(ctx);
    const Json& children = j["children"];
    if (!children.is_array()) ctx.Fail("expected an array of objects");
    for (std::size_t i = 0; i < children.size(); ++i) {
        PathScope item(ctx, i);
        Build(children[i], &o.GetTransform(), ctx, path);
    }
}

void TreeBuilder::RegisterSubtree(SceneObject& o, const std::string& path, ReadContext& ctx) {
    ctx.objectsByPath.try_emplace(path, &o);
    for (Transform* child : o.GetTransform().Children())
        RegisterSubtree(child->Object(), path + "/" + child->Object().Name(), ctx);
}

SceneObject& TreeBuilder::BuildInstance(const Json& j, Transform* parent, ReadContext& ctx,
                                        const std::string& pathPrefix) {
    CheckKeys(j, InstanceKeys(), ctx);
    std::shared_ptr<Template> tmpl;
    SceneObject* first = nullptr;  // the template's tree of this instance
    {
        PathScope scope(ctx, "template");
        if (ctx.templateDepth >= ContentLimits::kMaxTemplateDepth)
            ctx.Fail("templates nest deeper than " +
                     std::to_string(ContentLimits::kMaxTemplateDepth) + " levels");
        ReadAssetPath(j["template"], tmpl, ctx, "template");
        // A null reference is allowed for template fields, but an instance needs one.
        if (!tmpl) ctx.Fail("expected a template path under content/");
        if (!tmpl->validated) {
            if (recording_) nested_.push_back(tmpl);
            first = &BuildFirstInstance(*tmpl, parent, ctx);
        } else {
            if (std::find(instancing_.begin(), instancing_.end(), tmpl.get()) != instancing_.end())
                ctx.Fail("template '" + tmpl->AssetPath() + "' contains itself");
            if (recording_) nested_.push_back(tmpl);
        }
    }
    if (!first) {
        // The template's own references resolve inside the template file.
        auto tctx = std::make_unique<ReadContext>(tmpl->AssetPath(), &world_);
        ReadContext& templateCtx = *tctx;
        EnterTemplate(templateCtx, ctx);
        templateContexts_.push_back(std::move(tctx));
        templateCtx.Push("object");
        instancing_.push_back(tmpl.get());
        first = &Build(tmpl->object, parent, templateCtx, "");
        instancing_.pop_back();
        templateCtx.Pop();
    }
    SceneObject& o = *first;

    // Overrides from the instancing file, resolved in that file.
    ApplyObjectSettings(j, o, ctx, true);
    std::string path = pathPrefix.empty() ? o.Name() : pathPrefix + "/" + o.Name();
    RegisterSubtree(o, path, ctx);
    if (j.contains("components")) {
        if (j["components"].is_object())
            OverrideComponents(j["components"], o, ctx);
        else
            AddComponents(j["components"], o, ctx);
    }
    if (j.contains("overrides")) {
        PathScope scope(ctx, "overrides");
        const Json& overrides = j["overrides"];
        if (!overrides.is_object()) ctx.Fail("expected an object of child paths");
        for (auto& [childPath, values] : overrides.items()) {
            PathScope item(ctx, childPath);
            Transform* child = o.GetTransform().Find(childPath);
            if (!child) ctx.Fail("the template has no child '" + childPath + "'");
            if (!values.is_object()) ctx.Fail("expected an object");
            for (auto& [key, v] : values.items()) {
                (void)v;
                if (key != "tag" && key != "layer" && key != "active" && key != "position" &&
                    key != "rotation" && key != "scale" && key != "components") {
                    PathScope k(ctx, key);
                    ctx.Fail("unknown key '" + key + "'");
                }
            }
            ApplyObjectSettings(values, child->Object(), ctx, false);
            if (values.contains("components")) {
                if (!values["components"].is_object())
                    ctx.Fail("components of an override must be an object by type");
                OverrideComponents(values["components"], child->Object(), ctx);
            }
        }
    }
    BuildChildren(j, o, ctx, path);
    return o;
}

SceneObject& TreeBuilder::BuildTemplateTree(const Template& tmpl, Transform* parent,
                                            const ReadContext& from, ReadContext& tctx,
                                            std::shared_ptr<const TemplateCopyPlan>* plan) {
    EnterTemplate(tctx, from);
    tctx.Push("object");
    if (plan) StartRecording();
    SceneObject& o = Build(tmpl.object, parent, tctx, "");
    if (plan) *plan = Record(o, tctx);
    ApplyFields();
    return o;
}

SceneObject& TreeBuilder::BuildFirstInstance(Template& tmpl, Transform* parent, ReadContext& ctx) {
    // The template's check (see ValidateTemplate) builds what this instance would: its build is
    // kept as the instance instead of being thrown away and built again. Its fields are set
    // already; they stay listed here, so the instance's overrides come after them and the
    // scene's required fields and checks see them as they would a tree built in this builder.
    // No copy plan is recorded: most templates a scene instances are never copied while it
    // runs (the first copy records one), and recording the interface's would cost more than
    // reading it.
    CheckTemplateDepth(ctx);
    tmpl.validated = true;  // before building, so a template may refer to itself
    std::size_t mark = world_.UnbornMark();
    SceneObject* root = nullptr;
    try {
        TreeBuilder check(world_);
        // What it makes joins this builder's record, when this build is recorded.
        if (recording_) check.StartRecording();
        auto tctx = std::make_unique<ReadContext>(tmpl.AssetPath(), &world_);
        SceneObject& o = check.BuildTemplateTree(tmpl, parent, ctx, *tctx, nullptr);
        for (PendingFields& p : check.pending_) pending_.push_back(std::move(p));
        templateContexts_.push_back(std::move(tctx));
        for (auto& c : check.templateContexts_) templateContexts_.push_back(std::move(c));
        if (recording_) {
            built_.insert(built_.end(), check.built_.begin(), check.built_.end());
            added_.insert(added_.end(), check.added_.begin(), check.added_.end());
            nested_.insert(nested_.end(), check.nested_.begin(), check.nested_.end());
        }
        kept_ = kept_ || check.kept_;
        objectsBuilt_ += check.objectsBuilt_;
        root = &o;
    } catch (const ContentError& e) {
        world_.DiscardUnbornSince(mark);
        tmpl.validated = false;
        ctx.Fail(std::string("invalid template: ") + e.what());
    }
    // The template is sound; it is this load that makes too many.
    if (objectsBuilt_ > ContentLimits::kMaxObjectsPerLoad)
        ctx.Fail("makes more than " + std::to_string(ContentLimits::kMaxObjectsPerLoad) +
                 " objects in one load");
    return *root;
}

std::shared_ptr<const TemplateCopyPlan> TreeBuilder::Record(SceneObject& root,
                                                            ReadContext& rootCtx) const {
    if (built_.empty() || built_.front() != &root) return nullptr;
    auto plan = std::make_shared<TemplateCopyPlan>();
    std::unordered_map<const SceneObject*, std::size_t> nodeOf;
    for (std::size_t i = 0; i < built_.size(); ++i) nodeOf.emplace(built_[i], i);
    for (std::size_t i = 0; i < built_.size(); ++i) {
        const SceneObject& o = *built_[i];
        const Transform& t = o.GetTransform();
        TemplateCopyPlan::Node n;
        n.name = o.Name();
        n.tag = o.Tag();
        n.layer = o.Layer();
        n.active = o.ActiveSelf();
        n.position = t.LocalPosition();
        n.rotation = t.LocalRotation();
        n.scale = t.LocalScale();
        if (i > 0) {
            auto p = t.Parent() ? nodeOf.find(&t.Parent()->Object()) : nodeOf.end();
            if (p == nodeOf.end() || p->second >= i) return nullptr;
            n.parent = p->second;
        }
        // A copy parents each object as it makes it, so children come in creation order.
        std::size_t last = i;
        for (const Transform* child : t.Children()) {
            auto c = nodeOf.find(&child->Object());
            if (c == nodeOf.end() || c->second <= last) return nullptr;
            last = c->second;
        }
        plan->nodes.push_back(std::move(n));
    }
    std::unordered_map<const Component*, std::size_t> componentOf;
    for (Component* c : added_) {
        auto node = nodeOf.find(&c->Object());
        if (node == nodeOf.end()) return nullptr;
        componentOf.emplace(c, plan->components.size());
        plan->components.push_back({node->second, &c->Type(), c->Enabled()});
    }
    // Every component was added by the build itself, none by another's construction.
    std::size_t owned = 0;
    for (const SceneObject* o : built_) owned += o->Components().size();
    if (owned != added_.size()) return nullptr;

    std::unordered_map<const ReadContext*, std::size_t> fileOf;
    auto addFile = [&](const ReadContext& ctx) {
        fileOf.emplace(&ctx, plan->files.size());
        TemplateCopyPlan::File f;
        f.name = ctx.File();
        // Depths relative to the template's own file: a copy is made at the top of no file.
        f.objectDepth = ctx.objectDepth - rootCtx.objectDepth;
        f.templateDepth = ctx.templateDepth - rootCtx.templateDepth;
        for (auto& [path, object] : ctx.objectsByPath) {
            auto node = nodeOf.find(object);
            if (node != nodeOf.end()) f.nodesByPath.emplace(path, node->second);
        }
        plan->files.push_back(std::move(f));
    };
    addFile(rootCtx);
    for (auto& ctx : templateContexts_) addFile(*ctx);

    std::unordered_set<const Component*> checked;
    for (const PendingFields& p : pending_) {
        auto component = componentOf.find(p.component);
        auto file = fileOf.find(p.ctx);
        if (component == componentOf.end() || file == fileOf.end()) return nullptr;
        const TypeInfo& type = p.component->Type();
        for (auto& [key, value] : p.fields->items()) {
            if (key == "type" || key == "enabled") continue;
            auto setter = type.fields.find(key);
            if (setter == type.fields.end()) return nullptr;
            plan->fields.push_back({component->second, file->second, &setter->second, &value});
        }
    }
    for (const PendingFields& p : pending_)
        if (p.component->Type().check && checked.insert(p.component).second)
            plan->checks.push_back({componentOf.at(p.component), fileOf.at(p.ctx)});
    plan->keep = kept_;
    plan->nested = nested_;
    plan->assetGeneration = AssetDatabase::Get().Generation();
    return plan;
}

// Runs a build; on a content error discards everything it built and rethrows. `build` applies
// the fields itself (TreeBuilder::ApplyFields) while the read contexts it made are alive.
template <class Fn>
std::vector<SceneObject*> GuardedBuild(World& world, Fn&& build) {
    std::size_t mark = world.UnbornMark();
    std::vector<SceneObject*> roots;
    try {
        TreeBuilder builder(world);
        build(builder, roots);
    } catch (...) {
        world.DiscardUnbornSince(mark);
        throw;
    }
    return roots;
}

}  // namespace

std::string Template::RootName() const {
    if (object.is_object() && object.contains("name") && object["name"].is_string())
        return object["name"].get<std::string>();
    return name;
}

std::vector<const TypeInfo*> Template::RootComponentTypes() const {
    std::vector<const TypeInfo*> types;
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
        return types;
    for (const Json& c : object["components"])
        if (c.is_object() && c.contains("type") && c["type"].is_string())
            if (const TypeInfo* type = TypeRegistry::Get().Find(c["type"].get<std::string>()))
                types.push_back(type);
    return types;
}

const Json* Template::RootField(const TypeInfo& type, std::string_view field,
                                std::vector<std::string>& path) const {
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
        return nullptr;
    const Json& list = object["components"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string() ||
            TypeRegistry::Get().Find(c["type"].get<std::string>()) != &type)
            continue;
        auto it = c.find(std::string(field));
        if (it == c.end()) return nullptr;
        path = {"object", "components", std::to_string(i), std::string(field)};
        return &*it;
    }
    return nullptr;
}

void ValidateTemplate(Template& tmpl, ReadContext& ctx) {
    if (tmpl.validated || !ctx.GetWorld()) return;
    CheckTemplateDepth(ctx);
    tmpl.validated = true;  // before building, so a template may refer to itself
    try {
        World& world = *ctx.GetWorld();
        std::size_t mark = world.UnbornMark();
        // The check's build is what a first copy would build: it becomes the copy plan, so
        // the template's JSON is walked once in all.
        std::shared_ptr<const TemplateCopyPlan> recorded;
        GuardedBuild(world, [&](TreeBuilder& b, std::vector<SceneObject*>& r) {
            ReadContext tctx(tmpl.AssetPath(), ctx.GetWorld());
            r.push_back(&b.BuildTemplateTree(tmpl, nullptr, ctx, tctx, &recorded));
        });
        world.DiscardUnbornSince(mark);
        TemplateCheck::KeepPlan(tmpl, std::move(recorded));
    } catch (const ContentError& e) {
        tmpl.validated = false;
        ctx.Fail(std::string("invalid template: ") + e.what());
    }
}

namespace {
using Pose = std::optional<std::pair<Vector3, Quaternion>>;

// A copy from the template's plan; nullptr, with nothing left behind, when the plan is out of
// date or a value fails (the JSON build then says why).
SceneObject* CopyFromPlan(World& world, const TemplateCopyPlan& plan, Transform* parent,
                          const Pose& pose) {
    if (plan.assetGeneration != AssetDatabase::Get().Generation()) return nullptr;
    std::size_t mark = world.UnbornMark();
    try {
        SceneObject& root = plan.Build(world, parent, pose);
        world.GoLive({&root});
        return &root;
    } catch (const ContentError&) {
        world.DiscardUnbornSince(mark);
        return nullptr;
    }
}

SceneObject* InstantiateWithPose(World& world, const Template& tmpl,
                                 std::shared_ptr<const TemplateCopyPlan>& plan, Transform* parent,
                                 const Pose& pose) {
    if (plan)
        if (SceneObject* copy = CopyFromPlan(world, *plan, parent, pose)) return copy;
    try {
        std::shared_ptr<const TemplateCopyPlan> recorded;
        auto roots = GuardedBuild(world, [&](TreeBuilder& b, std::vector<SceneObject*>& r) {
            ReadContext ctx(tmpl.AssetPath(), &world);
            ctx.Push("object");
            b.StartRecording();
            SceneObject& o = b.Build(tmpl.object, parent, ctx, "");
            r.push_back(&o);
            recorded = b.Record(o, ctx);
            if (pose) o.GetTransform().SetPositionAndRotation(pose->first, pose->second);
            b.ApplyFields();
        });
        plan = std::move(recorded);
        world.GoLive(roots);
        return roots.front();
    } catch (const ContentError& e) {
        Log::Error(std::string("Instantiate: ") + e.what());
        return nullptr;
    }
}
}  // namespace

SceneObject* World::Instantiate(const Template& tmpl, Transform* parent) {
    return InstantiateWithPose(*this, tmpl, tmpl.copyPlan_, parent, std::nullopt);
}

SceneObject* World::Instantiate(const Template& tmpl, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    return InstantiateWithPose(*this, tmpl, tmpl.copyPlan_, parent,
                               std::make_pair(position, rotation));
}

bool World::LoadSceneNow(const std::string& scenePath, std::string* error) {
    std::vector<SceneObject*> roots;
    try {
        // A path that exists as given is used as is; otherwise it is looked up under content/.
        std::filesystem::path direct(scenePath);
        Json scene;
        if (std::filesystem::is_regular_file(direct)) {
            scene = ParseContentJson(ReadContentFile(direct, scenePath), scenePath);
        } else if (direct.is_absolute() || scenePath.starts_with("./") ||
                   scenePath.starts_with("../")) {
            throw ContentError(scenePath, "", "cannot read the scene file");
        } else {
            scene = AssetDatabase::Get().ReadJson(scenePath);
        }
        ReadContext ctx(scenePath, this);
        if (!scene.is_object()) ctx.Fail("a scene file is an object with \"objects\"");
        for (auto& [key, value] : scene.items()) {
            (void)value;
            if (key != "type" && key != "objects" && key != "name" && key != "description") {
                PathScope k(ctx, key);
                ctx.Fail("unknown key '" + key + "'");
            }
        }
        if (scene.contains("type") && scene["type"] != "Scene") {
            PathScope k(ctx, "type");
            ctx.Fail("expected \"Scene\"");
        }
        if (!scene.contains("objects") || !scene["objects"].is_array()) {
            PathScope k(ctx, "objects");
            ctx.Fail("expected an array of objects");
        }
        roots = GuardedBuild(*this, [&](TreeBuilder& b, std::vector<SceneObject*>& r) {
            PathScope k(ctx, "objects");
            const Json& objects = scene["objects"];
            for (std::size_t i = 0; i < objects.size(); ++i) {
                PathScope item(ctx, i);
                r.push_back(&b.Build(objects[i], nullptr, ctx, ""));
            }
            b.ApplyFields(true);
        });
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return false;
    }
    UnloadScene();
    activeScenePath_ = scenePath;
    activeSceneIndex_ = -1;
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == scenePath) activeSceneIndex_ = static_cast<int>(i);
    GoLive(roots);
    return true;
}

}  // namespace sr
