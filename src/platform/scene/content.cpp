// Field readers, the type registry and the asset database.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene/plain_json.h"
#include "platform/text_file.h"

namespace sr {

// --- read context ----------------------------------------------------------------------------

std::string ReadContext::Path() const {
    // Each segment gets its own leading slash, so the segments "objects" and "0" give
    // "/objects/0", and an empty path gives an empty string.
    std::string out;
    for (auto& s : path_) out += "/" + s;
    return out;
}

// Looks an object up in one of two tables. With copyPaths set, the path gives an index into
// copyObjects; otherwise objectsByPath holds the object itself. The loader fills objectsByPath
// with try_emplace, so of two objects with the same path the first one built is found. Both
// branches dereference the iterator after the test, which relies on Fail throwing.
SceneObject& ReadContext::ObjectAt(const std::string& path) const {
    if (copyPaths) {
        auto at = copyPaths->find(path);
        if (at == copyPaths->end()) Fail("no object at path '" + path + "' in this file");
        return *(*copyObjects)[at->second];
    }
    auto it = objectsByPath.find(path);
    if (it == objectsByPath.end()) Fail("no object at path '" + path + "' in this file");
    return *it->second;
}

// --- field readers ---------------------------------------------------------------------------

void ReadValue(const Json& j, bool& out, ReadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    out = j.get<bool>();
}

void ReadValue(const Json& j, int& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        // The test runs on the 64-bit value, before the cast can lose bits: 2147483648 is refused
        // here instead of turning into a negative int.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            ctx.Fail("integer out of the 32-bit range");
        out = static_cast<int>(v);
        return;
    }
    if (j.is_number_unsigned()) {
        auto v = j.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            ctx.Fail("integer out of the 32-bit range");
        out = static_cast<int>(v);
        return;
    }
    // A number stored as floating point ends here too, even when its value is whole.
    ctx.Fail("expected an integer");
}

namespace {
// The limit itself is in range. Infinity and NaN are not, since a comparison with NaN is false.
bool InFloatRange(double v) {
    return std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

// A JSON number as a float; one beyond the float range is an error rather than infinity.
float ToFloat(const Json& j, ReadContext& ctx) {
    // Read as a double first, because a value such as 1e39 still fits there and can be tested;
    // converting it straight to float would be undefined behaviour.
    double v = j.get<double>();
    if (!InFloatRange(v)) ctx.Fail("number out of the float range");
    return static_cast<float>(v);
}
}  // namespace

void ReadValue(const Json& j, float& out, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    out = ToFloat(j, ctx);
}

void ReadValue(const Json& j, double& out, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    out = j.get<double>();
}

void ReadValue(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string");
    out = j.get<std::string>();
}

namespace {
// Reads exactly N numbers into out[0] to out[N-1]. Callers pass the address of a vector's x, so
// the vector's members must lie one after another in memory. Elements are written as they are
// read, so a failure at a later one leaves the earlier ones changed.
template <int N>
void ReadNumbers(const Json& j, float* out, ReadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) ctx.Fail(std::string("expected ") + what);
    for (int i = 0; i < N; ++i) {
        const Json& item = j[static_cast<std::size_t>(i)];
        if (!item.is_number()) ctx.Fail(std::string("expected ") + what);
        const double v = item.get<double>();
        // The item's path is only needed for its error, and pushing it costs an allocation.
        if (!InFloatRange(v)) {
            PathScope scope(ctx, static_cast<std::size_t>(i));
            // Called for its error alone: the same range test fails again, now with the index on
            // the path, so the cast below only sees values in range.
            ToFloat(item, ctx);
        }
        out[i] = static_cast<float>(v);
    }
}

// Gives 0 to 15, or -1 for a character that is not a hex digit, which callers must test before
// combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void ReadValue(const Json& j, Vector2& out, ReadContext& ctx) {
    ReadNumbers<2>(j, &out.x, ctx, "an array of 2 numbers");
}

void ReadValue(const Json& j, Vector3& out, ReadContext& ctx) {
    ReadNumbers<3>(j, &out.x, ctx, "an array of 3 numbers");
}

void ReadValue(const Json& j, Vector4& out, ReadContext& ctx) {
    // A colour may be written as a hex string, as three numbers or as four. The string's bytes are
    // scaled to 0..1, while numbers in an array are taken as they are.
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // Alpha starts at 1, so the short form "#rrggbb", which fills only the first three parts,
        // is opaque.
        float parts[4] = {0, 0, 0, 1};
        // Pair i sits at characters 1 + 2i and 2 + 2i, after the '#'. A length of 7 gives three
        // rounds and 9 gives four, so parts is never overrun.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            // For example, "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502; "ff" gives
            // exactly 1.
            parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Vector4(parts[0], parts[1], parts[2], parts[3]);
        return;
    }
    // Three numbers leave w to be set to 1, as in the short hex form. Other lengths, and values
    // that are no array, fall through to the four-number read, whose error text names both
    // accepted lengths.
    if (j.is_array() && j.size() == 3) {
        ReadNumbers<3>(j, &out.x, ctx, "an array of 3 or 4 numbers");
        out.w = 1.0f;
        return;
    }
    ReadNumbers<4>(j, &out.x, ctx, "an array of 3 or 4 numbers");
}

// Rotations are written as three angles and converted here; an array of four quaternion components
// is refused by the length test.
void ReadValue(const Json& j, Quaternion& out, ReadContext& ctx) {
    Vector3 euler{0.0f};
    ReadNumbers<3>(j, &euler.x, ctx, "Euler angles in degrees [x, y, z]");
    out = EulerDegrees(euler);
}

void ReadValue(const Json& j, LayerMask& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        // Negative integers are accepted so that a mask can be written in signed form: -1 converts
        // to 0xFFFFFFFF, which selects all 32 layers.
        if (v < std::numeric_limits<int>::min() || v > 0xFFFFFFFFLL)
            ctx.Fail("layer mask out of range");
        out.value = static_cast<std::uint32_t>(v);
        return;
    }
    if (!j.is_array()) ctx.Fail("expected a layer mask: an integer or a list of layer numbers");
    // Cleared first because the loop only adds bits; an empty list therefore gives a mask with no
    // layers.
    out.value = 0;
    for (auto& layer : j) {
        if (!layer.is_number_integer() || layer.get<long long>() < 0 || layer.get<long long>() > 31)
            ctx.Fail("layer numbers are integers in 0..31");
        // The list [0, 3] gives 1 | 8 = 9, and a repeated number changes nothing. The shifted 1 is
        // unsigned so that layer 31 can use the top bit.
        out.value |= 1u << layer.get<int>();
    }
}

void ReadValue(const Json& j, Ref<SceneObject>& out, ReadContext& ctx) {
    // Null is a valid value meaning no object, and it clears whatever the reference held before,
    // for instance a template's value that an instance overrides.
    if (j.is_null()) {
        out.Reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected an object path");
    out = ctx.ObjectAt(j.get<std::string>()).SelfRef();
}

void ReadValue(const Json& j, Ref<Transform>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.Reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected an object path");
    out = ctx.ObjectAt(j.get<std::string>()).TransformRef();
}

// Finds the object at the path and lets pick choose the component on it. A JSON null is refused
// here, unlike in the object readers above, so a caller that allows null must handle it first. The
// type is used only to word the error.
Component* ResolveComponentRef(const Json& j, ReadContext& ctx, const std::type_info& type,
                               const std::function<Component*(SceneObject&)>& pick) {
    if (!j.is_string()) ctx.Fail("expected an object path");
    SceneObject& o = ctx.ObjectAt(j.get<std::string>());
    Component* c = pick(o);
    if (!c) {
        // An unregistered type has no registry name, so the message falls back to the compiler's
        // own name for it.
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(type));
        ctx.Fail("object '" + j.get<std::string>() + "' has no " +
                 (info ? info->name : std::string(type.name())));
    }
    return c;
}

// Hands each key of the object to the reader listed for it. A listed key that the JSON lacks is
// not an error: its reader is not called, so the target keeps the value it had.
void ReadRecord(const Json& j, ReadContext& ctx, const char* what,
                std::initializer_list<std::pair<const char*, KeyReader>> keys) {
    if (!j.is_object()) ctx.Fail(std::string("expected ") + what + " object");
    // Named values instead of a structured binding: lambdas capture those only from C++20
    // compilers newer than the web toolchain's.
    for (auto& item : j.items()) {
        const std::string& key = item.key();
        // Entered before the lookup, so the error for an unknown key and the errors of its reader
        // both carry the key in their path.
        PathScope scope(ctx, key);
        auto it =
            std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return key == k.first; });
        if (it == keys.end()) ctx.Fail("unknown key '" + key + "'");
        it->second(item.value());
    }
}

// --- type registry ---------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    // The initialiser of this static runs once, so the built-in types are present before any
    // caller receives the registry. It uses the local variable because calling Get() from inside
    // would enter this same initialisation again.
    static bool builtIns = [] {
        registry.Register<Template>("Template", [](TypeBuilder<Template>& t) {
            t.FieldFn("object", [](Template& tmpl, const Json& j, ReadContext& ctx) {
                // Only the outer shape is checked; the keys inside are checked when the tree is
                // built. LoadJsonAsset moves a proper object in by itself, so from there this
                // reader only sees values of another kind and reports them.
                if (!j.is_object()) ctx.Fail("a template's \"object\" is one object");
                tmpl.object = j;
            });
        });
        return true;
    }();
    (void)builtIns;
    return registry;
}

// Finds or creates the entry of a type and files it under the name. Registering a type again
// reuses the same TypeInfo, so pointers given out by Find stay valid.
TypeInfo& TypeRegistry::Slot(std::type_index type, const std::string& name) {
    auto it = byType_.find(type);
    // Each TypeInfo is held by a unique_ptr, so its address stays fixed as the map grows; byName_
    // keeps raw pointers to it.
    if (it == byType_.end()) it = byType_.emplace(type, std::make_unique<TypeInfo>()).first;
    TypeInfo& info = *it->second;
    // A type registered again under a new name gives up the old one, which would otherwise still
    // lead to it.
    if (!info.name.empty() && info.name != name) byName_.erase(info.name);
    info.name = name;
    byName_[name] = &info;
    return info;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// --- reading and parsing content files -------------------------------------------------------

std::string ReadContentFile(const std::filesystem::path& file, const std::string& name) {
    std::string why;
    auto text = ReadTextFile(file, ContentLimits::kMaxFileBytes, why);
    // The error is filed under the name the caller uses, while its text gives the path on disk
    // that was tried.
    if (!text) throw ContentError(name, "", "cannot read " + file.string() + " (" + why + ")");
    return std::move(*text);
}

namespace {
// Follows the parse with the JSON path of the value being read, so errors can name it.
class JsonPathTracker {
  public:
    // The parser callback: depth is the number of containers around the event's value.
    bool Event(int depth, Json::parse_event_t event, const Json& parsed, const std::string& name) {
        using E = Json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                // Counts the new container as an element of its parent before its own frame is
                // pushed; afterwards the parent would no longer be the last frame.
                BeginValue();
                // The depth excludes the container that is starting, so exactly kMaxJsonDepth may
                // be open at once. The path is taken without pending because BeginValue has
                // already counted this one.
                if (depth >= ContentLimits::kMaxJsonDepth)
                    throw ContentError(name, Path(false),
                                       "arrays and objects nest deeper than " +
                                           std::to_string(ContentLimits::kMaxJsonDepth) +
                                           " levels");
                frames_.push_back({event == E::array_start, 0, {}});
                break;
            case E::key:
                if (!frames_.empty()) frames_.back().key = parsed.get<std::string>();
                break;
            case E::value:
                BeginValue();
                break;
            case E::object_end:
            case E::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
        }
        // Returning false would make the library drop the value from the result.
        return true;
    }
    // The path of the value begun last; with `pending`, of the one being read now.
    [[nodiscard]] std::string Path(bool pending) const {
        std::string out;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            // Only the innermost array can be waiting for an element; outer ones have already
            // counted the container now open inside them. After two elements of an array under
            // "a", next is 2: an error in the third gives "/a/2", while the value begun last is
            // "/a/1".
            bool reading = pending && i + 1 == frames_.size();
            out += "/" + (f.array ? std::to_string(reading ? f.next : f.next - 1) : f.key);
        }
        return out;
    }

  private:
    struct Frame {
        bool array;
        std::size_t next;  // for arrays: the index of the next element
        std::string key;   // for objects: the key read last
    };
    void BeginValue() {
        // Members of an object need no counting, as their key event has already set the frame's
        // key.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
    }
    std::vector<Frame> frames_;
};

// The parse that follows the JSON path, for the message of a file that fails.
Json ParseTracked(const std::string& text, const std::string& name) {
    JsonPathTracker tracker;
    try {
        // The two flags at the end turn exceptions on and let the parser skip comments in the
        // JSON.
        return Json::parse(
            text,
            [&](int depth, Json::parse_event_t event, Json& parsed) {
                return tracker.Event(depth, event, parsed, name);
            },
            true, true);
    } catch (const Json::exception& e) {
        std::string why = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." reads better
        // without the library's tag.
        if (auto close = why.find("] "); why.starts_with("[json.exception.") && close != why.npos)
            why = why.substr(close + 2);
        // The value that failed never reached its value event, so the path must point at the
        // pending element rather than the last one counted.
        throw ContentError(name, tracker.Path(true), "invalid JSON: " + why);
    }
}

// The plain parse with the nesting bound and nothing else: no per-value callback, no path kept.
// It stops (returns false) at the first container nested too deep.
class DepthBoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
  public:
    explicit DepthBoundedBuilder(Json& out) : json_sax_dom_parser(out, true) {}
    // These functions hide the base's rather than override virtual ones. They take effect because
    // sax_parse is a template over the handler's type, so it must be given a DepthBoundedBuilder
    // pointer, not one to the base.
    bool start_object(std::size_t n) { return Enter() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return Enter() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

  private:
    // Compares the count before this container and then raises it: with a limit of 2, the
    // containers at depth 0 and 1 pass and the third is refused. This is the same bound as in
    // JsonPathTracker::Event, so a file stopped here also fails there, with a message.
    bool Enter() { return depth_++ < ContentLimits::kMaxJsonDepth; }
    int depth_ = 0;  // containers open around the next value
};
}  // namespace

Json ParseContentJson(const std::string& text, const std::string& name) {
    // Plain content is read by our own quick reader, anything else by the library without
    // tracking paths; only a file that fails is parsed again, path by path, to say where.
    if (std::optional<Json> plain = ReadPlainJson(text)) return std::move(*plain);
    try {
        Json out;
        DepthBoundedBuilder builder(out);
        // The flags ask for the whole text to be consumed and for comments to be skipped. They
        // must match those in ParseTracked, or the two parses could disagree about the same file.
        if (Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true, true))
            return out;
    } catch (const Json::exception&) {
    }
    // Reached after a refusal by depth as well as after an exception, whose message is dropped
    // because this parse produces one with the path.
    return ParseTracked(text, name);
}

// --- asset database --------------------------------------------------------------------------

AssetDatabase& AssetDatabase::Get() {
    // Never destroyed: freeing every cached template's tree and asset one by one at exit was a
    // twentieth of a short headless run, and nothing cached has anything to save.
    static AssetDatabase& db = *new AssetDatabase;
    return db;
}

void AssetDatabase::SetContentRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Cached assets are keyed by content path, which names a different file under a new root.
    // Assets still held through a shared_ptr elsewhere live on.
    cache_.clear();
    // Template copy plans remember the generation they were recorded in; CopyFromPlan rejects one
    // from an earlier generation, and the copy is then built from JSON.
    ++generation_;
}

std::filesystem::path AssetDatabase::Resolve(const std::string& contentPath) const {
    // Only joins the two; ReadJson tests the path first. An absolute contentPath would replace
    // root_ altogether, as the path operator defines it.
    return root_ / contentPath;
}

void AssetDatabase::Clear() {
    cache_.clear();
    ++generation_;
}

namespace {
bool SafeContentPath(const std::string& p) {
    // Content paths stay inside content/: relative, and never climbing out with "..".
    std::filesystem::path path(p);
    if (p.empty() || path.is_absolute()) return false;
    // Compared part by part, so a name such as "a..b" is accepted, while "a/../b" is refused even
    // though it would end up inside.
    for (auto& part : path)
        if (part == "..") return false;
    return true;
}
}  // namespace

Json AssetDatabase::ReadJson(const std::string& contentPath) const {
    if (!SafeContentPath(contentPath))
        throw ContentError(contentPath, "",
                           "content paths are relative to content/ and stay inside it");
    return ParseContentJson(ReadContentFile(Resolve(contentPath), contentPath), contentPath);
}

std::shared_ptr<Asset> AssetDatabase::LoadJsonAsset(const std::string& contentPath) {
    auto it = cache_.find(contentPath);
    if (it != cache_.end()) {
        // Entries made here are tagged with Asset whatever their concrete type, and those of
        // LoadWithLoader with their own type. The cache stores untyped pointers, so this tag is
        // what makes the cast below valid.
        if (it->second.type != std::type_index(typeid(Asset)))
            throw ContentError(contentPath, "", "this file is not a JSON data asset");
        return std::static_pointer_cast<Asset>(it->second.asset);
    }
    Json j = ReadJson(contentPath);
    // The context has no world, and ValidateTemplate returns at once without one, so loading a
    // data asset does not build the templates it refers to.
    ReadContext ctx(contentPath, nullptr);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        PathScope scope(ctx, "type");
        ctx.Fail("a data asset is an object with a \"type\" string");
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    // Component types share the registry, so a known name is not enough: the type must also be an
    // asset.
    if (!type || !type->isAsset) {
        PathScope scope(ctx, "type");
        ctx.Fail("unknown asset type '" + typeName + "'");
    }
    std::shared_ptr<Asset> asset = type->makeAsset();
    asset->assetPath_ = contentPath;
    // The default name is the file name without folder and extension: "items/sword.json" gives
    // "sword". A "name" key in the file replaces it below.
    asset->name = std::filesystem::path(contentPath).stem().string();
    // Cache before reading fields, so assets may refer to each other in a cycle.
    cache_.insert_or_assign(contentPath, Entry{typeid(Asset), asset});
    // A template's tree is most of its file: it is taken from the parsed file, not copied.
    Template* tmpl =
        type->cppType == &typeid(Template) ? static_cast<Template*>(asset.get()) : nullptr;
    try {
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            PathScope scope(ctx, key);
            if (key == "name") {
                ReadValue(value, asset->name, ctx);
                continue;
            }
            if (tmpl && key == "object" && value.is_object()) {
                tmpl->object = std::move(value);
                continue;
            }
            auto f = type->fields.find(key);
            if (f == type->fields.end()) ctx.Fail("unknown field '" + key + "' of " + typeName);
            f->second(asset.get(), value, ctx);
        }
        // Runs after the loop so that it sees the fields together, whatever order the keys came
        // in.
        if (type->check) type->check(asset.get(), ctx);
    } catch (...) {
        // The asset was cached before it was complete, so it is taken out again; a later load then
        // reads the file afresh instead of finding a half-filled asset.
        cache_.erase(contentPath);
        throw;
    }
    return asset;
}

std::shared_ptr<void> AssetDatabase::LoadWithLoader(const std::string& contentPath,
                                                    std::type_index type) {
    auto it = cache_.find(contentPath);
    if (it != cache_.end()) {
        // The caller receives an untyped pointer, so an entry cached under another type must be
        // refused rather than returned.
        if (it->second.type != type)
            throw ContentError(contentPath, "", "this file was loaded as another kind of asset");
        return it->second.asset;
    }
    auto loader = loaders_.find(type);
    if (loader == loaders_.end())
        throw ContentError(contentPath, "", "no loader for this kind of asset");
    if (!SafeContentPath(contentPath))
        throw ContentError(contentPath, "",
                           "content paths are relative to content/ and stay inside it");
    // Cached only once the loader has returned, so a loader that throws leaves no entry. Unlike
    // JSON assets, one that asks for its own path while loading would not find itself in the
    // cache.
    std::shared_ptr<void> asset = loader->second(contentPath);
    cache_.insert_or_assign(contentPath, Entry{type, asset});
    return asset;
}

void TypeRegistry::Unregistered(std::type_index type) {
    const std::string message = std::string("type ") + type.name() +
                                " is not registered with the type registry (a missing Register "
                                "call)";
    Log::Error(message);
    // A logic_error rather than a ContentError, so the loader's handlers for bad content do not
    // report it as a fault in a file; GuardedBuild still discards its objects and passes it on.
    throw std::logic_error(message);
}

}  // namespace sr
