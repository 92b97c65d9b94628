// What one frame draws, as plain data: the scene collector fills it from the world, the GL
// renderer draws it. Tests and benchmarks can build one by hand.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "platform/render/Primitives.h"

namespace plat {

struct MeshInstance {
    eng::Mat4 model{1};
    eng::Color color;
    float melt = 0;  // 0 solid .. 1 nearly gone: shrinks and turns clear
    float fire = 0;  // 0 .. 1 orange glow
};

struct BlobShadow {
    eng::Vec3 position{0};  // on the ground under the object
    float radius = 0.5f;
    float strength = 0.45f;
};

struct Billboard {
    eng::Vec3 position{0};
    float size = 0.2f;
    eng::Color color;
};

struct DirectionalLight {
    eng::Vec3 direction{-0.35f, -0.85f, 0.4f};  // the way the light travels
    eng::Color color{1, 0.97f, 0.92f};
    float intensity = 1;
};

// One camera's view of the world. Overlay passes keep the colour below and clear only depth.
struct WorldPass {
    eng::Mat4 view{1};
    eng::Mat4 projection{1};
    eng::Vec3 cameraPosition{0};
    bool clearColor = true;
    eng::Color background{0.55f, 0.8f, 0.95f};
    DirectionalLight light;
    std::array<std::vector<MeshInstance>, static_cast<size_t>(Primitive::Count)> meshes;
    std::vector<BlobShadow> shadows;
    std::vector<Billboard> particles;

    std::vector<MeshInstance>& Of(Primitive p) { return meshes[static_cast<size_t>(p)]; }
};

// ---- UI ----

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom left
    bool Contains(eng::Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Fill methods and origins as the shader reads them (see Shaders.cpp).
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

struct UiRectCommand {
    Rect rect;
    // A turned or skewed element: its corners bottom-left, top-left, top-right, bottom-right
    // (the rect then only gives the size the rounding is measured in).
    bool useCorners = false;
    std::array<eng::Vec2, 4> corners{};
    eng::Color color;
    float cornerRadius = 0;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool ring = false;       // an outline circle; `ringWidth` pixels wide
    float ringWidth = 4;
    bool coin = false;       // the coin picture instead of a flat colour
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

// A run is plain text or an inline sprite (only index 0, the coin, is drawn).
struct TextRun {
    std::string text;
    int sprite = -1;
};

struct UiTextCommand {
    Rect rect;
    std::vector<TextRun> runs;
    float fontSize = 32;  // pixels
    eng::Color color;
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = true;
    float outline = 0;  // outline width in pixels, 0 for none
};

struct UiCommand {
    enum class Kind : uint8_t { Rect, Text } kind = Kind::Rect;
    UiRectCommand rect;
    UiTextCommand text;
};

struct RenderFrame {
    std::vector<WorldPass> passes;  // the main camera first, overlays after
    std::vector<UiCommand> ui;      // back to front
    eng::Vec2 screen{540, 960};     // drawable pixels
    float time = 0;                 // seconds, animates the fire glow

    void AddRect(const UiRectCommand& r) { ui.push_back({UiCommand::Kind::Rect, r, {}}); }
    void AddText(const UiTextCommand& t) { ui.push_back({UiCommand::Kind::Text, {}, t}); }
};

}  // namespace plat
