// Procedural primitives. Triangles are added through one helper that orients them to the
// outward normal, so every builder can list corners in whatever order is natural to it.
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sr {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Returns the new vertex's index in the whole mesh, which is what the triangle helpers expect. The
// vertex colour is white, neutral when multiplied with the material colours.
uint32_t AddVertex(MeshData& mesh, const Vector3& position, const Vector3& normal,
                   const Vector2& uv) {
    mesh.vertices.push_back(Vertex{position, normal, uv, Color(1.0f)});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// Adds triangle (a, b, c) wound so that its face normal agrees with `outward`; degenerate
// triangles (at the poles of a sphere) are dropped.
void AddTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    // The reference stays valid because only `indices` grows in this function, not `vertices`.
    const Vector3& pa = mesh.vertices[a].position;
    const Vector3 face = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
    // `face` is twice the triangle's area in length, so the squared test drops areas below about
    // 5e-8. The limit is absolute and does not scale with the mesh.
    if (glm::dot(face, face) < 1e-14f) return;
    // Swapping two corners negates the cross product, which turns the face to the outward side.
    if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Same, taking the outward side from the corners' own normals (smooth surfaces).
void AddSmoothTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    // The sum is left unnormalized because AddTriangle uses only the sign of its dot product.
    const Vector3 outward =
        mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
    AddTriangle(mesh, a, b, c, outward);
}

// A flat quad with corners given in order around its rim, uv (0,0) (1,0) (1,1) (0,1).
void AddQuad(MeshData& mesh, const Vector3& p0, const Vector3& p1, const Vector3& p2,
             const Vector3& p3, const Vector3& normal) {
    // The quad gets four vertices of its own, so its normal is not shared with neighbouring faces.
    // It is split along the p0-p2 diagonal, which is why the corners must follow the rim: in
    // crossed order the two triangles would overlap.
    const uint32_t a = AddVertex(mesh, p0, normal, {0.0f, 0.0f});
    const uint32_t b = AddVertex(mesh, p1, normal, {1.0f, 0.0f});
    const uint32_t c = AddVertex(mesh, p2, normal, {1.0f, 1.0f});
    const uint32_t d = AddVertex(mesh, p3, normal, {0.0f, 1.0f});
    AddTriangle(mesh, a, b, c, normal);
    AddTriangle(mesh, a, c, d, normal);
}

// A flat convex polygon (corners in order around its rim) with its own vertices, so facets
// keep hard edges. The normal is the polygon's, turned to face away from `centre`.
void AddFacet(MeshData& mesh, const std::vector<Vector3>& corners, const Vector3& centre) {
    // Needs at least three corners, the first three not in one line; otherwise the cross product
    // is zero and normalizing it gives no usable normal. `centre` must lie off the polygon's
    // plane, or the side test below cannot tell outward from inward.
    Vector3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    Vector3 middle(0.0f);
    for (const Vector3& p : corners) middle += p;
    middle /= static_cast<float>(corners.size());
    if (glm::dot(normal, middle - centre) < 0.0f) normal = -normal;
    normal = glm::normalize(normal);
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (const Vector3& p : corners) AddVertex(mesh, p, normal, {p.x + 0.5f, p.z + 0.5f});
    // A fan from the first corner: five corners give three triangles. It covers the polygon
    // exactly only because the polygon is convex.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i)
        AddTriangle(mesh, first, first + i, first + i + 1, normal);
}

// Rows of a latitude-longitude grid: polar angle (0 at the top) and a vertical offset, which
// lets a capsule reuse the sphere with its two halves pulled apart.
struct GridRow {
    float polar;
    float yOffset;
};

// Expects at least two rows, ordered from top to bottom, since v divides by rows.size() - 1 and
// neighbouring rows are joined into bands.
void AddLatLongGrid(MeshData& mesh, float radius, int segments, const std::vector<GridRow>& rows) {
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        const float polar = rows[r].polar;
        // The loop includes s == segments, so the first column is repeated at the seam with u = 1
        // instead of 0. Without the repeat the last strip would run its texture backwards. That
        // makes the stride 25 for 24 segments.
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            // Already unit length. The row's offset is left out because moving a half up or down
            // does not turn its surface.
            const Vector3 normal(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                 std::sin(polar) * std::sin(azimuth));
            const Vector3 position = normal * radius + Vector3(0.0f, rows[r].yOffset, 0.0f);
            const Vector2 uv(static_cast<float>(s) / static_cast<float>(segments),
                             1.0f - static_cast<float>(r) / static_cast<float>(rows.size() - 1));
            AddVertex(mesh, position, normal, uv);
        }
    }
    // In a pole row the vertices coincide, so one triangle of each cell there has no area and
    // AddTriangle drops it. A sphere of 24 segments and 16 rings keeps 24 * 16 * 2 - 48 = 720
    // triangles.
    for (uint32_t r = 0; r + 1 < rows.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = first + r * stride + s;
            const uint32_t b = a + 1;
            const uint32_t c = a + stride;
            const uint32_t d = c + 1;
            AddSmoothTriangle(mesh, a, b, d);
            AddSmoothTriangle(mesh, a, d, c);
        }
    }
}

}  // namespace

MeshData MakeBox(const Vector3& size) {
    MeshData mesh{"Box", {}, {}};
    const Vector3 h = size * 0.5f;
    // Each face: its normal axis and the two axes spanning it.
    for (int axis = 0; axis < 3; ++axis) {
        // The spanning axes follow cyclically, so axis 1 (y) gives u = 2 (z) and v = 0 (x). Both
        // sides list corners in the same order, and AddTriangle reverses the winding on the
        // negative one.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            Vector3 normal(0.0f);
            normal[axis] = side;
            auto corner = [&](float su, float sv) {
                Vector3 p(0.0f);
                p[axis] = side * h[axis];
                p[u] = su * h[u];
                p[v] = sv * h[v];
                return p;
            };
            AddQuad(mesh, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), normal);
        }
    }
    return mesh;
}

MeshData MakePlane(const Vector2& size, int subdivisions) {
    MeshData mesh{"Plane", {}, {}};
    // At least one cell, which also keeps the divisions by n valid. With n = 2 the plane has 9
    // vertices shared by 8 triangles.
    const int n = std::max(1, subdivisions);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const Vector2 t(static_cast<float>(i) / static_cast<float>(n),
                            static_cast<float>(j) / static_cast<float>(n));
            AddVertex(mesh, Vector3((t.x - 0.5f) * size.x, 0.0f, (t.y - 0.5f) * size.y), up, t);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(n + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
            const uint32_t a = j * stride + i;
            AddTriangle(mesh, a, a + 1, a + stride + 1, up);
            AddTriangle(mesh, a, a + stride + 1, a + stride, up);
        }
    }
    return mesh;
}

MeshData MakeRamp(const Vector3& size) {
    MeshData mesh{"Ramp", {}, {}};
    const Vector3 h = size * 0.5f;
    const Vector3 lowLeft(-h.x, -h.y, -h.z), lowRight(h.x, -h.y, -h.z);
    const Vector3 backLeft(-h.x, -h.y, h.z), backRight(h.x, -h.y, h.z);
    const Vector3 topLeft(-h.x, h.y, h.z), topRight(h.x, h.y, h.z);
    AddQuad(mesh, lowLeft, lowRight, backRight, backLeft, {0.0f, -1.0f, 0.0f});
    AddQuad(mesh, backLeft, backRight, topRight, topLeft, {0.0f, 0.0f, 1.0f});
    // The slope runs along (0, size.y, size.z), and (0, size.z, -size.y) is perpendicular to it,
    // pointing up and towards -z. For a ramp of size (1, 3, 4) the normal is (0, 0.8, -0.6).
    AddQuad(mesh, lowLeft, lowRight, topRight, topLeft,
            glm::normalize(Vector3(0.0f, size.z, -size.y)));
    const Vector3 centre(0.0f);
    // The origin lies between the two side walls, so AddFacet can turn each one's normal outward
    // from it.
    AddFacet(mesh, {lowLeft, backLeft, topLeft}, centre);
    AddFacet(mesh, {lowRight, backRight, topRight}, centre);
    return mesh;
}

MeshData MakeCylinder(float radius, float height, int segments) {
    MeshData mesh{"Cylinder", {}, {}};
    const int n = std::max(3, segments);
    const float h = height * 0.5f;
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // Vertices go in bottom and top pairs, and the first pair is repeated at the end so that u can
    // reach 1 at the seam.
    for (int s = 0; s <= n; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(n);
        const Vector3 normal(std::cos(a), 0.0f, std::sin(a));
        const float u = static_cast<float>(s) / static_cast<float>(n);
        AddVertex(mesh, normal * radius + Vector3(0.0f, -h, 0.0f), normal, {u, 0.0f});
        AddVertex(mesh, normal * radius + Vector3(0.0f, h, 0.0f), normal, {u, 1.0f});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(n); ++s) {
        // Column s starts at 2 * s: a is its bottom, a + 1 its top, and a + 2 and a + 3 are the
        // same for the next column.
        const uint32_t a = first + 2 * s;
        AddSmoothTriangle(mesh, a, a + 1, a + 3);
        AddSmoothTriangle(mesh, a, a + 3, a + 2);
    }
    // The caps have rim vertices of their own, because sharing those of the side would blend the
    // normals and round off the edge.
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 normal(0.0f, side, 0.0f);
        const uint32_t centre = AddVertex(mesh, normal * h, normal, {0.5f, 0.5f});
        for (int s = 0; s <= n; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(n);
            const Vector2 dir(std::cos(a), std::sin(a));
            AddVertex(mesh, Vector3(dir.x * radius, side * h, dir.y * radius), normal,
                      dir * 0.5f + 0.5f);
        }
        // The rim follows directly after `centre` and has n + 1 vertices, so centre + 2 + s still
        // exists for the last s.
        for (uint32_t s = 0; s < static_cast<uint32_t>(n); ++s)
            AddTriangle(mesh, centre, centre + 1 + s, centre + 2 + s, normal);
    }
    return mesh;
}

MeshData MakeGem(float radius, float height, int facets) {
    MeshData mesh{"Gem", {}, {}};
    const int n = std::max(3, facets);
    // With height 1 the table lies at 0.5, the girdle at 0.1 and the point at -0.5, so the widest
    // ring sits above the middle.
    const float tableY = 0.5f * height, girdleY = 0.1f * height, apexY = -0.5f * height;
    const float tableRadius = 0.55f * radius;
    // A point on the axis inside the stone, so that AddFacet turns each facet away from it.
    const Vector3 centre(0.0f, girdleY, 0.0f);
    auto ring = [&](float r, float y, int i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        return Vector3(std::cos(a) * r, y, std::sin(a) * r);
    };
    std::vector<Vector3> table;
    for (int i = 0; i < n; ++i) table.push_back(ring(tableRadius, tableY, i));
    AddFacet(mesh, table, centre);
    for (int i = 0; i < n; ++i) {
        // For the last i, ring(i + 1) is a full turn and meets the first corner again to within
        // rounding, which closes the stone without an index wrap.
        const Vector3 t0 = ring(tableRadius, tableY, i), t1 = ring(tableRadius, tableY, i + 1);
        const Vector3 g0 = ring(radius, girdleY, i), g1 = ring(radius, girdleY, i + 1);
        AddFacet(mesh, {t0, t1, g1, g0}, centre);
        AddFacet(mesh, {g0, g1, Vector3(0.0f, apexY, 0.0f)}, centre);
    }
    return mesh;
}

MeshData MakeSphere(float radius, int segments, int rings) {
    MeshData mesh{"Sphere", {}, {}};
    const int n = std::max(3, segments), m = std::max(2, rings);
    std::vector<GridRow> rows;
    // Polar angles run from 0 to pi over m + 1 rows, both poles included.
    for (int r = 0; r <= m; ++r)
        rows.push_back({kPi * static_cast<float>(r) / static_cast<float>(m), 0.0f});
    AddLatLongGrid(mesh, radius, n, rows);
    return mesh;
}

MeshData MakeCapsule(float radius, float height, int segments, int rings) {
    MeshData mesh{"Capsule", {}, {}};
    const int n = std::max(3, segments), m = std::max(1, rings);
    // Distance of each cap's centre from the origin: height 2 and radius 0.5 give 0.5. If height
    // is below 2 * radius it becomes 0, and the result is a sphere of the full radius, taller than
    // asked.
    const float offset = std::max(0.0f, height * 0.5f - radius);
    std::vector<GridRow> rows;
    // Both halves include the equator, so the band between them is the straight middle.
    for (int r = 0; r <= m; ++r)
        rows.push_back({0.5f * kPi * static_cast<float>(r) / static_cast<float>(m), offset});
    // The lower half starts again at the equator, now shifted down, giving 2 * (m + 1) rows in
    // all. With a zero offset the two equators coincide and the band between them is dropped as
    // degenerate.
    for (int r = 0; r <= m; ++r)
        rows.push_back(
            {0.5f * kPi * (1.0f + static_cast<float>(r) / static_cast<float>(m)), -offset});
    AddLatLongGrid(mesh, radius, n, rows);
    return mesh;
}

std::optional<MeshData> MakePrimitive(std::string_view primitive, const Vector3& size,
                                      int segments) {
    // Round shapes read only size.x and size.y; size.z does not affect them.
    const float radius = size.x * 0.5f;
    // Names are compared exactly, including case.
    if (primitive == "box") return MakeBox(size);
    if (primitive == "plane") return MakePlane({size.x, size.z});
    if (primitive == "ramp") return MakeRamp(size);
    if (primitive == "cylinder") return MakeCylinder(radius, size.y, segments);
    // The gem keeps its default facet count; `segments` is not passed on to it.
    if (primitive == "gem") return MakeGem(radius, size.y);
    // Rings follow the segment count to keep cells evenly shaped: 24 segments give 16 rings here
    // and 8 per half for the capsule, the same as the default arguments.
    if (primitive == "sphere") return MakeSphere(radius, segments, std::max(2, segments * 2 / 3));
    if (primitive == "capsule")
        return MakeCapsule(radius, size.y, segments, std::max(1, segments / 3));
    return std::nullopt;
}

}  // namespace sr
