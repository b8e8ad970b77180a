// Layers that do not meet: never paired, still seen by ray casts, and a body moved to another
// layer (or a matrix changed) while it is in the world parts from or meets the others at once.
#include "physics_scene.h"

namespace sr::test {
namespace {

float Height(PhysicsScene& scene, std::string_view name) {
    return scene.Get(name).GetTransform().Position().y;
}

TEST(PhysicsLayerTest, LayersThatDoNotMeetPassThroughEachOtherAndMeetTheRest) {
    struct Case {
        const char* name;
        bool meet;
        float upperRestsAt;
    };
    for (const Case& c : {Case{"meeting", true, 1.5f}, Case{"apart", false, 0.5f}}) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene("layers.json");
        scene.Physics().SetLayersCollide(1, 2, c.meet);
        EXPECT_EQ(scene.Physics().LayersCollide(2, 1), c.meet);
        EXPECT_TRUE(scene.Physics().LayersCollide(1, 1));
        scene.Seconds(1.5f);
        EXPECT_NEAR(Height(scene, "Upper"), c.upperRestsAt, 0.05f);
        EXPECT_NEAR(Height(scene, "Lower"), 0.5f, 0.05f);
        EXPECT_EQ(scene.Component<ContactRecorder>("Upper").Count("Lower"), c.meet ? 1u : 0u);
        EXPECT_EQ(scene.Component<ContactRecorder>("Lower").Count("Upper"), c.meet ? 1u : 0u);
        EXPECT_EQ(scene.Component<ContactRecorder>("Upper").Count("Ground"), c.meet ? 0u : 1u);
        // Ray casts go by their masks alone.
        auto hit = scene.Physics().Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), kInfiniteDistance,
                                           LayerMask{1u << 1});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->collider->Object(), &scene.Get("Lower"));
    }
}

TEST(PhysicsLayerTest, ChangesWhileInTheWorldPartAndMeetAtOnce) {
    // Changed while the pair is awake and touching, and once both have rested long enough to
    // leave the stepped world.
    for (const float restFirst : {1.2f, 4.0f}) {
        SCOPED_TRACE(restFirst);
        PhysicsScene scene("layers.json");
        PhysicsWorld& physics = scene.Physics();
        physics.SetLayersCollide(1, 3, false);
        auto& upperHeard = scene.Component<ContactRecorder>("Upper");
        SceneObject& upper = scene.Get("Upper");
        scene.Seconds(restFirst);
        ASSERT_NEAR(Height(scene, "Upper"), 1.5f, 0.05f);
        ASSERT_EQ(upperHeard.Count("Lower"), 1u);

        // Moved to a layer that does not meet the lower box: it falls through to the ground.
        upper.SetLayer(3);
        scene.Seconds(1.0f);
        EXPECT_NEAR(Height(scene, "Upper"), 0.5f, 0.05f);
        EXPECT_EQ(upperHeard.Count("Ground"), 1u);

        // Lifted clear and the layers made to meet again: it lands on the lower box, and the
        // pair enters anew.
        upper.GetTransform().SetPosition(Vector3(0, 3, 0));
        upper.GetComponent<Rigidbody>()->SetVelocity(Vector3(0.0f));
        physics.SetLayersCollide(1, 3, true);
        scene.Seconds(1.0f);
        EXPECT_NEAR(Height(scene, "Upper"), 1.5f, 0.05f);
        EXPECT_EQ(upperHeard.Count("Lower"), 2u);
        EXPECT_EQ(scene.Component<ContactRecorder>("Lower").Count("Upper"), 2u);
    }
}

}  // namespace
}  // namespace sr::test
