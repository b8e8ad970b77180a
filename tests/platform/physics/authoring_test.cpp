// Physics content: impossible shapes and bodies fail the load naming the file and JSON path;
// the named fields and their forms load as documented.
#include <fstream>

#include "physics_scene.h"

namespace sr::test {
namespace {

struct BadPhysics {
    // Used both in the scene's file name and as the gtest case name, so it must be unique and made
    // of letters, digits and underscores.
    const char* name;
    const char* components;  // the component list of the scene's only object
    const char* expected;    // part of the message after "FILE: "
};

class PhysicsAuthoringErrorTest : public ::testing::TestWithParam<BadPhysics> {};

TEST_P(PhysicsAuthoringErrorTest, NamesFileAndPath) {
    // Scenes name their component types as text, so the types have to be registered before a scene
    // is loaded.
    RegisterPhysicsTestTypes();
    Prefs::OpenInMemory();
    const BadPhysics& bad = GetParam();
    std::string path = ::testing::TempDir() + "physics_bad_" + bad.name + ".json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the world reads it.
    std::ofstream(path) << R"({"objects":[{"name":"X","components":)" << bad.components << "}]}";

    World world;
    std::string error;
    EXPECT_FALSE(world.LoadSceneNow(path, &error));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.expected), std::string::npos) << error;
    // A failed load must not leave a partly built object in the world.
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// The number after "components" is the position in the list: in box_negative the Rigidbody is 0,
// so the collider's error names 1. The mass_zero case doesn't set isKinematic and still fails, so
// a body is dynamic unless told otherwise. Constraints may be a list of names, where the error
// gives the index of the bad name, or a number, where 1 is refused because it isn't one of the
// flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsAuthoringErrorTest,
    ::testing::Values(
        BadPhysics{"box_zero", R"([{"type":"BoxCollider","size":[1,0,1]}])",
                   "/objects/0/components/0/size: size must be positive on every axis"},
        BadPhysics{"box_negative",
                   R"([{"type":"Rigidbody"},{"type":"BoxCollider","size":[-1,1,1]}])",
                   "/objects/0/components/1/size: size must be positive"},
        BadPhysics{"sphere_zero", R"([{"type":"SphereCollider","radius":0}])",
                   "/objects/0/components/0/radius: radius must be positive"},
        BadPhysics{"capsule_radius", R"([{"type":"CapsuleCollider","radius":-0.5}])",
                   "/objects/0/components/0/radius: radius must be positive"},
        BadPhysics{"capsule_height", R"([{"type":"CapsuleCollider","height":0}])",
                   "/objects/0/components/0/height: height must be positive"},
        BadPhysics{"capsule_axis", R"([{"type":"CapsuleCollider","direction":"W"}])",
                   "/objects/0/components/0/direction: direction is"},
        BadPhysics{"mass_zero", R"([{"type":"Rigidbody","mass":0}])",
                   "/objects/0/components/0/mass: a dynamic body needs a positive mass"},
        BadPhysics{"mass_negative_dynamic",
                   R"([{"type":"Rigidbody","mass":-2,"isKinematic":false}])",
                   "/objects/0/components/0/mass: a dynamic body needs a positive mass"},
        BadPhysics{"constraint_name", R"([{"type":"Rigidbody","constraints":["FreezeAlll"]}])",
                   "/objects/0/components/0/constraints/0: unknown constraint 'FreezeAlll'"},
        BadPhysics{"constraint_flags", R"([{"type":"Rigidbody","constraints":1}])",
                   "/objects/0/components/0/constraints: constraint flags out of range"},
        BadPhysics{"trigger_type", R"([{"type":"BoxCollider","isTrigger":"yes"}])",
                   "/objects/0/components/0/isTrigger: expected"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsAuthoringTest, FieldsLoadInTheirDocumentedForms) {
    RegisterPhysicsTestTypes();
    Prefs::OpenInMemory();
    std::string path = ::testing::TempDir() + "physics_good.json";
    // Each object tests another form: K is kinematic and may therefore have mass 0, F gives its
    // constraints as a number and has a trigger capsule, and S has a disabled collider.
    std::ofstream(path) << R"({"objects":[
        {"name":"K","components":[{"type":"Rigidbody","mass":0,"isKinematic":true,
            "useGravity":false,"constraints":["FreezePositionX","FreezeRotation"]}]},
        {"name":"F","components":[{"type":"Rigidbody","mass":3,"constraints":126},
            {"type":"CapsuleCollider","radius":0.25,"height":1.5,"direction":"Z",
             "center":[0,0.75,0],"isTrigger":true}]},
        {"name":"S","components":[{"type":"SphereCollider","radius":2,"enabled":false}]}]})";
    World world;
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
    auto& k = *world.Find("K")->GetComponent<Rigidbody>();
    EXPECT_TRUE(k.IsKinematic());
    EXPECT_FALSE(k.UseGravity());
    // The names in the list are combined with a bitwise or into one set of flags.
    EXPECT_EQ(k.Constraints(),
              RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    auto& f = *world.Find("F")->GetComponent<Rigidbody>();
    // 126 is 2 + 4 + 8 + 16 + 32 + 64, six flags with the lowest bit unused, and equals FreezeAll.
    EXPECT_EQ(f.Constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_FLOAT_EQ(f.Mass(), 3.0f);
    auto& capsule = *world.Find("F")->GetComponent<CapsuleCollider>();
    // The axis letter is stored as an index, and "Z" becomes 2.
    EXPECT_EQ(capsule.Direction(), 2);
    EXPECT_FLOAT_EQ(capsule.Height(), 1.5f);
    EXPECT_TRUE(capsule.IsTrigger());
    EXPECT_EQ(capsule.Center(), Vector3(0.0f, 0.75f, 0.0f));
    // The addresses are compared: the collider must be attached to the very body that sits on its
    // own object.
    EXPECT_EQ(capsule.AttachedRigidbody(), &f);
    EXPECT_FALSE(world.Find("S")->GetComponent<SphereCollider>()->Enabled());
    // Runs one frame of 0.02 s, so the massless kinematic body, the trigger and the disabled
    // collider also go through a world update and not just the load.
    world.Frame(0.02f);
}

}  // namespace
}  // namespace sr::test
