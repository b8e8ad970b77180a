/*
 * Loads a small fixture scene into a world, lets the scene renderer turn it into a frame of plain
 * draw data, and checks that data instead of pixels, so no graphics device takes part in the
 * checks. The tests change the world between builds (cameras, materials, layers, positions) and
 * compare the new frame with the old one. The asset database is a process-wide singleton, so it is
 * emptied before and after each test, while the world and the renderer belong to the single test.
 */
#include "platform/render/scene_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/animation.h"
#include "platform/engine_types.h"
#include "platform/log.h"

namespace sr {
namespace {

// GoogleTest constructs a new fixture for each test, so changes a test makes to the world do not
// reach the next one. What is global, the asset database, has to be reset by hand in SetUp and
// TearDown.
class SceneRendererTest : public testing::Test {
  protected:
    void SetUp() override {
        // Types are registered and the content root is set before the load, since the scene names
        // its components by type and its assets by path.
        RegisterEngineTypes();
        AssetDatabase::Get().Clear();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) +
                                            "/tests/platform/render/fixtures");
        AttachEngineServices(world);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("scenes/desk.json", &error)) << error;
        // One frame has already run when a test body starts, so the tests see a world in motion
        // and not one that has just been loaded.
        world.Frame(1.0f / 60.0f);
    }
    void TearDown() override { AssetDatabase::Get().Clear(); }

    // The frame is new on every call but the renderer is the same one, so whatever two builds in
    // one test share, such as a mesh, comes from the renderer or the world.
    RenderFrame Build() {
        RenderFrame frame;
        renderer.Build(world, frame);
        return frame;
    }
    // Items drawn in exactly this colour.
    static int CountColored(const RenderFrame& f, const Color& c) {
        // All four channels must match, alpha included. The tolerance 1e-3 is smaller than one
        // 8-bit step (1/255, about 0.0039), so neighbouring colours are still told apart.
        int n = 0;
        for (const DrawItem& item : f.items)
            if (glm::all(glm::epsilonEqual(item.color, c, 1e-3f))) ++n;
        return n;
    }
    // Takes 0xRRGGBB and gives an opaque colour: 0x4aa8ff becomes 74/255, 168/255 and 255/255,
    // about (0.29, 0.66, 1).
    static Color Hex(unsigned rgb) {
        return Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f,
                     (rgb & 255) / 255.0f, 1.0f);
    }

    World world;
    SceneRenderer renderer;
};

TEST_F(SceneRendererTest, CameraLightAndSkyComeFromTheScene) {
    RenderFrame f = Build();
    EXPECT_NEAR(glm::distance(f.camera.position, Vector3(0, 6, -7)), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(f.camera.fieldOfView, 60.0f);
    const Vector3 view = f.camera.rotation * kForward;
    // At 30 degrees the view direction has y = -sin 30 = -0.5 and z = cos 30 = 0.87, so the bounds
    // -0.4 and 0.8 leave some room while still catching a pitch with the wrong sign.
    EXPECT_LT(view.y, -0.4f);  // pitched 30 degrees down
    EXPECT_GT(view.z, 0.8f);
    const Vector3 light = world.Find("Light")->GetTransform().Forward();
    EXPECT_NEAR(glm::distance(f.light.direction, light), 0.0f, 1e-5f);
    // No sky material: the camera background is the top of the sky.
    EXPECT_NEAR(glm::distance(f.sky.top, Hex(0x4aa8ff)), 0.0f, 1e-3f);

    auto sky = std::make_shared<Material>();
    sky->SetColor("_Color", Hex(0x2060ff));
    sky->SetColor("_SColor", Hex(0xd0f0ff));
    RenderSettings::Of(world).skybox = sky;
    f = Build();
    EXPECT_NEAR(glm::distance(f.sky.top, Hex(0x2060ff)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(f.sky.bottom, Hex(0xd0f0ff)), 0.0f, 1e-3f);
}

TEST_F(SceneRendererTest, TheFirstEnabledCameraIsUsedAndNoCameraDrawsOnlySky) {
    SceneObject& second = world.CreateObject("Second Camera");
    second.GetTransform().SetPosition({5, 1, 0});
    second.AddComponent<Camera>()->fieldOfView = 40.0f;
    // The second camera was enabled all along; it is used only now that the scene's own camera is
    // out of the way.
    world.Find("Camera")->GetComponent<Camera>()->SetEnabled(false);
    RenderFrame f = Build();
    EXPECT_FLOAT_EQ(f.camera.fieldOfView, 40.0f);
    EXPECT_FALSE(f.items.empty());

    second.SetActive(false);
    f = Build();
    EXPECT_TRUE(f.items.empty());
    EXPECT_TRUE(f.shadows.empty());
}

TEST_F(SceneRendererTest, RenderersBecomeItemsWithTheirMaterialColours) {
    RenderFrame f = Build();
    // Ground, two stacked boxes, the loose box, the gem, then the character's parts.
    EXPECT_EQ(static_cast<int>(f.items.size()),
              5 + CharacterModel::PartCount(CharacterLook::Casual));
    // Two boxes of the stack and the loose one. The comparison is by colour, so a new fixture
    // object that reuses this material changes the count.
    EXPECT_EQ(CountColored(f, Hex(0xffb62e)), 3);  // boxes
    EXPECT_EQ(CountColored(f, Hex(0x7ad36a)), 1);  // ground
    // A material without "_SColor" gets a darker shade of its own colour, not white.
    for (const DrawItem& item : f.items)
        if (glm::all(glm::epsilonEqual(item.color, Hex(0x8040c0), 1e-3f))) {
            EXPECT_LT(item.shadeColor.x, item.color.x);
            EXPECT_LT(item.shadeColor.z, item.color.z);
        }
    // Boxes share one mesh built once for their Mesh asset.
    const MeshData* boxMesh = nullptr;
    for (const DrawItem& item : f.items)
        if (glm::all(glm::epsilonEqual(item.color, Hex(0xffb62e), 1e-3f))) {
            if (!boxMesh) boxMesh = item.mesh.get();
            EXPECT_EQ(item.mesh.get(), boxMesh);
        }
    RenderFrame again = Build();
    // Index 1 is the first box, after the ground. Equal pointers across two builds show that the
    // mesh is kept between frames and not built again for each.
    EXPECT_EQ(again.items[1].mesh, f.items[1].mesh);

    // Inactive objects and disabled renderers are not drawn.
    world.Find("Loose Box")->SetActive(false);
    // One object is switched off as a whole and one only in its renderer; each takes one item
    // away, hence the 2 below.
    world.Find("Gem")->GetComponent<MeshRenderer>()->SetEnabled(false);
    EXPECT_EQ(Build().items.size(), f.items.size() - 2);
}

TEST_F(SceneRendererTest, TheBoyWearsTheSecondMaterialAndShowsTheFirstAsSkin) {
    // The fixture's "boy" mesh says its skin is in slot 0, so its clothes are in slot 1.
    RenderFrame f = Build();
    EXPECT_GE(CountColored(f, Hex(0xff4b5c)), 3);  // torso and arms
    EXPECT_GE(CountColored(f, Hex(0xffd0a8)), 1);  // head and hands
    // Swapping the materials swaps the colours.
    auto* body = world.Find("Rig")->GetComponent<SkinnedMeshRenderer>();
    // Only the order of the materials changes, not the slot that the mesh calls skin. Slot 1 now
    // holds 0xffd0a8, so the parts that were 0xff4b5c take that colour and the two counts must
    // agree.
    std::swap(body->materials[0], body->materials[1]);
    RenderFrame swapped = Build();
    EXPECT_EQ(CountColored(swapped, Hex(0xffd0a8)), CountColored(f, Hex(0xff4b5c)));
}

TEST_F(SceneRendererTest, RagdollCharacterFallsInsteadOfRunning) {
    auto highest = [](const RenderFrame& f) {
        float y = -1e9f;
        // Column 3 of a glm matrix is its translation, so this compares the origins of the parts
        // and not the tops of their meshes.
        for (const DrawItem& item : f.items) y = std::max(y, item.model[3].y);
        return y;
    };
    const float running = highest(Build());
    // Disabling the Animator is what switches the character to the falling pose; no physics step
    // is run between the two builds.
    world.Find("Rig")->GetComponent<Animator>()->SetEnabled(false);
    EXPECT_GT(highest(Build()), running + 0.05f);  // arms flung up above the head
}

TEST_F(SceneRendererTest, ShadowsLieOnTheGroundUnderCastersOnly) {
    RenderFrame f = Build();
    // An assertion and not an expectation, because the lines below index both shadows. Their order
    // matters as well: the stack's shadow comes first.
    ASSERT_EQ(f.shadows.size(), 2u);  // the bottom box of the stack and the loose box
    for (const BlobShadow& s : f.shadows) {
        EXPECT_NEAR(s.position.y, 0.02f, 1e-3f);
        EXPECT_GT(s.radius, 0.3f);
        EXPECT_GT(s.opacity, 0.0f);
    }
    EXPECT_NEAR(f.shadows[0].position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(f.shadows[0].position.z, 1.0f, 1e-3f);
    EXPECT_NEAR(f.shadows[1].position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(f.shadows[1].position.z, 5.0f, 1e-3f);

    // Off the track there is no ground below, so no shadow.
    world.Find("Loose Box")->GetTransform().SetPosition({30, 0.5f, 5});
    // Only the stack's shadow is left. The box still exists and is still active, so it is the
    // missing ground that removes the other one.
    EXPECT_EQ(Build().shadows.size(), 1u);
}

TEST_F(SceneRendererTest, UnknownPrimitiveIsReportedOnceAndNotDrawn) {
    LogCapture log;
    auto mesh = std::make_shared<Mesh>();
    mesh->primitive = "teapot";
    SceneObject& odd = world.CreateObject("Odd");
    odd.AddComponent<MeshRenderer>()->mesh = mesh;
    // Together with the build on the next line this makes two frames with the bad mesh, yet only
    // one error may be logged, or a single content mistake would fill the log at frame rate.
    const std::size_t before = Build().items.size();
    Build();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors().front().find("unknown primitive 'teapot'"), std::string::npos);
    odd.SetActive(false);
    // The first count was taken with the odd object active. That it stays the same without it
    // proves the object never added an item.
    EXPECT_EQ(Build().items.size(), before);
}

TEST_F(SceneRendererTest, ACameraWithATargetNeverDrawsTheScreenAndEachCameraKeepsToItsLayers) {
    SceneObject& stage = world.CreateObject("Stage");
    stage.SetLayer(12);
    stage.AddComponent<MeshRenderer>()->mesh = std::make_shared<Mesh>();
    SceneObject& eye = world.CreateObject("Eye");
    auto* camera = eye.AddComponent<Camera>();
    camera->fieldOfView = 25.0f;
    // Bit n of the mask stands for layer n. This camera sees layer 12 alone and the main camera
    // gets the complement, so the two share no object.
    camera->cullingMask = LayerMask{1u << 12};
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->targetTexture = AssetDatabase::Get().Load<RenderTexture>("textures/stage.json");
    world.Find("Camera")->GetComponent<Camera>()->cullingMask = LayerMask{~(1u << 12)};

    // Enabled and drawing, the stage's camera still does not take the screen's place.
    const RenderFrame screen = Build();
    // A wrong pick would show 25 here, the field of view of the stage's camera.
    EXPECT_FLOAT_EQ(screen.camera.fieldOfView, 60.0f);
    EXPECT_TRUE(screen.drawSky);
    ASSERT_EQ(SceneRenderer::TextureCameras(world), std::vector<Camera*>{camera});

    RenderFrame picture;
    // This overload draws the given camera instead of choosing one, which is how a camera with a
    // target gets its picture.
    renderer.Build(world, *camera, picture);
    EXPECT_FLOAT_EQ(picture.camera.fieldOfView, 25.0f);
    EXPECT_FALSE(picture.drawSky);
    ASSERT_EQ(picture.items.size(), 1u);  // the stage's box alone
    // The stage has a Mesh asset of its own, so its mesh pointer differs from that of the scene's
    // boxes and identifies the stage in the other frame.
    for (const DrawItem& item : screen.items) EXPECT_NE(item.mesh, picture.items[0].mesh);
}

TEST_F(SceneRendererTest, TargetTexturesAndTheirCamerasRefuseBadValuesByName) {
    // The fields are pasted into a Camera component below, so a row must be valid JSON members
    // without the surrounding braces.
    struct Case {
        const char* camera;  // the Camera component's fields
        const char* expected;
    };
    const Case cases[] = {
        {R"("targetTexture": "textures/flat.json")", "height"},
        {R"("targetTexture": "textures/huge.json")", "width"},
        {R"("clearFlags": "Sky")", "clearFlags"},
        {R"("cullingMask": [40])", "cullingMask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        AssetDatabase::Get().Clear();
        // The process id keeps test processes that run in parallel from writing the same file. The
        // cases of one run share the name, and opening the stream truncates what the last case
        // wrote.
        const std::string path =
            testing::TempDir() + "bad_camera_" + std::to_string(::getpid()) + ".json";
        std::ofstream(path) << R"({ "type": "Scene", "objects": [ { "name": "Eye",
            "components": [ { "type": "Camera", )"
                            << c.camera << " } ] } ] }";
        World other;
        std::string error;
        EXPECT_FALSE(other.LoadSceneNow(path, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(SceneRendererTest, TrailsRunFromTheEmitterBackwards) {
    SceneObject& runner = world.CreateObject("Runner");
    auto* trail = runner.AddComponent<TrailRenderer>();
    // Five frames last about 0.08 s, far below these 10 s, so no point has expired and the tail is
    // still at the starting place.
    trail->time = 10.0f;
    for (int i = 0; i < 5; ++i) {
        runner.GetTransform().SetPosition({0, 0.1f, static_cast<float>(i)});
        world.Frame(1.0f / 60.0f);
    }
    RenderFrame f = Build();
    ASSERT_EQ(f.trails.size(), 1u);
    const Trail& t = f.trails[0];
    ASSERT_GE(t.pointCount, 5u);
    EXPECT_FLOAT_EQ(f.trailPoints[t.firstPoint].z, 4.0f);  // head: where the emitter is now
    EXPECT_FLOAT_EQ(f.trailPoints[t.firstPoint + t.pointCount - 1].z, 0.0f);
    EXPECT_EQ(t.flatNormal, kUp);  // lies flat on the track behind a runner
}

TEST_F(SceneRendererTest, ParticlesFadeOverTheirLife) {
    SceneObject& fx = world.CreateObject("Burst");
    auto* ps = fx.AddComponent<ParticleSystem>();
    ps->burstCount = 10;
    // With no steady emission the particle count is exactly that of the burst, in both frames.
    ps->rateOverTime = 0.0f;
    ps->startLifetime = 1.0f;
    ps->Play();
    RenderFrame fresh = Build();
    ASSERT_EQ(fresh.particles.size(), 10u);
    // 45 frames are 0.75 s of a 1 s life: old enough to have faded, but not yet removed. At 60
    // frames or more the count of 10 below could no longer hold.
    for (int i = 0; i < 45; ++i) world.Frame(1.0f / 60.0f);
    RenderFrame old = Build();
    ASSERT_EQ(old.particles.size(), 10u);
    EXPECT_LT(old.particles[0].color.w, fresh.particles[0].color.w);
}

}  // namespace
}  // namespace sr
