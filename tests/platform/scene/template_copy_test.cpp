// Later copies of a template repeat what the first build (or the load-time check) made: the same
// tree, values, internal references into the new copy, and creation order; a value that fails
// on a later copy is still reported with its file and JSON path. A scene's first instance of a
// template is the check's build itself, and is what a build from the JSON would be.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/prefs.h"
#include "probe.h"

namespace sr::test {
namespace {

// Refuses its value while `refuse` is set, as content that turns bad after the first copy.
class Fussy : public Component {
  public:
    static inline bool refuse = false;
    int value = 0;
};

class TemplateCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterProbeTypes();
        TypeRegistry::Get().Register<Fussy>("Fussy", [](TypeBuilder<Fussy>& t) {
            t.FieldFn("value", [](Fussy& f, const Json& j, ReadContext& ctx) {
                if (Fussy::refuse) ctx.Fail("refused");
                ReadValue(j, f.value, ctx);
            });
        });
        Prefs::OpenInMemory();
        AssetDatabase::Get().SetContentRoot(FixturePath("content"));
        Journal().clear();
        Fussy::refuse = false;
    }
    World world;
};

std::string PathWithin(const Transform* t, const Transform& root) {
    if (!t) return "none";
    std::string path;
    for (; t && t != &root; t = t->Parent()) path = "/" + t->Object().Name() + path;
    return t ? "." + path : "outside";
}

// Everything a copy is made of, with references as paths inside the copy.
void Describe(const Transform& t, const Transform& root, std::ostream& out) {
    const SceneObject& o = t.Object();
    const Vector3 p = t.LocalPosition(), s = t.LocalScale();
    const Quaternion q = t.LocalRotation();
    out << PathWithin(&t, root) << " tag=" << o.Tag() << " layer=" << o.Layer()
        << " active=" << o.ActiveSelf() << " pos=" << p.x << "," << p.y << "," << p.z
        << " rot=" << q.w << "," << q.x << "," << q.y << "," << q.z << " scale=" << s.x << ","
        << s.y << "," << s.z << "\n";
    for (auto& c : o.Components()) {
        out << "  " << c->Type().name << " enabled=" << c->Enabled();
        if (auto* probe = dynamic_cast<const Probe*>(c.get())) {
            const SceneObject* other = probe->other.Get();
            out << " label=" << probe->label
                << " other=" << PathWithin(other ? &other->GetTransform() : nullptr, root)
                << " otherTransform=" << PathWithin(probe->otherTransform.Get(), root);
        }
        out << "\n";
    }
    for (const Transform* child : t.Children()) Describe(*child, root, out);
}

std::string Describe(const SceneObject& copy) {
    std::ostringstream out;
    Describe(copy.GetTransform(), copy.GetTransform(), out);
    return out.str();
}

TEST_F(TemplateCopyTest, LaterCopiesAreTheSameTreeWithTheSameValuesAndCreationOrder) {
    auto tmpl = AssetDatabase::Get().Load<Template>("templates/copy_outer.json");
    SceneObject* first = world.Instantiate(*tmpl);
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> firstJournal = Journal();
    Journal().clear();
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject* second =
        world.Instantiate(*tmpl, Vector3(4, 0, 0), AngleAxis(90, kUp), &parent.GetTransform());
    ASSERT_NE(second, nullptr);

    // The nested template's overrides, the added component and the disabled one all held.
    const std::string tree = Describe(*first);
    EXPECT_NE(tree.find("./Slot/Inner/Leaf tag=Renamed"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Probe enabled=0 label=inner override other=./Slot/Inner/Leaf"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("label=added other=./Slot"), std::string::npos) << tree;
    // The pose given to a copy replaces the root's, under the parent it was given.
    Transform& root = second->GetTransform();
    EXPECT_EQ(root.Parent(), &parent.GetTransform());
    EXPECT_NEAR(glm::length(root.Position() - Vector3(4, 0, 0)), 0.0f, 1e-5f);
    root.SetLocalPosition(first->GetTransform().LocalPosition());
    root.SetLocalRotation(first->GetTransform().LocalRotation());
    EXPECT_EQ(Describe(*second), tree);
    // Creation handlers ran in the same order: execution order, then order of creation.
    EXPECT_EQ(Journal(), firstJournal);
}

TEST_F(TemplateCopyTest, ATemplateCheckedWhereContentRefersToItIsCopiedAsItsJsonBuilds) {
    // Loaded by itself the template is neither checked nor recorded: built from its JSON.
    auto loaded = AssetDatabase::Get().Load<Template>("templates/copy_outer.json");
    SceneObject* built = world.Instantiate(*loaded);
    ASSERT_NE(built, nullptr);
    const std::vector<std::string> builtJournal = Journal();
    Journal().clear();

    // Referred to by a field, it is checked in the world reading that field, which is gone
    // before the first copy; the copy comes from what the check built.
    AssetDatabase::Get().Clear();
    std::shared_ptr<Template> referred;
    {
        World reading;
        ReadContext ctx("scenes/holder.json", &reading);
        ReadValue(Json("templates/copy_outer.json"), referred, ctx);
    }
    ASSERT_NE(referred, nullptr);
    EXPECT_TRUE(Journal().empty()) << "the check ran a handler";
    SceneObject* copy = world.Instantiate(*referred);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Describe(*copy), Describe(*built));
    EXPECT_EQ(Journal(), builtJournal);
}

std::size_t CountObjects(const Transform& t) {
    std::size_t n = 1;
    for (const Transform* child : t.Children()) n += CountObjects(*child);
    return n;
}

TEST_F(TemplateCopyTest, ASceneKeepsTheCheckBuildOfATemplateAsItsFirstInstance) {
    // The first instance (and the nested template's first instance inside its check) is the
    // check's build, its fields set before the scene's override of the root's Probe; the second
    // is built from the JSON of the template checked by then.
    const std::string path = ::testing::TempDir() + "two_outers.json";
    std::ofstream(path) << R"({"objects":[
        {"template":"templates/copy_outer.json","name":"A",
         "components":{"Probe":{"label":"scene override"}}},
        {"template":"templates/copy_outer.json","name":"B"}]})";
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
    const std::vector<std::string> checkedJournal = Journal();
    SceneObject* a = world.Find("A");
    SceneObject* b = world.Find("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Nothing of the check is left over, and the first instance's references are its own.
    EXPECT_EQ(world.ObjectCount(),
              CountObjects(a->GetTransform()) + CountObjects(b->GetTransform()));
    const std::string first = Describe(*a);
    EXPECT_NE(first.find("label=scene override other=./Slot/Inner/Leaf"), std::string::npos)
        << first;
    EXPECT_NE(first.find("Probe enabled=0 label=inner override other=./Slot/Inner/Leaf"),
              std::string::npos)
        << first;
    a->GetComponent<Probe>()->label = "outer";
    EXPECT_EQ(Describe(*a), Describe(*b));
    SceneObject* copy =
        world.Instantiate(*AssetDatabase::Get().Load<Template>("templates/copy_outer.json"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Describe(*copy), Describe(*b));

    // The same scene once the templates are checked builds both from the JSON, running the
    // same handlers in the same order.
    Journal().clear();
    World again;
    ASSERT_TRUE(again.LoadSceneNow(path, &error)) << error;
    EXPECT_EQ(Journal(), checkedJournal);
}

TEST_F(TemplateCopyTest, AValueThatFailsOnALaterCopyIsReportedWithItsPathAndLeavesNothing) {
    auto tmpl = AssetDatabase::Get().Load<Template>("templates/copy_fussy.json");
    ASSERT_NE(world.Instantiate(*tmpl), nullptr);
    const std::size_t objects = world.ObjectCount();

    Fussy::refuse = true;
    LogCapture log;
    EXPECT_EQ(world.Instantiate(*tmpl), nullptr);
    EXPECT_EQ(world.ObjectCount(), objects);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("templates/copy_fussy.json: "
                                   "/object/children/0/components/0/value: refused"),
              std::string::npos)
        << log.Errors()[0];

    Fussy::refuse = false;
    SceneObject* again = world.Instantiate(*tmpl);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponentInChildren<Fussy>()->value, 3);
}

}  // namespace
}  // namespace sr::test
