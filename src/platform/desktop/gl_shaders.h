// GLSL bodies shared by OpenGL 3.3 core and OpenGL ES 3.0: the renderer prefixes either
// "#version 330 core" or "#version 300 es" with default precisions, and nothing here goes
// beyond what both of them have.
#pragma once

namespace sr::shaders {

// Meshes, instanced: one model matrix and one colour pair per instance.
inline constexpr const char* kToonVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iShade;
layout(location = 10) in vec4 iTiling;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShade;
out float vLighting;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 m = mat3(model);
    // Inverse-transpose of a rotation-and-scale matrix without an inverse: divide by the
    // squared axis scales, then rotate-and-scale.
    vec3 scale2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vNormal = m * (aNormal / scale2);
    vUv = aUv;
    vColor = iColor * aColor;
    vShade = vec4(iShade.rgb, 1.0) * aColor;
    vLighting = iShade.a;  // 1 toon-lit, 0 unlit
    vec4 world = model * vec4(aPosition, 1.0);
    if (iTiling.x > 0.0) {
        // World-laid texture: the plane the face turns to, one repeat per iTiling.x units.
        vec3 n = abs(vNormal);
        vec2 planar = n.y >= n.x && n.y >= n.z ? world.xz : (n.x >= n.z ? world.zy : world.xy);
        vUv = planar / iTiling.x;
    }
    gl_Position = uViewProjection * world;
}
)";

// Two-tone toon: the lit colour on faces turned to the light, "_SColor" on the others, with a
// narrow soft band between, then "_MainTex" multiplied in.
inline constexpr const char* kToonFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShade;
in float vLighting;
uniform sampler2D uMainTex;
uniform vec3 uToLight;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
    float facing = dot(normalize(vNormal), uToLight);
    float lit = smoothstep(0.0, 0.1, facing);
    // A little of the light's angle stays on lit faces, so top and sides of a box differ.
    vec3 litColor = vColor.rgb * uLightColor * (0.75 + 0.25 * facing);
    vec4 tex = texture(uMainTex, vUv);
    vec3 toon = mix(vShade.rgb, litColor, lit);
    fragColor = vec4(mix(vColor.rgb, toon, vLighting) * tex.rgb, vColor.a * tex.a);
}
)";

// Sky: one triangle over the screen at the far plane, coloured by the view ray's height.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float t = smoothstep(-0.02, 0.3, ray.y);
    fragColor = vec4(mix(uBottom.rgb, uTop.rgb, t), 1.0);
}
)";

// Quads spanned by two axes around a centre: camera-facing particles, or discs on the ground.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreRadius;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uAxisX;
uniform vec3 uAxisY;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = iCentreRadius.xyz + (uAxisX * aCorner.x + uAxisY * aCorner.y) * iCentreRadius.w;
    vCorner = aCorner;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 vCorner;
in vec4 vColor;
uniform float uSolidRadius;
out vec4 fragColor;
void main() {
    float edge = 1.0 - smoothstep(uSolidRadius, 1.0, length(vCorner));
    fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// Trail ribbons, built on the CPU as coloured triangles.
inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kColorFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The interface: screen-pixel triangles with a texture (white for plain colour) times a colour.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec4 uScreen;  // width, height in pixels
uniform float uTarget;  // 1: a render texture, whose first row is its bottom one
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uTarget > 0.5 ? vec2(aUv.x, 1.0 - aUv.y) : aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen.xy * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uTarget;  // 1: a render texture, whose colours are premultiplied by alpha
out vec4 fragColor;
void main() {
    vec4 tint = uTarget > 0.5 ? vec4(vColor.rgb * vColor.a, vColor.a) : vColor;
    fragColor = texture(uTexture, vUv) * tint;
}
)";

}  // namespace sr::shaders
