// Content errors name the file and the JSON path, and a failed load changes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/prefs.h"
#include "probe.h"

namespace sr::test {
namespace {

// One scene with a single mistake and the text its error must contain. The name goes into the
// test's name and into that of the temporary file, so it must be unique.
struct BadScene {
    const char* name;
    const char* json;
    const char* expected;  // a part of the message after "FILE: "
};

// Only the probe types are registered here, so the scenes of this suite can use no components
// beyond what that provides.
class LoaderErrorTest : public ::testing::TestWithParam<BadScene> {
  protected:
    void SetUp() override {
        RegisterProbeTypes();
        Prefs::OpenInMemory();
        AssetDatabase::Get().SetContentRoot(FixturePath("content"));
    }
};

// A good scene is loaded and run first, because the point is what a failed load leaves behind: the
// error is checked, then the old scene is checked for being whole and still able to run.
TEST_P(LoaderErrorTest, NamesFileAndPathAndLeavesTheRunningSceneAlone) {
    const BadScene& bad = GetParam();
    std::string path = ::testing::TempDir() + "bad_" + bad.name + ".json";
    std::ofstream(path) << bad.json;

    World world;
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(FixturePath("lifecycle.json"), &error)) << error;
    world.Frame(0.02f);
    // Counted after the frame, so objects that the scene itself creates or destroys in it are not
    // blamed on the failed load.
    std::size_t before = world.ObjectCount();

    EXPECT_FALSE(world.LoadSceneNow(path, &error));
    // The message has to begin with the file's path exactly as it was passed in, not merely
    // mention it.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.expected), std::string::npos) << error;
    EXPECT_EQ(world.ObjectCount(), before);
    // The same count could also come from a swapped scene. The bad scenes have no object named
    // "A", so finding it shows that the old one is still there.
    EXPECT_NE(world.Find("A"), nullptr);
    world.Frame(0.02f);  // and the old scene keeps running
}

// The misspelt keys 'lable' and 'positon' are what their cases test; once corrected, those scenes
// would hold no mistake. Paths count from the document's root with indices from 0, so
// /objects/0/children/0/components/0/label is the label of the first component on "Y" inside "X".
// For components overridden on a template instance the type name takes the place of the index, as
// in components/Probe/other. A template that cannot be read is reported with both places: the key
// that asked for it and the file that failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderErrorTest,
    ::testing::Values(
        BadScene{"unknown_type", R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})",
                 "/objects/0/components/0/type: unknown component type 'Nope'"},
        BadScene{"unknown_field",
                 R"({"objects":[{"name":"X","components":[{"type":"Probe","lable":"x"}]}]})",
                 "/objects/0/components/0/lable: unknown field 'lable' of Probe"},
        BadScene{
            "wrong_type",
            R"({"objects":[{"name":"X","children":[{"name":"Y","components":[{"type":"Probe","label":3}]}]}]})",
            "/objects/0/children/0/components/0/label: expected a string"},
        BadScene{
            "dangling",
            R"({"objects":[{"name":"X","components":[{"type":"Probe","other":"X/Missing"}]}]})",
            "/objects/0/components/0/other: no object at path 'X/Missing'"},
        BadScene{"bad_key", R"({"objects":[{"name":"X","positon":[0,0,0]}]})",
                 "/objects/0/positon: unknown key 'positon'"},
        BadScene{"bad_vector", R"({"objects":[{"name":"X","position":[0,0]}]})",
                 "/objects/0/position: expected an array of 3 numbers"},
        BadScene{"missing_template", R"({"objects":[{"template":"templates/none.json"}]})",
                 "/objects/0/template: cannot load template: templates/none.json: /: cannot read"},
        BadScene{"escaping_path", R"({"objects":[{"template":"../../etc/passwd"}]})",
                 "content paths are relative to content/ and stay inside it"},
        BadScene{
            "bad_override",
            R"({"objects":[{"template":"templates/pair.json","components":{"Probe":{"other":"Nowhere"}}}]})",
            "/objects/0/components/Probe/other: no object at path 'Nowhere'"},
        BadScene{"not_json", R"({"objects":[)", "invalid JSON"},
        BadScene{"null_template", R"({"objects":[{"template":null}]})",
                 "/objects/0/template: expected a template path"},
        BadScene{"template_cycle", R"({"objects":[{"template":"templates/loop_a.json"}]})",
                 "contains itself"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is reported through the return value and the message like any content error. No
// types are registered, as the load does not get as far as needing them.
TEST(LoaderTest, UnreadableSceneFileIsAnError) {
    World world;
    std::string error;
    EXPECT_FALSE(world.LoadSceneNow("scenes/does_not_exist.json", &error));
    EXPECT_NE(error.find("scenes/does_not_exist.json"), std::string::npos) << error;
}

// One instance is changed at two depths: its own name, position and component fields, and, under
// "overrides", a child addressed by its path within the template. A second object then refers to
// that child through the instance's new name.
TEST(LoaderTest, InstanceOverridesAndChildOverridesApply) {
    RegisterProbeTypes();
    Prefs::OpenInMemory();
    AssetDatabase::Get().SetContentRoot(FixturePath("content"));
    std::string path = ::testing::TempDir() + "overrides.json";
    std::ofstream(path) << R"({"objects":[
        {"template":"templates/pair.json","name":"P1","position":[1,2,3],
         "components":{"Probe":{"label":"renamed"}},
         "overrides":{"Child":{"tag":"Changed","components":{"Probe":{"label":"kid"}}}}},
        {"name":"Watcher","components":[{"type":"Probe","other":"P1/Child"}]}]})";
    World world;
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
    SceneObject* p1 = world.Find("P1");
    ASSERT_NE(p1, nullptr);
    // The root and the child both carry a Probe. Different labels for the two show that an
    // override reaches only the object it was written for.
    EXPECT_EQ(p1->GetComponent<Probe>()->label, "renamed");
    // Exact comparison is fine here, as 1, 2 and 3 have exact float values and are only copied.
    EXPECT_EQ(p1->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    SceneObject& child = p1->GetTransform().Find("Child")->Object();
    EXPECT_EQ(child.Tag(), "Changed");
    EXPECT_EQ(child.GetComponent<Probe>()->label, "kid");
    // Compares addresses, not names: the reference must lead to the very child of this instance,
    // found under "P1", a name that the scene gave it and not the template.
    EXPECT_EQ(world.Find("Watcher")->GetComponent<Probe>()->other.Get(), &child);
}

}  // namespace
}  // namespace sr::test
