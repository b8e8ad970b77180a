/*
 * Checks the geometry of the built-in primitive meshes without a renderer. A table pairs mesh
 * builders with the half extents and closedness expected of them, and two parameterised tests run
 * over every row: one for the data itself (unit normals, valid indices, bounds), one for winding
 * and outward facing. A further test goes through the lookup by name, which takes one size for any
 * shape. A new row in the table is picked up by both parameterised tests.
 */
#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <functional>

namespace sr {
namespace {

struct Primitive {
    const char* name;
    // A function instead of a stored mesh, so no geometry is built during static initialisation
    // and each test works on a mesh of its own.
    std::function<MeshData()> make;
    Vector3 halfExtent;  // expected bounds, centred on the origin
    // False for an open sheet: it has no inside, so the second test asks for upward faces instead
    // and skips the area sum.
    bool closed;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing parameter,
// where it would otherwise dump the struct's raw bytes.
void PrintTo(const Primitive& p, std::ostream* os) {
    *os << p.name;
}

const Primitive kPrimitives[] = {
    {"Box",
     [] {
         return MakeBox({2.0f, 3.0f, 4.0f});
     },
     {1.0f, 1.5f, 2.0f},
     true},
    {"Plane",
     [] {
         return MakePlane({6.0f, 10.0f}, 3);
     },
     {3.0f, 0.0f, 5.0f},
     false},
    {"Ramp",
     [] {
         return MakeRamp({2.0f, 1.0f, 4.0f});
     },
     {1.0f, 0.5f, 2.0f},
     true},
    {"Cylinder", [] { return MakeCylinder(0.5f, 2.0f, 16); }, {0.5f, 1.0f, 0.5f}, true},
    {"Gem", [] { return MakeGem(0.5f, 1.0f, 8); }, {0.5f, 0.5f, 0.5f}, true},
    {"Sphere", [] { return MakeSphere(1.0f, 24, 12); }, {1.0f, 1.0f, 1.0f}, true},
    {"Capsule", [] { return MakeCapsule(0.5f, 3.0f, 16, 6); }, {0.5f, 1.5f, 0.5f}, true},
};

class PrimitiveTest : public testing::TestWithParam<Primitive> {};

TEST_P(PrimitiveTest, IsWellFormedAndFillsItsBounds) {
    const MeshData mesh = GetParam().make();
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // The start values are inverted on purpose, so that the first vertex replaces both of them.
    Vector3 low(1e9f), high(-1e9f);
    for (const Vertex& v : mesh.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
    const Vector3 h = GetParam().halfExtent;
    // Round shapes reach their radius only at segment corners, hence the loose x/z tolerance.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(high[axis], h[axis], 0.02f) << "axis " << axis;
        EXPECT_NEAR(low[axis], -h[axis], 0.02f) << "axis " << axis;
    }
}

// The renderer culls by winding, so a triangle wound against its normals vanishes on screen,
// and normals pointing inwards light the wrong side.
TEST_P(PrimitiveTest, TrianglesWindTowardsTheirNormalsAndFaceOutwards) {
    const MeshData mesh = GetParam().make();
    // The primitives are convex, so the mean of their vertices lies strictly inside them.
    Vector3 inside(0.0f);
    for (const Vertex& v : mesh.vertices) inside += v.position;
    inside /= static_cast<float>(mesh.vertices.size());
    Vector3 areaSum(0.0f);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[t]];
        const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[t + 2]];
        // The cross product points to the side from which the winding counts as front, and its
        // length is twice the triangle's area. Edges (0,0,1) and (1,0,0) give (0,1,0), which faces
        // up.
        const Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
        areaSum += face;
        const Vector3 normals = a.normal + b.normal + c.normal;
        // A triangle without area has a zero cross product and fails here too, because the
        // comparison is strict.
        ASSERT_GT(glm::dot(face, normals), 0.0f) << "triangle " << t / 3;
        if (GetParam().closed) {
            const Vector3 centroid = (a.position + b.position + c.position) / 3.0f;
            ASSERT_GT(glm::dot(face, centroid - inside), 0.0f)
                << "triangle " << t / 3 << " faces inwards";
        } else {
            ASSERT_GT(face.y, 0.0f);
        }
    }
    // A closed surface's area vectors cancel out; a gap or a doubled face leaves a remainder.
    if (GetParam().closed) {
        EXPECT_LT(glm::length(areaSum), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest, testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MakePrimitive, FitsEveryContentNameToItsSizeAndRefusesOthers) {
    const Vector3 size(2.0f, 3.0f, 4.0f);
    for (const char* name : {"box", "plane", "ramp", "cylinder", "gem", "sphere", "capsule"}) {
        const std::optional<MeshData> mesh = MakePrimitive(name, size);
        ASSERT_TRUE(mesh) << name;
        float top = -1e9f, right = -1e9f;
        for (const Vertex& v : mesh->vertices) {
            top = std::max(top, v.position.y);
            right = std::max(right, v.position.x);
        }
        EXPECT_NEAR(right, 1.0f, 1e-4f) << name;
        // Half of the height 3 is 1.5. The plane is flat at 0, and the sphere stays round, so its
        // top is at 1.0, level with its half width, instead of stretching to the height.
        const float expectedTop = std::string(name) == "plane"    ? 0.0f
                                  : std::string(name) == "sphere" ? 1.0f
                                                                  : 1.5f;
        EXPECT_NEAR(top, expectedTop, 1e-4f) << name;
    }
    // Names match case-sensitively: "box" was accepted above, "Box" is not.
    EXPECT_FALSE(MakePrimitive("Box", size));
    EXPECT_FALSE(MakePrimitive("", size));
}

}  // namespace
}  // namespace sr
