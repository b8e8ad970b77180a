/*
 * Converts between Euler angles in degrees and quaternions, and blends two rotations.
 */
#include "platform/math.h"

#include <cmath>

namespace sr {

Quaternion EulerDegrees(const Vector3& degrees) {
    Quaternion qx = glm::angleAxis(glm::radians(degrees.x), kRight);
    Quaternion qy = glm::angleAxis(glm::radians(degrees.y), kUp);
    Quaternion qz = glm::angleAxis(glm::radians(degrees.z), kForward);
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    return qy * qx * qz;
}

Vector3 ToEulerDegrees(const Quaternion& q) {
    // Inverse of EulerDegrees (yaw * pitch * roll).
    Matrix4 m = glm::mat4_cast(q);
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin returns NaN.
    sx = sx < -1.0f ? -1.0f : (sx > 1.0f ? 1.0f : sx);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, yaw and roll turn about one axis, so yaw takes the whole
        // turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return glm::degrees(Vector3(x, y, z));
}

Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; flipping the sign takes the shorter way round.
    Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
    Quaternion r = a * (1.0f - t) + end * t;
    return glm::normalize(r);
}

}  // namespace sr
