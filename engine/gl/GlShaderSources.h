// The GLSL sources of the renderer (without the #version line, see GlProgram).
//
// Mesh attribute locations: 0 position, 1 colour, 2 uv, 3 uv2, 4 normal. Material properties
// reach the shaders as uniforms: "_Color" (tint), "_Alpha" (opacity), "_ClipY" (fragments whose
// model-space y lies above it are cut away; 0 or less cuts nothing), "_NumberAlpha" (painting
// face numbers), "_Highlight" (the painting face's selected fill, ringed), "_MainTex".
#pragma once

namespace engine::gl::shaders {

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec2 aUv2;
layout(location = 4) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec4 vColor;
out vec2 vUv;
out vec2 vUv2;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vColor = aColor;
    vUv = aUv;
    vUv2 = aUv2;
    vNormal = uNormalMatrix * aNormal;
    vWorld = world.xyz;
    vLocal = aPosition;
    gl_Position = uViewProj * world;
}
)";

// Vertex colours lit by one directional light and an ambient term, with fog. The 3D model.
inline constexpr const char* kLitFragment = R"(
precision highp float;
in vec4 vColor;
in vec2 vUv;
in vec2 vUv2;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
uniform vec4 uColor;
uniform float uAlpha;
uniform float uClipY;
uniform sampler2D uMainTex;
uniform vec3 uLightDir;     // the direction the light travels, unit length
uniform vec3 uLightColor;   // colour times intensity; black without a light
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFogMode;       // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;    // density, start, end
uniform int uLit;
layout(location = 0) out vec4 oColor;

float FogFactor(float d) {
    if (uFogMode == 1) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return exp(-uFogParams.x * d);
    if (uFogMode == 3) { float k = uFogParams.x * d; return exp(-k * k); }
    return 1.0;
}

void main() {
    if (uClipY > 0.0 && vLocal.y > uClipY) discard;
    vec4 base = vColor * uColor * texture(uMainTex, vUv);
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDir), 0.0);
        rgb *= uAmbient + uLightColor * diffuse;
    }
    rgb = mix(uFogColor, rgb, FogFactor(distance(vWorld, uCameraPos)));
    oColor = vec4(rgb, base.a * uAlpha);
}
)";

// The numbered painting face. Per vertex: fill colour in rgb, alpha 0 once painted, the number's
// atlas cell in uv, the visibility flag in uv2.x. Cells are unit squares in model space, so the
// fractional model position is the place inside the cell, which draws the outline.
inline constexpr const char* kPaintingFragment = R"(
precision highp float;
in vec4 vColor;
in vec2 vUv;
in vec2 vUv2;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
uniform sampler2D uNumbers;
uniform float uNumberAlpha;
uniform float uAlpha;
uniform float uClipY;
uniform vec4 uHighlight; // the selected number's fill; alpha 0 marks none
layout(location = 0) out vec4 oColor;

// Relative luminance of an sRGB colour, and the contrast ratio of two luminances (1 to 21).
float Luminance(vec3 c) {
    vec3 linear = mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
    return dot(linear, vec3(0.2126, 0.7152, 0.0722));
}
float Contrast(float a, float b) {
    return (max(a, b) + 0.05) / (min(a, b) + 0.05);
}

// The number's ink on a fill: the look's ink or white, whichever stands out more; on the middle
// greys, where neither reaches 4.5:1, black, which always does.
vec3 NumberInk(vec3 fill) {
    const vec3 kInk = vec3(0.180, 0.165, 0.251);
    float l = Luminance(fill);
    float onInk = Contrast(l, Luminance(kInk)), onWhite = Contrast(l, 1.0);
    if (max(onInk, onWhite) >= 4.5) return onInk >= onWhite ? kInk : vec3(1.0);
    return vec3(0.0);
}

void main() {
    if (vUv2.x < 0.5) discard;
    if (uClipY > 0.0 && vLocal.y > uClipY) discard;
    vec3 fill = vColor.rgb;
    bool painted = vColor.a < 0.002;

    // Distance to the cell's border in pixels; each cell draws its half of a shared line.
    vec2 perPixel = max(fwidth(vLocal.xy), vec2(1e-6));
    vec2 inCell = fract(vLocal.xy);
    vec2 toEdge = min(inCell, 1.0 - inCell) / perPixel;
    float line = 1.0 - smoothstep(0.35, 1.1, min(toEdge.x, toEdge.y));
    // Lines of cells only a few pixels wide would turn the picture into a grey mesh.
    line *= 1.0 - smoothstep(0.12, 0.3, max(perPixel.x, perPixel.y));

    float luma = dot(fill, vec3(0.299, 0.587, 0.114));
    vec3 ink = NumberInk(fill);
    float coverage = painted ? 0.0 : texture(uNumbers, vUv).a * clamp(uNumberAlpha, 0.0, 1.0);
    vec3 rgb = mix(fill, ink, coverage);
    vec3 edge = luma > 0.12 ? rgb * 0.78 : rgb + vec3(0.16);
    rgb = mix(rgb, edge, line * (painted ? 0.35 : 1.0));
    // Cells of the selected number get a darker inner ring, so they read without relying on hue.
    if (!painted && uHighlight.a > 0.0 && all(lessThan(abs(fill - uHighlight.rgb), vec3(0.01)))) {
        float cellPixels = 1.0 / max(perPixel.x, perPixel.y);
        float width = clamp(cellPixels * 0.07, 1.0, 4.0);
        float d = min(toEdge.x, toEdge.y);
        float ring = smoothstep(1.0, 1.6, d) * (1.0 - smoothstep(1.0 + width, 1.6 + width, d));
        rgb = mix(rgb, fill * 0.62, ring * smoothstep(6.0, 12.0, cellPixels));
    }
    oColor = vec4(rgb, uAlpha);
}
)";

// A screen-filling triangle with a vertical gradient.
inline constexpr const char* kSkyVertex = R"(
out vec2 vScreen;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vScreen = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec2 vScreen;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
layout(location = 0) out vec4 oColor;
void main() {
    float t = smoothstep(0.0, 1.0, vScreen.y);
    // A faint warm glow low in the middle keeps the gradient from looking flat.
    float glow = 0.06 * (1.0 - clamp(length(vec2(vScreen.x - 0.5, vScreen.y * 0.7)) * 1.6, 0.0, 1.0));
    oColor = vec4(mix(uSkyBottom, uSkyTop, t) + vec3(glow, glow * 0.8, glow * 0.5), 1.0);
}
)";

// The UI: window-pixel triangles; see engine/ui/DrawList.h for the material kinds.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uTexture;
uniform int uMaterial;   // 0 plain, 1 text alpha, 2 rounded rectangle
layout(location = 0) out vec4 oColor;
void main() {
    vec4 tex = texture(uTexture, vUv);
    if (uMaterial == 1) {
        oColor = vec4(vColor.rgb, vColor.a * tex.a);
        return;
    }
    vec4 c = vColor * tex;
    if (uMaterial == 2) {
        float radius = clamp(vShape.z, 0.0, min(vShape.x, vShape.y));
        vec2 q = abs(vLocal) - (vShape.xy - radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= clamp(0.5 - d / max(vShape.w, 1e-4), 0.0, 1.0);
    }
    oColor = c;
}
)";

} // namespace engine::gl::shaders
