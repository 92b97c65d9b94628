#include "platform/render/Shaders.h"

namespace plat::shaders {

// One program for every primitive. Per copy of the shape: model matrix, normal matrix, colour and
// look parameters (x melt, y fire), read from a uniform block by the copy number each vertex carries:
// a kind's copies are one draw of one replicated mesh, which costs a software rasteriser (and some
// phone GPUs) far less than an instanced draw, whose every instance is a draw of its own there.
// The whole look is worked out per vertex: the shapes are flat-faced or finely divided, so it reads
// the same, and a software rasteriser spends its time per pixel (each extra value passed to the
// pixel stage costs on every pixel). MAX_COPIES is defined by the renderer from the driver's limit.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCopy;
struct Copy {
    mat4 model;
    vec4 normal0, normal1, normal2;
    vec4 color;
    vec4 params;
};
layout(std140) uniform Copies { Copy uCopies[MAX_COPIES]; };
uniform mat4 uViewProj;
uniform float uBottom;
uniform vec3 uLightDir;   // towards the light
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform float uTime;
out vec4 vColor;
void main() {
    Copy copy = uCopies[int(aCopy)];
    vec4 aColor = copy.color;
    float melt = clamp(copy.params.x, 0.0, 1.0);
    float fire = max(copy.params.y, 0.0);
    vec3 p = aPos;
    // A melting block slumps: it loses height faster than width and keeps standing on its base.
    p.y = uBottom + (p.y - uBottom) * (1.0 - 0.7 * melt);
    p.xz *= 1.0 - 0.35 * melt;
    vec4 w = copy.model * vec4(p, 1.0);
    vec3 n = normalize(mat3(copy.normal0.xyz, copy.normal1.xyz, copy.normal2.xyz) * aNormal);
    vec3 v = normalize(uCameraPos - w.xyz);
    // Planes and quads are seen from both sides; light the side that faces the camera.
    if (dot(n, v) < 0.0) n = -n;
    // Wrapped diffuse: the terminator is soft and shadowed sides keep their colour.
    float wrap = clamp(dot(n, uLightDir) * 0.5 + 0.5, 0.0, 1.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 c = aColor.rgb * (ambient + uLightColor * wrap * wrap);
    float k = 1.0 - clamp(dot(n, v), 0.0, 1.0);
    float rim = k * k * k;
    // Melting ice turns to wet, clear blue water-ice: a cold body, a bright rim and a wet sheen,
    // and the ground shows through.
    const vec3 water = vec3(0.42, 0.7, 0.92);
    c = mix(c, water * (ambient + uLightColor * wrap), 0.55 * melt) + rim * melt * vec3(0.5, 0.7, 0.85);
    vec3 h = normalize(uLightDir + v);
    float sheen = pow(clamp(dot(n, h), 0.0, 1.0), 24.0);
    c += sheen * (0.15 + 0.6 * melt) * uLightColor;
    float flicker = 0.85 + 0.15 * sin(uTime * 11.0 + w.x * 3.0 + w.z * 2.0);
    // Fire inside: only a warm glow at the rim, so the ice still reads as ice, never as clay.
    const vec3 flame = vec3(1.0, 0.55, 0.2);
    c = mix(c, c * vec3(1.15, 0.95, 0.8), clamp(0.6 * fire, 0.0, 1.0)) + fire * flicker * rim * flame * 0.35;
    vColor = vec4(min(c, vec3(1.0)), aColor.a * (1.0 - 0.75 * melt));
    gl_Position = uViewProj * w;
}
)";

const char* const kLitFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Round contact shadows: a flat quad on the ground per character, darkest under its centre.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;  // xyz, radius
layout(location = 2) in float aStrength;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vStrength;
void main() {
    vCorner = aCorner;
    vStrength = aStrength;
    vec3 p = aCentre.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentre.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in float vStrength;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = vStrength * (1.0 - smoothstep(0.35, 1.0, d));
    fragColor = vec4(0.05, 0.08, 0.15, a);
}
)";

// Particles face the camera: corners spread along the camera's right and up axes.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;  // xyz, size
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    vec3 p = aCentre.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aCentre.w);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, d));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// The UI: one vertex layout for two programs. Per vertex: pixel position, atlas uv, colour, the point's place inside its
// rectangle (0..1), the rectangle's size in pixels, fill (method, amount, origin, clockwise) and
// style (mode, corner radius, outline width).
//   mode 0: a solid rectangle (rounded by the radius), 1: distance-field text, 2: an atlas picture,
//   3: a ring (the joystick), radius = ring width.
// Fill methods: 0 none, 1 horizontal, 2 vertical, 3 radial 90, 4 radial 180, 5 radial 360.
// Style w: for text, how soft the glyph edge is (distance units over about a pixel).
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aSize;
layout(location = 5) in vec4 aFill;
layout(location = 6) in vec4 aStyle;
uniform vec2 uScreen;
// Colour, size, fill and style are the same on every corner: flat, so no pixel interpolates them.
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec2 vSize;
flat out vec4 vFill;
flat out vec4 vStyle;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vSize = aSize;
    vFill = aFill;
    vStyle = aStyle;
    // Pixels with the origin bottom left, as the game's screen coordinates.
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Partial fills and rings. A software rasteriser runs every branch of a shader for every pixel,
// so this one is kept for the few elements that need it (bars, radial timers, the joystick).
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColor;
flat in vec2 vSize;
flat in vec4 vFill;
flat in vec4 vStyle;
uniform sampler2D uAtlas;
out vec4 fragColor;
const float PI = 3.14159265;

// Angle in [0, 1) measured from `start` (radians), clockwise or not.
float Sweep(vec2 d, float start, bool clockwise) {
    float a = atan(d.y, d.x) - start;
    if (clockwise) a = -a;
    return fract(a / (2.0 * PI) + 1.0);
}

bool Filled() {
    int method = int(vFill.x + 0.5);
    float amount = vFill.y;
    int origin = int(vFill.z + 0.5);
    bool cw = vFill.w > 0.5;
    if (method == 0) return true;
    if (amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    if (method == 1) return origin == 0 ? vLocal.x <= amount : vLocal.x >= 1.0 - amount;
    if (method == 2) return origin == 0 ? vLocal.y <= amount : vLocal.y >= 1.0 - amount;
    if (method == 5) {
        // Origins: bottom, right, top, left.
        float start = (origin == 0) ? -0.5 * PI : (origin == 1) ? 0.0 : (origin == 2) ? 0.5 * PI : PI;
        return Sweep(vLocal - 0.5, start, cw) <= amount;
    }
    if (method == 4) {
        // Half circle around the middle of an edge: bottom, left, top, right.
        vec2 c = (origin == 0) ? vec2(0.5, 0.0) : (origin == 1) ? vec2(0.0, 0.5) : (origin == 2) ? vec2(0.5, 1.0) : vec2(1.0, 0.5);
        float start = (origin == 0) ? (cw ? PI : 0.0) : (origin == 1) ? (cw ? 0.5 * PI : -0.5 * PI)
                    : (origin == 2) ? (cw ? 0.0 : PI) : (cw ? -0.5 * PI : 0.5 * PI);
        return Sweep(vLocal - c, start, cw) * 2.0 <= amount;
    }
    // Radial 90 around a corner: bottom left, top left, top right, bottom right.
    vec2 c = (origin == 0) ? vec2(0.0) : (origin == 1) ? vec2(0.0, 1.0) : (origin == 2) ? vec2(1.0) : vec2(1.0, 0.0);
    float start = (origin == 0) ? (cw ? 0.5 * PI : 0.0) : (origin == 1) ? (cw ? 0.0 : -0.5 * PI)
                : (origin == 2) ? (cw ? -0.5 * PI : PI) : (cw ? PI : 0.5 * PI);
    return Sweep(vLocal - c, start, cw) * 4.0 <= amount;
}

void main() {
    if (!Filled()) discard;
    int mode = int(vStyle.x + 0.5);
    vec4 c = vColor;
    if (mode == 1) {
        float d = texture(uAtlas, vUv).a;
        float w = vStyle.w;
        float inner = smoothstep(0.5 - w, 0.5 + w, d);
        float outline = vStyle.z;  // in distance units, 0 for none
        if (outline > 0.0) {
            float outer = smoothstep(0.5 - outline - w, 0.5 - outline + w, d);
            c = vec4(mix(vec3(0.0), c.rgb, inner), c.a * outer);
        } else {
            c.a *= inner;
        }
    } else if (mode == 2) {
        c *= texture(uAtlas, vUv);
    } else {
        vec2 p = (vLocal - 0.5) * vSize;  // pixels from the centre
        if (mode == 3) {
            float r = min(vSize.x, vSize.y) * 0.5;
            float d = length(p);
            float halfWidth = vStyle.y * 0.5;
            float a = 1.0 - smoothstep(halfWidth - 1.0, halfWidth + 1.0, abs(d - (r - halfWidth - 1.0)));
            c.a *= a;
        } else {
            float r = min(vStyle.y, 0.5 * min(vSize.x, vSize.y));
            vec2 q = abs(p) - (0.5 * vSize - vec2(r));
            float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
            c.a *= 1.0 - smoothstep(-0.75, 0.75, d);
        }
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Everything else in the UI, each kind with a program that does only its own work: a software
// rasteriser (and a phone's GPU) pays for every instruction on every pixel, and the panels cover
// much of the screen. All three share the inputs of kUiVertex.
#define UI_FRAGMENT_HEAD "#version 300 es\n" \
    "precision mediump float;\n" \
    "in vec2 vUv;\n" \
    "in vec2 vLocal;\n" \
    "flat in vec4 vColor;\n" \
    "flat in vec2 vSize;\n" \
    "flat in vec4 vFill;\n" \
    "flat in vec4 vStyle;\n" \
    "uniform sampler2D uAtlas;\n" \
    "out vec4 fragColor;\n"

// Panels: a flat colour in a rectangle rounded by the style's radius, its edge softened over about
// a pixel. Blending leaves a pixel of alpha 0 as it was, so nothing is discarded.
const char* const kUiPanelFragment = UI_FRAGMENT_HEAD R"(
float Edge() {
    vec2 p = (vLocal - 0.5) * vSize;  // pixels from the centre
    float r = min(vStyle.y, 0.5 * min(vSize.x, vSize.y));
    vec2 q = abs(p) - (0.5 * vSize - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    return 1.0 - smoothstep(-0.75, 0.75, d);
}
void main() { fragColor = vec4(vColor.rgb, vColor.a * Edge()); }
)";

// Atlas pictures (the coin, sprites in text): the picture tinted, with the same soft edge.
const char* const kUiPictureFragment = UI_FRAGMENT_HEAD R"(
void main() {
    vec4 c = vColor * texture(uAtlas, vUv);
    vec2 q = abs((vLocal - 0.5) * vSize) - 0.5 * vSize;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    fragColor = vec4(c.rgb, c.a * (1.0 - smoothstep(-0.75, 0.75, d)));
}
)";

// Distance-field text; style z is the outline's width in distance units (0 for none), w how soft
// the glyph's edge is.
const char* const kUiTextFragment = UI_FRAGMENT_HEAD R"(
void main() {
    float t = texture(uAtlas, vUv).a;
    float w = vStyle.w;
    float inner = smoothstep(0.5 - w, 0.5 + w, t);
    float outer = smoothstep(0.5 - vStyle.z - w, 0.5 - vStyle.z + w, t);
    float outlined = step(1e-4, vStyle.z);
    fragColor = vec4(vColor.rgb * mix(1.0, inner, outlined), vColor.a * outer);
}
)";

#undef UI_FRAGMENT_HEAD

}  // namespace plat::shaders
