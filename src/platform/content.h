// Content is data: the per-type field reflection table, reading field values from JSON, the
// asset database (data assets, templates, sounds, textures under content/) and content errors.
//
// [SECTION] Errors and read context
// [SECTION] Limits
// [SECTION] Assets and templates
// [SECTION] Field readers (ReadValue overloads; add your own for new field types)
// [SECTION] Type registry and builder
//
// A component type registers once:
//     TypeRegistry::Get().Register<PlayerController>("PlayerController", [](auto& t) {
//         t.Field("BoxSize", &PlayerController::BoxSize)
//          .Call("EnableSound", &PlayerController::EnableSound);
//     });
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace sr {

using Json = nlohmann::json;
class SceneObject;
class Transform;
class Component;
class World;
struct TemplateCopyPlan;

// ---------------------------------------------------------------------------------------------
// [SECTION] Errors and read context
// ---------------------------------------------------------------------------------------------

// A content error names the file and the JSON path of the offending value.
class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string jsonPath, const std::string& message)
        : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message),
          file_(std::move(file)),
          jsonPath_(std::move(jsonPath)) {}
    [[nodiscard]] const std::string& File() const { return file_; }
    [[nodiscard]] const std::string& JsonPath() const { return jsonPath_; }

  private:
    std::string file_;
    std::string jsonPath_;
};

// Where a value is being read: the file, the JSON path, and the objects of that file by path.
class ReadContext {
  public:
    ReadContext(std::string file, World* world) : file_(std::move(file)), world_(world) {}

    [[noreturn]] void Fail(const std::string& message) const {
        throw ContentError(file_, Path(), message);
    }
    [[nodiscard]] std::string Path() const;
    void Push(std::string segment) { path_.push_back(std::move(segment)); }
    [[nodiscard]] const std::vector<std::string>& Segments() const { return path_; }
    // Copied into the strings already held, so setting a path again and again allocates little.
    void SetSegments(const std::vector<std::string>& segments) {
        path_.assign(segments.begin(), segments.end());
    }
    void Push(std::size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }
    [[nodiscard]] const std::string& File() const { return file_; }
    [[nodiscard]] World* GetWorld() const { return world_; }

    // How deep the object being built sits, counting the levels of the files that instance
    // this one, and how many templates enclose it; the loader keeps both within ContentLimits.
    int objectDepth = 0;
    int templateDepth = 0;

    // Objects of the file being built, by their path from the file's top ("Player/Graphics").
    std::unordered_map<std::string, SceneObject*> objectsByPath;
    [[nodiscard]] SceneObject& ObjectAt(const std::string& path) const;
    // While a template copy is built from its recorded plan the file's objects are found here
    // instead: the path's index into `copyObjects`, so a copy fills no map of its own.
    const std::unordered_map<std::string, std::size_t>* copyPaths = nullptr;
    const std::vector<SceneObject*>* copyObjects = nullptr;

  private:
    std::string file_;
    World* world_;
    std::vector<std::string> path_;
};

// Pushes a JSON path segment for the lifetime of the scope.
class PathScope {
  public:
    template <class S>
    PathScope(ReadContext& ctx, S segment) : ctx_(ctx) {
        ctx_.Push(segment);
    }
    ~PathScope() { ctx_.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

  private:
    ReadContext& ctx_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Limits
// ---------------------------------------------------------------------------------------------

// Bounds on the work one file may ask for, so that any content loads, or fails with a content
// error, in bounded time and memory. docs/content.md lists them for authors.
struct ContentLimits {
    static constexpr std::size_t kMaxFileBytes = 16u << 20;  // one JSON file
    static constexpr int kMaxJsonDepth = 200;                // arrays and objects inside each other
    static constexpr int kMaxObjectDepth = 64;        // objects inside objects, across templates
    static constexpr int kMaxTemplateDepth = 16;      // templates instanced inside templates
    static constexpr int kMaxObjectsPerLoad = 50000;  // objects one scene load or instance makes
};

// Reads a content file of at most kMaxFileBytes; throws ContentError naming `name`.
std::string ReadContentFile(const std::filesystem::path& file, const std::string& name);
// Parses JSON (comments allowed) nested at most kMaxJsonDepth deep; a syntax error, a number
// out of range or too deep a nesting throws ContentError with the JSON path where it happened.
Json ParseContentJson(const std::string& text, const std::string& name);

// ---------------------------------------------------------------------------------------------
// [SECTION] Assets and templates
// ---------------------------------------------------------------------------------------------

// A data asset is shared by reference, loaded once per path. JSON assets name their type:
//     { "type": "HyperAudioEvent", "Clip": "sounds/gem.wav", "Volume": 0.8 }
class Asset {
  public:
    virtual ~Asset() = default;
    [[nodiscard]] const std::string& AssetPath() const { return assetPath_; }
    std::string name;  // file name without extension unless the asset sets one

  private:
    friend class AssetDatabase;
    std::string assetPath_;
};

// A template (prefab): a JSON object tree that World::Instantiate builds fresh copies of.
//     { "type": "Template", "object": { "name": "Box", "components": [ ... ] } }
// The load-time check (or else the first copy) records what building the tree made, and copies
// repeat that record instead of reading the JSON again, so `object` is not changed once the
// template is checked or instanced. Where a scene instances a template not checked yet, the
// check's build is that instance.
class Template : public Asset {
  public:
    Json object;
    bool validated = false;

    // Questions about the root object without building it, answered as the loader reads it.
    // The root's "name", else the asset's name.
    [[nodiscard]] std::string RootName() const;
    // The registered types of the root's components, in file order (the loader reports unknown
    // ones when the template is referenced).
    [[nodiscard]] std::vector<const TypeInfo*> RootComponentTypes() const;
    // Reads the value the root's component of `type` sets for `field` into `out`; false, with
    // `out` unchanged, when the template leaves the field at its default. A bad value is a
    // ContentError naming the file and JSON path.
    template <class V>
    bool RootFieldValue(const TypeInfo& type, std::string_view field, V& out) const;

  private:
    friend class World;
    friend void ValidateTemplate(Template& tmpl, ReadContext& ctx);
    friend struct TemplateCheck;
    // The JSON value of that field and its path segments, or nullptr.
    const Json* RootField(const TypeInfo& type, std::string_view field,
                          std::vector<std::string>& path) const;
    // Recorded by the load-time check or the first copy (see the loader); shared by every
    // world of the process.
    mutable std::shared_ptr<const TemplateCopyPlan> copyPlan_;
};

class AssetDatabase {
  public:
    // The engine's documented singleton: one content root per process.
    static AssetDatabase& Get();

    void SetContentRoot(std::filesystem::path root);
    [[nodiscard]] const std::filesystem::path& ContentRoot() const { return root_; }
    [[nodiscard]] std::filesystem::path Resolve(const std::string& contentPath) const;

    // Loads (or returns the cached) asset at a path under content/. Throws ContentError.
    template <class T>
    std::shared_ptr<T> Load(const std::string& contentPath);

    // Reads a JSON file under content/; throws ContentError naming the file on failure.
    Json ReadJson(const std::string& contentPath) const;

    // Loaders for non-JSON asset types (sounds, textures), by C++ type.
    using Loader = std::function<std::shared_ptr<void>(const std::string& contentPath)>;
    template <class T>
    void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&)> loader) {
        loaders_[typeid(T)] = [loader](const std::string& p) -> std::shared_ptr<void> {
            return loader(p);
        };
    }

    void Clear();  // forget cached assets (tests, the reload key)
    // Renewed whenever cached assets are forgotten, so what was recorded from them is redone.
    [[nodiscard]] std::uint64_t Generation() const { return generation_; }

    std::shared_ptr<Asset> LoadJsonAsset(const std::string& contentPath);
    std::shared_ptr<void> LoadWithLoader(const std::string& contentPath, std::type_index type);

  private:
    std::filesystem::path root_;
    std::uint64_t generation_ = 0;
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> asset;
    };
    std::unordered_map<std::string, Entry> cache_;
    std::unordered_map<std::type_index, Loader> loaders_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Field readers
// ---------------------------------------------------------------------------------------------

void ReadValue(const Json& j, bool& out, ReadContext& ctx);
void ReadValue(const Json& j, int& out, ReadContext& ctx);
void ReadValue(const Json& j, float& out, ReadContext& ctx);
void ReadValue(const Json& j, double& out, ReadContext& ctx);
void ReadValue(const Json& j, std::string& out, ReadContext& ctx);
void ReadValue(const Json& j, Vector2& out, ReadContext& ctx);
void ReadValue(const Json& j, Vector3& out, ReadContext& ctx);
void ReadValue(const Json& j, Vector4& out,
               ReadContext& ctx);  // also colours: [r,g,b,a], "#rrggbb"
void ReadValue(const Json& j, Quaternion& out, ReadContext& ctx);  // Euler degrees [x, y, z]

// A layer mask: an integer bit mask, or a list of layer numbers.
struct LayerMask {
    std::uint32_t value = 0;
    [[nodiscard]] bool Contains(int layer) const { return (value >> layer) & 1u; }
};
void ReadValue(const Json& j, LayerMask& out, ReadContext& ctx);

void ReadValue(const Json& j, Ref<SceneObject>& out, ReadContext& ctx);
void ReadValue(const Json& j, Ref<Transform>& out, ReadContext& ctx);
Component* ResolveComponentRef(const Json& j, ReadContext& ctx, const std::type_info& type,
                               const std::function<Component*(SceneObject&)>& pick);

template <class T>
requires std::is_base_of_v<Component, T>
void ReadValue(const Json& j, Ref<T>& out, ReadContext& ctx);

// A reference to an asset: its path under content/, or null. `kind` names it in errors.
template <class T>
void ReadAssetPath(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx, const char* kind) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) ctx.Fail(std::string("expected a ") + kind + " path under content/");
    try {
        out = AssetDatabase::Get().template Load<T>(j.template get_ref<const std::string&>());
    } catch (const ContentError& e) {
        ctx.Fail(std::string("cannot load ") + kind + ": " + e.what());
    }
}

template <class T>
requires std::is_base_of_v<Asset, T>
void ReadValue(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
    ReadAssetPath(j, out, ctx, "asset");
}

template <class T>
void ReadValue(const Json& j, std::vector<T>& out, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array");
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope scope(ctx, i);
        ReadValue(j[i], out[i], ctx);
    }
}

// Reads a JSON object into a plain record, one reader per key; unknown keys are errors:
//     ReadRecord(j, ctx, "an event", {{"time", Into(e.time, ctx)}, {"name", Into(e.name, ctx)}});
using KeyReader = std::function<void(const Json& value)>;
void ReadRecord(const Json& j, ReadContext& ctx, const char* what,
                std::initializer_list<std::pair<const char*, KeyReader>> keys);
template <class T>
KeyReader Into(T& out, ReadContext& ctx) {
    return [&out, &ctx](const Json& value) { ReadValue(value, out, ctx); };
}

// The values an enum read from JSON may take, as integers: specialise it beside the enum.
//     template <> struct EnumRange<ClipType> { static constexpr int min = 0, max = 1; };
template <class E>
struct EnumRange;

template <class E>
requires std::is_enum_v<E>
void ReadValue(const Json& j, E& out, ReadContext& ctx) {
    using Range = EnumRange<E>;
    int v = 0;
    ReadValue(j, v, ctx);
    if (v < Range::min || v > Range::max)
        ctx.Fail("expected a value from " + std::to_string(Range::min) + " to " +
                 std::to_string(Range::max) + ", not " + std::to_string(v));
    out = static_cast<E>(v);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Type registry and builder
// ---------------------------------------------------------------------------------------------

// The one argument an operation bound in content may take (a button's click, for example
// `OpenShopPanel(true)`).
struct CallArgument {
    enum class Kind { Bool, Int, Float, String };
    Kind kind = Kind::Bool;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// The per-frame handlers of a component type, as bits of TypeInfo::frameHandlers.
enum FrameHandler : std::uint32_t {
    kHandlesUpdate = 1u << 0,
    kHandlesFixedUpdate = 1u << 1,
    kHandlesLateUpdate = 1u << 2,
};
inline constexpr std::uint32_t kEveryFrameHandler =
    kHandlesUpdate | kHandlesFixedUpdate | kHandlesLateUpdate;

// A type overrides a handler when naming it through the type finds another class's function
// than Component's own (decided at compile time, so no handler is ever called to find out).
template <class T>
constexpr std::uint32_t FrameHandlersOf() {
    std::uint32_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        bits |= kHandlesUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        bits |= kHandlesFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        bits |= kHandlesLateUpdate;
    return bits;
}

class TypeInfo {
  public:
    using FieldSetter = std::function<void(void* object, const Json& value, ReadContext& ctx)>;
    using Operation = std::function<void(Component& component)>;
    struct ArgumentOperation {
        CallArgument::Kind kind;
        std::function<void(Component& component, const CallArgument& argument)> call;
    };

    std::string name;
    const std::type_info* cppType = nullptr;
    int executionOrder = 0;  // lower runs first
    // Which per-frame handlers the type overrides (FrameHandler bits): a frame pass visits only
    // the components whose type has its bit.
    std::uint32_t frameHandlers = kEveryFrameHandler;
    bool isAsset = false;
    std::function<std::shared_ptr<Component>()> makeComponent;
    std::function<std::shared_ptr<Asset>()> makeAsset;
    std::map<std::string, FieldSetter, std::less<>> fields;
    std::map<std::string, Operation, std::less<>> operations;
    std::vector<std::string> required;  // fields a scene must set (see TypeBuilder::Required)
    std::map<std::string, ArgumentOperation, std::less<>> argumentOperations;
    // Runs once the whole file's fields are set (references resolved); fails the load with
    // ctx.Fail for content the type cannot work with. Empty for most types.
    std::function<void(void* object, ReadContext& ctx)> check;

    [[nodiscard]] const Operation* FindOperation(std::string_view op) const {
        auto it = operations.find(op);
        return it == operations.end() ? nullptr : &it->second;
    }
    [[nodiscard]] const ArgumentOperation* FindArgumentOperation(std::string_view op) const {
        auto it = argumentOperations.find(op);
        return it == argumentOperations.end() ? nullptr : &it->second;
    }
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(const std::string& name, M T::*member) {
        info_.fields[name] = [member](void* object, const Json& value, ReadContext& ctx) {
            ReadValue(value, static_cast<T*>(object)->*member, ctx);
        };
        return *this;
    }
    // A field read by a custom function (for derived state or validation).
    TypeBuilder& FieldFn(const std::string& name,
                         std::function<void(T&, const Json&, ReadContext&)> read) {
        info_.fields[name] = [read](void* object, const Json& value, ReadContext& ctx) {
            read(*static_cast<T*>(object), value, ctx);
        };
        return *this;
    }
    // An operation callable by name: timed calls, authored events and buttons.
    TypeBuilder& Call(const std::string& name, void (T::*op)()) {
        info_.operations[name] = [op](Component& c) { (static_cast<T&>(c).*op)(); };
        return *this;
    }
    // An operation with one argument, for controls bound in content.
    TypeBuilder& Call(const std::string& name, void (T::*op)(bool)) {
        return CallWith(name, CallArgument::Kind::Bool,
                        [op](T& t, const CallArgument& a) { (t.*op)(a.boolValue); });
    }
    TypeBuilder& Call(const std::string& name, void (T::*op)(int)) {
        return CallWith(name, CallArgument::Kind::Int,
                        [op](T& t, const CallArgument& a) { (t.*op)(a.intValue); });
    }
    TypeBuilder& Call(const std::string& name, void (T::*op)(float)) {
        return CallWith(name, CallArgument::Kind::Float,
                        [op](T& t, const CallArgument& a) { (t.*op)(a.floatValue); });
    }
    TypeBuilder& Call(const std::string& name, void (T::*op)(const std::string&)) {
        return CallWith(name, CallArgument::Kind::String,
                        [op](T& t, const CallArgument& a) { (t.*op)(a.stringValue); });
    }
    TypeBuilder& Call(const std::string& name, void (T::*op)(std::string)) {
        return CallWith(name, CallArgument::Kind::String,
                        [op](T& t, const CallArgument& a) { (t.*op)(a.stringValue); });
    }
    // A load-time rule over the finished object: `check` calls ctx.Fail for content the type
    // cannot work with, so run-time code may trust what it was given.
    TypeBuilder& Check(std::function<void(T&, ReadContext&)> check) {
        info_.check = [check](void* object, ReadContext& ctx) {
            check(*static_cast<T*>(object), ctx);
        };
        return *this;
    }
    // Fields a component cannot work without: a scene that leaves one unset (in the template or
    // the instance's overrides) fails to load, naming the file and the component's JSON path.
    TypeBuilder& Required(std::initializer_list<const char*> names) {
        for (const char* n : names) info_.required.emplace_back(n);
        return *this;
    }
    TypeBuilder& Order(int executionOrder) {
        info_.executionOrder = executionOrder;
        return *this;
    }

  private:
    TypeBuilder& CallWith(const std::string& name, CallArgument::Kind kind,
                          std::function<void(T&, const CallArgument&)> call) {
        info_.argumentOperations[name] = {
            kind, [call](Component& c, const CallArgument& a) { call(static_cast<T&>(c), a); }};
        return *this;
    }
    TypeInfo& info_;
};

class TypeRegistry {
  public:
    // The engine's documented singleton: types register once at start-up.
    static TypeRegistry& Get();

    template <class T>
    TypeInfo& Register(const std::string& name,
                       const std::function<void(TypeBuilder<T>&)>& describe = {}) {
        TypeInfo& info = Slot(typeid(T), name);
        info.cppType = &typeid(T);
        if constexpr (std::is_base_of_v<Asset, T>) {
            info.isAsset = true;
            info.makeAsset = [] { return std::make_shared<T>(); };
        } else {
            info.makeComponent = [] { return std::make_shared<T>(); };
            info.frameHandlers = FrameHandlersOf<T>();
        }
        TypeBuilder<T> builder(info);
        if (describe) describe(builder);
        return info;
    }
    // Another type's registration continues a base's (fields and operations are inherited).
    template <class Derived, class Base>
    void Inherit() {
        TypeInfo& d = Of<Derived>();
        const TypeInfo& b = Of<Base>();
        for (auto& [k, v] : b.fields) d.fields.emplace(k, v);
        for (auto& [k, v] : b.operations) d.operations.emplace(k, v);
        for (auto& [k, v] : b.argumentOperations) d.argumentOperations.emplace(k, v);
    }

    [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* Find(std::type_index type) const;
    // The registration of T. A type that was never registered is a programming error (a
    // missing Register call): it throws std::logic_error naming the C++ type.
    template <class T>
    [[nodiscard]] TypeInfo& Of() {
        auto it = byType_.find(typeid(T));
        if (it != byType_.end()) return *it->second;
        Unregistered(typeid(T));
    }

  private:
    [[noreturn]] static void Unregistered(std::type_index type);
    TypeInfo& Slot(std::type_index type, const std::string& name);
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
};

template <class T>
std::shared_ptr<T> AssetDatabase::Load(const std::string& contentPath) {
    // Most loads find the asset cached as what it is asked for: one look-up by path, which a
    // template's every copy pays for each asset its fields name. Anything else takes the long
    // way, which also says what is wrong.
    if (auto it = cache_.find(contentPath); it != cache_.end()) {
        const Entry& e = it->second;
        if (e.type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(e.asset);
        if constexpr (std::is_base_of_v<Asset, T>)
            if (e.type == std::type_index(typeid(Asset)))
                if (T* asset = dynamic_cast<T*>(static_cast<Asset*>(e.asset.get())))
                    return std::shared_ptr<T>(e.asset, asset);
    }
    if constexpr (std::is_base_of_v<Asset, T>) {
        if (loaders_.find(typeid(T)) == loaders_.end()) {
            auto asset = std::dynamic_pointer_cast<T>(LoadJsonAsset(contentPath));
            if (!asset)
                throw ContentError(contentPath, "/type",
                                   "asset is not a " + TypeRegistry::Get().Of<T>().name);
            return asset;
        }
    }
    return std::static_pointer_cast<T>(LoadWithLoader(contentPath, typeid(T)));
}

// Templates are checked once, when first referenced, so their errors surface at load time.
void ValidateTemplate(Template& tmpl, ReadContext& ctx);
inline void ReadValue(const Json& j, std::shared_ptr<Template>& out, ReadContext& ctx) {
    ReadAssetPath(j, out, ctx, "template");
    if (out) ValidateTemplate(*out, ctx);
}

template <class V>
bool Template::RootFieldValue(const TypeInfo& type, std::string_view field, V& out) const {
    std::vector<std::string> path;
    const Json* value = RootField(type, field, path);
    if (!value) return false;
    ReadContext ctx(AssetPath(), nullptr);
    ctx.SetSegments(path);
    ReadValue(*value, out, ctx);
    return true;
}

template <class T>
requires std::is_base_of_v<Component, T>
void ReadValue(const Json& j, Ref<T>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.Reset();
        return;
    }
    Component* c = ResolveComponentRef(j, ctx, typeid(T), [](SceneObject& o) -> Component* {
        return o.template GetComponent<T>();
    });
    out = c->template SelfRefAs<T>();
}

template <class T>
T* SceneObject::AddComponent() {
    return static_cast<T*>(AddComponent(TypeRegistry::Get().Of<T>()));
}

}  // namespace sr
