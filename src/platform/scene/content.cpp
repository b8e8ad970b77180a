// Field readers, the type registry and the asset database.
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/log.h"
#include "platform/scene.h"

namespace sr {

// --- read context ----------------------------------------------------------------------------

std::string ReadContext::Path() const {
    std::string out;
    for (auto& s : path_) out += "/" + s;
    return out;
}

SceneObject& ReadContext::ObjectAt(const std::string& path) const {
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
    ctx.Fail("expected an integer");
}

void ReadValue(const Json& j, float& out, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    out = j.get<float>();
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
template <int N>
void ReadNumbers(const Json& j, float* out, ReadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) ctx.Fail(std::string("expected ") + what);
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) ctx.Fail(std::string("expected ") + what);
        out[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
}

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
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        float parts[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Vector4(parts[0], parts[1], parts[2], parts[3]);
        return;
    }
    if (j.is_array() && j.size() == 3) {
        ReadNumbers<3>(j, &out.x, ctx, "an array of 3 or 4 numbers");
        out.w = 1.0f;
        return;
    }
    ReadNumbers<4>(j, &out.x, ctx, "an array of 3 or 4 numbers");
}

void ReadValue(const Json& j, Quaternion& out, ReadContext& ctx) {
    Vector3 euler{0.0f};
    ReadNumbers<3>(j, &euler.x, ctx, "Euler angles in degrees [x, y, z]");
    out = EulerDegrees(euler);
}

void ReadValue(const Json& j, LayerMask& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        if (v < std::numeric_limits<int>::min() || v > 0xFFFFFFFFLL)
            ctx.Fail("layer mask out of range");
        out.value = static_cast<std::uint32_t>(v);
        return;
    }
    if (!j.is_array()) ctx.Fail("expected a layer mask: an integer or a list of layer numbers");
    out.value = 0;
    for (auto& layer : j) {
        if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31)
            ctx.Fail("layer numbers are integers in 0..31");
        out.value |= 1u << layer.get<int>();
    }
}

void ReadValue(const Json& j, Ref<SceneObject>& out, ReadContext& ctx) {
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

Component* ResolveComponentRef(const Json& j, ReadContext& ctx, const std::type_info& type,
                               const std::function<Component*(SceneObject&)>& pick) {
    if (!j.is_string()) ctx.Fail("expected an object path");
    SceneObject& o = ctx.ObjectAt(j.get<std::string>());
    Component* c = pick(o);
    if (!c) {
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(type));
        ctx.Fail("object '" + j.get<std::string>() + "' has no " +
                 (info ? info->name : std::string(type.name())));
    }
    return c;
}

void ReadRecord(const Json& j, ReadContext& ctx, const char* what,
                std::initializer_list<std::pair<const char*, KeyReader>> keys) {
    if (!j.is_object()) ctx.Fail(std::string("expected ") + what + " object");
    for (auto& [key, value] : j.items()) {
        PathScope scope(ctx, key);
        auto it =
            std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return key == k.first; });
        if (it == keys.end()) ctx.Fail("unknown key '" + key + "'");
        it->second(value);
    }
}

// --- type registry ---------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    static bool builtIns = [] {
        registry.Register<Template>("Template", [](TypeBuilder<Template>& t) {
            t.FieldFn("object", [](Template& tmpl, const Json& j, ReadContext& ctx) {
                if (!j.is_object()) ctx.Fail("a template's \"object\" is one object");
                tmpl.object = j;
            });
        });
        return true;
    }();
    (void)builtIns;
    return registry;
}

TypeInfo& TypeRegistry::Slot(std::type_index type, const std::string& name) {
    auto it = byType_.find(type);
    if (it == byType_.end()) it = byType_.emplace(type, std::make_unique<TypeInfo>()).first;
    TypeInfo& info = *it->second;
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

// --- asset database --------------------------------------------------------------------------

AssetDatabase& AssetDatabase::Get() {
    static AssetDatabase db;
    return db;
}

void AssetDatabase::SetContentRoot(std::filesystem::path root) {
    root_ = std::move(root);
    cache_.clear();
}

std::filesystem::path AssetDatabase::Resolve(const std::string& contentPath) const {
    return root_ / contentPath;
}

void AssetDatabase::Clear() {
    cache_.clear();
}

namespace {
bool SafeContentPath(const std::string& p) {
    // Content paths stay inside content/: relative, and never climbing out with "..".
    std::filesystem::path path(p);
    if (p.empty() || path.is_absolute()) return false;
    for (auto& part : path)
        if (part == "..") return false;
    return true;
}
}  // namespace

Json AssetDatabase::ReadJson(const std::string& contentPath) const {
    if (!SafeContentPath(contentPath))
        throw ContentError(contentPath, "",
                           "content paths are relative to content/ and stay inside it");
    std::filesystem::path file = Resolve(contentPath);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(contentPath, "", "cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str(), nullptr, true, true);
    } catch (const Json::parse_error& e) {
        throw ContentError(contentPath, "", std::string("invalid JSON: ") + e.what());
    }
}

std::shared_ptr<Asset> AssetDatabase::LoadJsonAsset(const std::string& contentPath) {
    auto it = cache_.find(contentPath);
    if (it != cache_.end()) {
        if (it->second.type != std::type_index(typeid(Asset)))
            throw ContentError(contentPath, "", "this file is not a JSON data asset");
        return std::static_pointer_cast<Asset>(it->second.asset);
    }
    Json j = ReadJson(contentPath);
    ReadContext ctx(contentPath, nullptr);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        PathScope scope(ctx, "type");
        ctx.Fail("a data asset is an object with a \"type\" string");
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type || !type->isAsset) {
        PathScope scope(ctx, "type");
        ctx.Fail("unknown asset type '" + typeName + "'");
    }
    std::shared_ptr<Asset> asset = type->makeAsset();
    asset->assetPath_ = contentPath;
    asset->name = std::filesystem::path(contentPath).stem().string();
    // Cache before reading fields, so assets may refer to each other in a cycle.
    cache_.insert_or_assign(contentPath, Entry{typeid(Asset), asset});
    try {
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            PathScope scope(ctx, key);
            if (key == "name") {
                ReadValue(value, asset->name, ctx);
                continue;
            }
            auto f = type->fields.find(key);
            if (f == type->fields.end()) ctx.Fail("unknown field '" + key + "' of " + typeName);
            f->second(asset.get(), value, ctx);
        }
    } catch (...) {
        cache_.erase(contentPath);
        throw;
    }
    return asset;
}

std::shared_ptr<void> AssetDatabase::LoadWithLoader(const std::string& contentPath,
                                                    std::type_index type) {
    auto it = cache_.find(contentPath);
    if (it != cache_.end()) {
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
    std::shared_ptr<void> asset = loader->second(contentPath);
    cache_.insert_or_assign(contentPath, Entry{type, asset});
    return asset;
}

}  // namespace sr
