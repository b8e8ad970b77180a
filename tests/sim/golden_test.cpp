// The golden determinism test: one small fixture scene played headless for a fixed number of
// frames must end with exactly the committed poses of every body and the committed report. A
// change in the order physics runs in, in float maths, or in what the run does shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "platform/physics.h"
#include "sim/bot.h"
#include "sim/play_session.h"

namespace sr::test {
namespace {

// Changes only when the run's behaviour changes on purpose; then update both from the failure
// message, after checking the new run still plays right.
constexpr std::uint64_t kGoldenPoseHash = 0xc2b062cfc99cfd99ull;
constexpr const char* kGoldenReport =
    R"({"outcome":"death","multiplier":0,"run_gems":0,"boxes_collected":3,)"
    R"("boxes_lost":{"wall":2,"lava":2,"finish":0},"max_stack":4,"seconds":3.583,"frames":215,)"
    R"("sounds":{"drop":2,"pickup":3},"vibrations":3,"gem_balance":0,"gem_saved":0})";

// FNV-1a over numbers rounded to six significant digits: bit-level noise between optimisation
// levels stays out, any real change of a pose goes in.
class PoseHash {
  public:
    void Add(float v) {
        const double r = v == 0.0f ? 0.0 : std::round(v / Scale(v) * 1e5) * Scale(v) / 1e5;
        std::uint64_t bits;
        std::memcpy(&bits, &r, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (bits >> (8 * i)) & 0xffu;
            hash_ *= 0x100000001b3ull;
        }
    }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Quaternion& q) {
        // q and -q are one rotation; keep w non-negative.
        const float s = q.w < 0.0f ? -1.0f : 1.0f;
        Add(s * q.x);
        Add(s * q.y);
        Add(s * q.z);
        Add(s * q.w);
    }
    [[nodiscard]] std::uint64_t Value() const { return hash_; }

  private:
    static double Scale(float v) { return std::pow(10.0, std::floor(std::log10(std::abs(v)))); }
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

TEST(Golden, TheFixtureRunEndsWithTheCommittedPosesAndReport) {
    PlayOptions options;
    options.game.contentRoot = std::string(STACKRUN_SOURCE_DIR) + "/tests/run/fixtures/content";
    options.game.openPrefs = false;
    options.scene = std::string(STACKRUN_SOURCE_DIR) + "/tests/sim/fixtures/golden.json";
    options.maxSeconds = 5.0;
    PlaySession session(options);
    std::string error;
    ASSERT_TRUE(session.Load(error)) << error;
    CenterBot bot;
    const std::string report = session.Play(bot).ToJson().dump();

    PoseHash hash;
    int bodies = 0;
    for (Rigidbody* body : session.GetWorld().FindObjectsOfType<Rigidbody>(true)) {
        const Transform& t = body->GetTransform();
        hash.Add(t.Position());
        hash.Add(t.Rotation());
        ++bodies;
    }
    std::ostringstream found;
    found << "0x" << std::hex << hash.Value() << "ull";
    EXPECT_EQ(report, kGoldenReport)
        << "the golden run's report changed: the run now plays differently. If that is meant, "
           "set kGoldenReport to the line above.";
    EXPECT_EQ(hash.Value(), kGoldenPoseHash)
        << "the golden run's body poses changed (" << bodies << " bodies hashed to " << found.str()
        << "): physics order or float maths moved. If that is meant, set kGoldenPoseHash to "
        << found.str() << ".";
}

}  // namespace
}  // namespace sr::test
