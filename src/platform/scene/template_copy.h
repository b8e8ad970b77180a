// A template's copy plan: what building its JSON tree made, recorded by the loader at the
// first copy, so that later copies make the same objects, components and field values without
// walking the JSON again (key checks, path bookkeeping, nested template files and per-field
// look-ups are paid once per template, not once per copy). Only src/platform/scene includes
// this.
//
// A copy from the plan does what the build did, in the same order: objects in creation order,
// components in the order they were added (their creation order ties the execution order),
// then every field value and load-time check with the file it was written in. A content error
// while copying leaves nothing behind; the loader then builds from the JSON, which reports the
// error with its file and JSON path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene.h"

namespace sr {

struct TemplateCopyPlan {
    static constexpr std::size_t kOutside = ~std::size_t{0};  // the parent the copy is put under

    struct Node {
        std::string name;
        std::string tag;
        std::size_t parent = kOutside;  // an earlier node, or kOutside for the root
        int layer = 0;
        bool active = true;
        Vector3 position{0.0f};
        Quaternion rotation = IdentityRotation();
        Vector3 scale{1.0f};
    };
    struct AddedComponent {
        std::size_t node = 0;
        const TypeInfo* type = nullptr;
        bool enabled = true;
    };
    // A file whose values the build read: the template itself or one nested in it.
    struct File {
        std::string name;
        int objectDepth = 0;
        int templateDepth = 0;
        std::unordered_map<std::string, std::size_t> nodesByPath;  // the file's objects
    };
    struct FieldValue {
        std::size_t component = 0;
        std::size_t file = 0;
        const TypeInfo::FieldSetter* set = nullptr;
        const Json* value = nullptr;  // inside `object` of this or a nested template
    };
    struct Check {
        std::size_t component = 0;
        std::size_t file = 0;
    };

    std::vector<Node> nodes;                 // in creation order; nodes[0] is the root
    std::vector<AddedComponent> components;  // in the order they were added
    std::vector<FieldValue> fields;          // in the order they were set
    std::vector<Check> checks;               // in the order they ran
    std::vector<File> files;                 // files[0] is the template's own
    bool keep = false;                       // the copy's root is kept across scene loads
    std::vector<std::shared_ptr<const Template>> nested;  // owners of the JSON values
    std::uint64_t assetGeneration = 0;  // AssetDatabase::Generation() when recorded

    // Builds a copy under `parent` (not live yet) and sets its fields; returns its root. Throws
    // ContentError, with the copy's objects still unborn for the caller to discard.
    SceneObject& Build(World& world, Transform* parent,
                       const std::optional<std::pair<Vector3, Quaternion>>& pose) const;
};

}  // namespace sr
