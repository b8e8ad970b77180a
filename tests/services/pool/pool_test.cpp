// The object pool: growth when empty, first-in-first-out reuse, copy names, the per-frame tidy-up,
// replacement after a scene reload, CleanPool, and pooled particle effects played from a template
// field.
#include <gtest/gtest.h>

#include "game/game_types.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "services/pool/particle_pool.h"
#include "services/pool/pool.h"

namespace sr::test {
namespace {

// A component holding a pooled effect field, as the player's GemCollectPS does.
class ParticleUser : public Component {
  public:
    ParticlePoolTemplate Effect;
};

// Every test gets its own World with empty.json loaded and a cleared asset cache, so templates,
// pools and objects of one test do not reach the next. The types are registered first because the
// scene and template readers look components up by name.
class PoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        TypeRegistry::Get().Register<ParticleUser>(
            "ParticleUser", [](auto& t) { t.Field("Effect", &ParticleUser::Effect); });
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) +
                                            "/tests/services/fixtures/content");
        AssetDatabase::Get().Clear();
        Pool::InitPool(world);
        Load("empty.json");
    }
    void TearDown() override { Pool::InitPool(world); }

    // ASSERT_TRUE returns from this helper only. A failed load is recorded, but the calling test
    // carries on with its next statement.
    void Load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
    }
    // Until AssetDatabase::Clear() is called, tests count on repeated calls with one path giving
    // the same template, since a pool is looked up by its template.
    std::shared_ptr<Template> Tmpl(const std::string& path) {
        return AssetDatabase::Get().Load<Template>(path);
    }
    // Names come in child order, so comparing with a vector checks the order of the copies as well
    // as their presence.
    [[nodiscard]] std::vector<std::string> ChildNames(const SceneObject& o) const {
        std::vector<std::string> names;
        for (Transform* c : o.GetTransform().Children()) names.push_back(c->Object().Name());
        return names;
    }

    World world;
};

TEST_F(PoolTest, MakesNamedPoolWithInitialCopiesParentedUnderIt) {
    Pool* pool = Pool::GetPool(world, Tmpl("templates/chip.json"));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Object().Name(), "Pool-Chip");
    // No warm-up count is passed here, so the two copies are the starting size that this template
    // brings itself.
    ASSERT_EQ(pool->objects.size(), 2u);
    EXPECT_EQ(pool->objects[0]->Object().Name(), "Chip 0");
    EXPECT_EQ(pool->objects[1]->Object().Name(), "Chip 1");
    EXPECT_FALSE(pool->objects[0]->Object().ActiveSelf());
    // Made at the scene root; the tidy-up of the next frame collects them under the pool.
    EXPECT_EQ(pool->objects[0]->GetTransform().Parent(), nullptr);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(ChildNames(pool->Object()), (std::vector<std::string>{"Chip 0", "Chip 1"}));
    // The frame that moves the copies under the pool must also use up its waiting list, or the
    // same copies would be handled again on later frames.
    EXPECT_TRUE(pool->disabledObjects.empty());
    EXPECT_EQ(Pool::GetPool(world, Tmpl("templates/chip.json")), pool);
    EXPECT_EQ(Pool::RegisteredCount(world), 1u);
}

TEST_F(PoolTest, GrowsByInitialSizeWhenEmptyAndReusesFirstInFirstOut) {
    PooledTemplate<PooledBehaviour> chip(Tmpl("templates/chip.json"), world);
    PooledBehaviour* a = chip.Get(true);
    PooledBehaviour* b = chip.Get(true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->Object().ActiveSelf());
    // The first two takes used both starting copies, so this one has to make the pool grow by two
    // more.
    PooledBehaviour* c = chip.Get(false);  // the pool ran dry: a second batch, named from 0 again
    PooledBehaviour* d = chip.Get(false);
    ASSERT_TRUE(c && d);
    EXPECT_EQ(a->Object().Name(), "Chip 0");
    EXPECT_EQ(b->Object().Name(), "Chip 1");
    EXPECT_EQ(c->Object().Name(), "Chip 0");
    EXPECT_EQ(d->Object().Name(), "Chip 1");
    // Both batches use the names Chip 0 and Chip 1, so only the pointers can show that c is a new
    // copy.
    EXPECT_NE(c, a);
    EXPECT_FALSE(c->Object().ActiveSelf());  // taken without enabling

    // Deactivating returns a copy; returned copies come back in the order they were returned.
    b->Object().SetActive(false);
    a->Object().SetActive(false);
    // b went back before a although a was made first, which tells return order from creation
    // order. c and d are inactive too, but they were taken and not returned, so they must not come
    // out here.
    EXPECT_EQ(chip.Get(true), b);
    EXPECT_EQ(chip.Get(true), a);
}

TEST_F(PoolTest, TakeOperationsParentAndPlaceTheCopy) {
    SceneObject& holder = world.CreateObject("Holder");
    // The offset of 5 on x makes local and world positions differ, so the checks below can tell
    // which of the two a take sets.
    holder.GetTransform().SetLocalPosition({5, 0, 0});
    PooledTemplate<PooledBehaviour> chip(Tmpl("templates/chip.json"), world);
    // This form takes no position: the copy sits at the parent's origin, which is (5, 0, 0) in the
    // world.
    PooledBehaviour* reset = chip.Get(holder.GetTransform(), true);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->GetTransform().Parent(), &holder.GetTransform());
    EXPECT_EQ(reset->GetTransform().Position(), Vector3(5, 0, 0));
    PooledBehaviour* placed =
        chip.Get(holder.GetTransform(), Vector3(0, 2, 0), IdentityRotation(), false);
    ASSERT_NE(placed, nullptr);
    // The position passed in is local to the parent: (5, 0, 0) + (0, 2, 0) = (5, 2, 0).
    EXPECT_EQ(placed->GetTransform().Position(), Vector3(5, 2, 0));
    EXPECT_FALSE(placed->Object().ActiveSelf());
}

TEST_F(PoolTest, SceneReloadReplacesThePoolOnTheNextDemand) {
    auto chip = Tmpl("templates/chip.json");
    Pool* first = Pool::GetPool(world, chip);
    ASSERT_NE(first, nullptr);
    // The raw pointer dangles once the scene is gone. The Ref can still be asked afterwards
    // whether its pool is alive.
    Ref<Pool> firstRef = first->SelfRefAs<Pool>();
    Load("empty.json");
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(firstRef);  // destroyed with its scene; the registry still has the entry
    EXPECT_EQ(Pool::RegisteredCount(world), 1u);

    Pool* second = Pool::GetPool(world, chip);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, firstRef.Get());
    EXPECT_EQ(second->objects.size(), 2u);
    // The dead pool is replaced rather than joined by another, so the world holds exactly one,
    // filled again with its two starting copies.
    EXPECT_EQ(world.FindObjectsOfType<Pool>().size(), 1u);
    PooledTemplate<PooledBehaviour> take(chip, world);
    EXPECT_EQ(take.Get(true)->Object().Name(), "Chip 0");
}

TEST_F(PoolTest, TheRegistryKeepsOnlyLivePoolsAndGoesWithItsWorld) {
    // A new content load gives new templates: the entries of pools gone with their scene go
    // when the next pool is made, instead of piling up one per template ever pooled.
    for (int load = 0; load < 3; ++load) {
        // Clearing the cache makes the next Tmpl call build a new template object, so each pass
        // asks for a pool under a new key.
        AssetDatabase::Get().Clear();
        ASSERT_NE(Pool::GetPool(world, Tmpl("templates/chip.json")), nullptr);
        // On the second pass the entry of the first, dead pool has to leave as the new one comes
        // in: 1 - 1 + 1 = 1. Without that the count would be 2 here and 3 on the last pass.
        EXPECT_EQ(Pool::RegisteredCount(world), 1u);
        Load("empty.json");
        world.Frame(1.0f / 60.0f);
    }
    {
        World other;
        ASSERT_NE(Pool::GetPool(other, Tmpl("templates/flash.json")), nullptr);
        EXPECT_EQ(Pool::RegisteredCount(other), 1u);
        EXPECT_EQ(Pool::RegisteredCount(world), 1u);  // each world has its own
    }
    // Built after the other world was destroyed, and possibly at the same address, so entries left
    // behind under that address would show up as a count above zero.
    World fresh;
    EXPECT_EQ(Pool::RegisteredCount(fresh), 0u);
}

TEST_F(PoolTest, WarmupCountOnlyAppliesToANewPool) {
    auto chip = Tmpl("templates/chip.json");
    Pool* pool = Pool::GetPool(world, chip, 5);
    EXPECT_EQ(pool->objects.size(), 5u);
    // The pool exists already with 5 copies, so asking for 9 neither refills nor enlarges it.
    EXPECT_EQ(Pool::GetPool(world, chip, 9)->objects.size(), 5u);
}

TEST_F(PoolTest, CleanPoolRemovesOnlyOneTimeUsePools) {
    Pool* chips = Pool::GetPool(world, Tmpl("templates/chip.json"));
    Ref<Pool> flashes = Pool::GetPool(world, Tmpl("templates/flash.json"))->SelfRefAs<Pool>();
    {
        // The capture sits in its own block so that it has ended before the second one starts
        // further down.
        LogCapture log;
        Pool::CleanPool(world);
        EXPECT_TRUE(log.HasInfo("Cleaning : Flash"));
    }
    // The Ref is checked only after a frame has run, which gives the removal time to take effect.
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(flashes);
    EXPECT_EQ(Pool::RegisteredCount(world), 1u);
    EXPECT_EQ(Pool::GetPool(world, Tmpl("templates/chip.json")), chips);

    LogCapture quiet;
    // With the flash pool gone only the chip pool is left, and a second cleaning must neither log
    // anything nor drop that entry.
    Pool::CleanPool(world);
    EXPECT_TRUE(quiet.Lines().empty());
    EXPECT_EQ(Pool::RegisteredCount(world), 1u);
}

TEST_F(PoolTest, TemplateWithoutPooledComponentGivesNoPool) {
    LogCapture log;
    // A failed request returns null and logs an error, and it must not leave an entry behind in
    // the registry.
    EXPECT_EQ(Pool::GetPool(world, Tmpl("templates/plain.json")), nullptr);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(Pool::RegisteredCount(world), 0u);
}

TEST_F(PoolTest, ParticleEffectGrowsWhilePlayingAndReturnsAfterItsDuration) {
    Load("spark_user.json");
    auto* user = world.FindObjectOfType<ParticleUser>();
    ASSERT_TRUE(user && user->Effect);

    ParticlePool* first = user->Effect.Play({1, 2, 3}, 0.5f, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Pool>().size(), 1u);
    EXPECT_EQ(first->Object().Name(), "Spark 0");
    EXPECT_EQ(first->GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(first->GetTransform().LocalScale(), Vector3(0.5f));
    EXPECT_TRUE(first->Particle->IsPlaying());

    world.Frame(0.1f);
    ParticlePool* second = user->Effect.Play({0, 0, 0}, 1.0f, true);  // within 0.5 s: grows
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Object().Name(), "Spark 0");  // a new growth step counts from 0 again

    // 40 frames of 1/60 s are about 0.67 s, longer than the 0.5 s the effect lasts. The second
    // effect started 0.1 s after the first, so the first finishes earlier and is queued earlier.
    for (int i = 0; i < 40; ++i) world.Frame(1.0f / 60.0f);  // both durations have passed
    EXPECT_FALSE(first->Particle->IsPlaying());
    EXPECT_TRUE(first->Object().ActiveSelf());  // back in the pool while still active
    // Effects come back by their duration and not by being deactivated, yet the order is still
    // first in, first out.
    EXPECT_EQ(user->Effect.Play({}, 1, true), first);
    EXPECT_EQ(user->Effect.Play({}, 1, true), second);
}

TEST_F(PoolTest, PooledFieldNamesATemplateCarryingTheType) {
    std::string error;
    // The load is meant to fail, so this calls LoadSceneNow directly instead of the asserting
    // helper. The message has to name the scene file, the field and the type the field needs.
    EXPECT_FALSE(world.LoadSceneNow("not_pooled_user.json", &error));
    EXPECT_NE(error.find("not_pooled_user.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Effect"), std::string::npos) << error;
    EXPECT_NE(error.find("ParticlePool"), std::string::npos) << error;
}

}  // namespace
}  // namespace sr::test
