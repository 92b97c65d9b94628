// The UI canvas model: rectangles anchored in their parents, images, labels, canvas groups and
// buttons. Plain data the renderer draws and the UI system hit-tests; the game writes it.
//
// Coordinates. A screen-space canvas lays its content out for a reference screen of 540 x 960
// scaled to fit the real one (scale s = min(width / 540, height / 960), or min(width / 960,
// height / 540) on a landscape screen, so controls keep their size); its object sits at the
// screen centre with scale s, so the world position of anything under it is in screen pixels
// (origin bottom left), the same space as Camera::WorldToScreenPoint and the pointer (it takes
// that place when it starts, and again whenever the screen changes). A
// world-space canvas is a label board: its object's world position is projected with
// Camera::main, and its content is drawn around that point at the same on-screen size as
// screen-space content (times `worldScale`).
//
// RectTransform follows the usual anchored-rectangle rules: anchors are fractions of the parent
// rect, the pivot a fraction of the own rect, anchoredPosition the pivot's offset from the
// anchor reference point, sizeDelta the size beyond the anchors' span, and offsetMin/offsetMax
// the rect corners' offsets from the anchor corners. The transform's local position holds the
// pivot's place in the parent (canvas units, relative to the parent's pivot), so moving or
// tweening the transform moves the element; when the parent rect changes (a new screen size,
// a resized parent) the element keeps its anchoredPosition.
//
//   {"name": "Money", "components": {
//      "RectTransform": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
//                        "anchoredPosition": [20, -20], "sizeDelta": [200, 60]},
//      "Text": {"text": "0<sprite index=0>", "fontSize": 40, "alignment": "middleLeft"}}}
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Render.h"
#include "engine/SceneEvent.h"

namespace eng {

class UISystem;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// Where content sits in a rect: a label's text, a layout group's children.
enum class Alignment : uint8_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
inline constexpr std::array<const char*, 9> kAlignmentNames = {
    "upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
    "middleRight", "lowerLeft", "lowerCenter", "lowerRight"};
template <>
struct FieldTraits<Alignment> : NamedEnumTraits<Alignment> {
    static void Read(const Json& j, Alignment& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kAlignmentNames, c, p);
    }
};
// 0, 0.5 or 1 across (left to right) and down (top to bottom).
inline Vec2 AlignmentFractions(Alignment a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// ---------------- Canvas ----------------

enum class RenderMode : uint8_t { ScreenSpaceOverlay, WorldSpace };
inline constexpr std::array<const char*, 2> kRenderModeNames = {"screenSpaceOverlay", "worldSpace"};
template <>
struct FieldTraits<RenderMode> : NamedEnumTraits<RenderMode> {
    static void Read(const Json& j, RenderMode& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kRenderModeNames, c, p);
    }
};

// The root of a UI tree. A canvas under another canvas adds nothing; its content belongs to the outer one.
class Canvas final : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{540, 960};
    int sortingOrder = 0;  // higher draws on top; world-space canvases draw below screen-space ones
    float worldScale = 1;
    // World space: which board keeps its place when boards would overlap (higher wins); game code
    // raises it for the board that matters most now.
    int labelPriority = 0;
    // World space, kept by the label layout between frames: the fade and the nudge it last gave.
    float layoutAlpha = 1;
    float layoutShift = 0;

    static float ScaleFactor(Vec2 screen, Vec2 reference);
    float scaleFactor(Vec2 screen) const { return ScaleFactor(screen, referenceResolution); }
    // The canvas rect in canvas units: the screen over the scale factor (screen space), or
    // its RectTransform's sizeDelta (world space; the reference resolution without one).
    Vec2 size(Vec2 screen) const;
    bool isRootCanvas() const;
    // Puts a screen-space root canvas's object at the screen centre with the scale factor.
    void PlaceForScreen(Vec2 screen);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f("renderMode", &Canvas::renderMode);
        f("referenceResolution", &Canvas::referenceResolution);
        f("sortingOrder", &Canvas::sortingOrder);
        f("worldScale", &Canvas::worldScale);
        f("labelPriority", &Canvas::labelPriority);
    }

private:
    friend class UISystem;
    // What the UI system last laid this canvas out for; true when any of it differs now.
    bool LayoutInputsChanged(bool recheckRoot);
    void PlaceOnScreen(Vec2 screen);

    bool laidOnce_ = false;
    bool laidRoot_ = false;
    RenderMode laidMode_ = RenderMode::ScreenSpaceOverlay;
    Vec2 laidReference_{0};
    // The ancestors, nearest first (each with its handle's slot and generation, so a new object
    // at a freed one's address is not taken for it): root or not follows them.
    struct Ancestor {
        const Transform* t;
        uint32_t slot, gen;
    };
    std::vector<Ancestor> laidChain_;
};

// ---------------- RectTransform ----------------

class RectTransform;
namespace detail {
// Scene keys that place a rect: read after the whole scene exists (parents' sizes known);
// copies take their place from the copied transform instead.
struct RectPlacementKey {
    RectTransform* owner;
    int which;  // 0 anchoredPosition, 1 offsetMin, 2 offsetMax
};
}  // namespace detail
template <>
struct FieldTraits<detail::RectPlacementKey> {
    static void Read(const Json& j, detail::RectPlacementKey& o, LoadContext& c, const std::string& p);
    static void Copy(const detail::RectPlacementKey&, detail::RectPlacementKey&, const CloneMap&) {}
    static void Hash(const detail::RectPlacementKey&, Hasher&) {}
};

class RectTransform final : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    Vec2 offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
    Vec2 offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1) - pivot_); }

    // Each setter keeps anchoredPosition, as the rules above say (so a new pivot moves the rect).
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // The rect's size and its corners around the pivot, in canvas units, for the current screen.
    Vec2 size() const { return SizeFor(ScreenNow()); }
    Rect rect() const;

    // Where the rect is drawn on a screen of `screen` pixels, corners bottom-left, top-left,
    // top-right, bottom-right; false when it is under no canvas or its world-space canvas is
    // behind the camera (or there is no main camera).
    bool GetScreenCorners(Vec2 screen, std::array<Vec2, 4>& out) const;
    // The axis-aligned bounds of those corners; an empty rect when not on screen.
    Rect GetScreenRect(Vec2 screen) const;
    Rect GetScreenRect() const { return GetScreenRect(ScreenNow()); }
    // Screen pixels per canvas unit here (for font sizes), including the scales on the way up.
    float GetScreenScale(Vec2 screen) const;

    Canvas* rootCanvas() const;

    // Re-places the element after its parent rect changed, keeping anchoredPosition. Every
    // reader and setter does it first; the UI system also does it in each frame where something
    // a placement reads changed, so world positions read by game code follow a new screen size.
    void Sync() const;
    // Sync with the parent's frame already known (the UI system's top-down pass).
    void SyncIn(Vec2 parentSize, Vec2 parentPivot) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f("anchorMin", &RectTransform::anchorMin_);
        f("anchorMax", &RectTransform::anchorMax_);
        f("pivot", &RectTransform::pivot_);
        f("sizeDelta", &RectTransform::sizeDelta_);
        f("anchoredPosition", &RectTransform::anchoredKey_);
        f("offsetMin", &RectTransform::offsetMinKey_);
        f("offsetMax", &RectTransform::offsetMaxKey_);
    }

private:
    friend struct FieldTraits<detail::RectPlacementKey>;
    friend class UISystem;
    static Vec2 ScreenNow();
    // Moved to another parent since it was last placed (the layout must look again).
    bool ParentChanged() const { return placed_ && lastParent_.Get() != own_->parent(); }
    static void ParentFrame(const Transform* parent, Vec2 screen, Vec2& size, Vec2& pivot);
    bool IsCanvasRoot() const;
    Vec2 SizeFor(Vec2 screen) const;
    // The anchor reference point in the parent's local space (relative to its pivot).
    Vec2 RefFor(Vec2 screen) const;
    Vec2 RefIn(Vec2 parentSize, Vec2 parentPivot) const {
        return -parentPivot * parentSize + parentSize * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    }
    void PlaceAt(Vec2 ref) const;
    // The pivot's place in the parent for `screen`: the current anchoredPosition from that screen's reference point.
    Vec2 LocalPivotFor(Vec2 screen) const { return RefFor(screen) + anchoredPosition(); }
    void ApplyScenePlacement();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    detail::RectPlacementKey anchoredKey_{this, 0};
    detail::RectPlacementKey offsetMinKey_{this, 1};
    detail::RectPlacementKey offsetMaxKey_{this, 2};
    std::optional<Vec2> pending_[3];
    bool fixupQueued_ = false;

    // Where the transform's local position was last placed against.
    mutable bool placed_ = false;
    mutable Vec2 lastRef_{0};
    mutable Ref<Transform> lastParent_;

    // The UI system's list of shown rects, and whether the component itself is switched off.
    UISystem* ui_ = nullptr;
    const Transform* own_ = nullptr;  // its object's transform, for the per-frame check
    int liveIndex_ = -1;
    bool switchedOff_ = false;
};

// ---------------- CanvasGroup ----------------

// Fades and gates a whole subtree: alphas multiply down the hierarchy; a group that is not
// interactable disables the buttons below it; one that does not block raycasts lets taps
// through everything below it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of the alphas of the enabled groups on `t` and above it.
    static float GetEffectiveAlpha(const Transform* t);
    static bool IsInteractable(const Transform* t);
    static bool BlocksRaycasts(const Transform* t);

    Tween DoFade(float to, float duration);

    template <class F> static void Reflect(F& f) {
        f("alpha", &CanvasGroup::alpha);
        f("interactable", &CanvasGroup::interactable);
        f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

// ---------------- graphics ----------------

// Something drawn in a rect: an image or a label.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // color.a times the canvas groups above.
    float EffectiveAlpha() const { return color.a * CanvasGroup::GetEffectiveAlpha(transform()); }

    Tween DoColor(const Color& to, float duration);
    Tween DoFade(float alpha, float duration);

    template <class F> static void Reflect(F& f) {
        f("color", &Graphic::color);
        f("raycastTarget", &Graphic::raycastTarget);
    }
};

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
inline constexpr std::array<const char*, 4> kFillMethodNames = {"none", "horizontal", "vertical", "radial360"};
template <>
struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod> {
    static void Read(const Json& j, FillMethod& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kFillMethodNames, c, p);
    }
};

// A picture (a sprite by name; none draws a plain rect in `color`), optionally drawn only in
// part: `fillAmount` of it from `fillOrigin` (horizontal: 0 left, 1 right; vertical: 0 bottom,
// 1 top; radial: 0 bottom, 1 right, 2 top, 3 left), radial fills going clockwise or not.
class Image : public Graphic {
public:
    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // What the renderer draws: the fill amount clamped to [0, 1], and 1 without a fill method.
    float VisibleFill() const { return fillMethod == FillMethod::None ? 1.0f : Clamp01(fillAmount); }
    Tween DoFillAmount(float to, float duration);

    template <class F> static void Reflect(F& f) {
        Graphic::Reflect(f);
        f("sprite", &Image::sprite);
        f("fillMethod", &Image::fillMethod);
        f("fillAmount", &Image::fillAmount);
        f("fillOrigin", &Image::fillOrigin);
        f("fillClockwise", &Image::fillClockwise);
        f("preserveAspect", &Image::preserveAspect);
    }
};


// A piece of a label: plain text (may hold line breaks), or a sprite of the label's sprite sheet.
struct TextRun {
    enum class Kind : uint8_t { Text, Sprite };
    Kind kind = Kind::Text;
    std::string text;
    int spriteIndex = -1;
    bool operator==(const TextRun&) const = default;
};

// A label. `<sprite index=N>` (also `<sprite=N>`, quotes allowed) shows sprite N of
// `spriteSheet` inline at the text's size; any other markup is shown as written. Labels take no
// taps unless raycastTarget is set, so a label over a button never hides it.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 36;  // canvas units
    Alignment alignment = Alignment::MiddleCenter;
    std::string font;         // empty: the default font
    std::string spriteSheet;  // empty: the default sheet (the coin icon is sprite 0)

    void SetText(std::string s) { text = std::move(s); }
    // The label split into runs, parsed again only when `text` changed.
    const std::vector<TextRun>& runs() const;
    static std::vector<TextRun> ParseRuns(std::string_view s);

    template <class F> static void Reflect(F& f) {
        Graphic::Reflect(f);
        f("text", &Text::text);
        f("fontSize", &Text::fontSize);
        f("alignment", &Text::alignment);
        f("font", &Text::font);
        f("spriteSheet", &Text::spriteSheet);
    }

private:
    mutable std::string parsedFrom_;
    mutable std::vector<TextRun> runs_;
    mutable bool parsed_ = false;
};

// ---------------- Button ----------------

// Actions a control runs: the calls bound in the scene, then listeners added by code.
class UIEvent {
public:
    SceneEvent calls;
    Event listeners;

    void AddListener(std::function<void()> fn) { listeners.Add(std::move(fn)); }
    // A keyed listener, removable by owner and method and never added twice.
    void AddListener(const Object* owner, std::string method, std::function<void()> fn) {
        listeners.Add(owner, std::move(method), std::move(fn));
    }
    void RemoveListener(const Object* owner, const std::string& method) { listeners.Remove(owner, method); }
    void RemoveAllListeners() { listeners.Clear(); }
    void Invoke() {
        calls.Invoke();
        listeners.Invoke();
    }
};
template <>
struct FieldTraits<UIEvent> {
    static void Read(const Json& j, UIEvent& o, LoadContext& c, const std::string& p) {
        FieldTraits<SceneEvent>::Read(j, o.calls, c, p);
    }
    // Code-added listeners belong to the original, not to copies.
    static void Copy(const UIEvent& s, UIEvent& d, const CloneMap& m) { FieldTraits<SceneEvent>::Copy(s.calls, d.calls, m); }
    static void Hash(const UIEvent& v, Hasher& h) { FieldTraits<SceneEvent>::Hash(v.calls, h); }
};

// A tappable rect. A press that starts on the button and ends on it runs onClick; the pointer
// is the UI's for the whole press (Input::ConsumePointer every frame of it), so the joystick
// does not also move. The button's own rect takes taps even without an image.
class Button : public Component {
public:
    bool interactable = true;
    UIEvent onClick;

    // Enabled, interactable, on an active object, and no canvas group above forbids it.
    bool IsInteractable() const;
    // Runs onClick as a tap would (nothing when not interactable).
    void Press();

    template <class F> static void Reflect(F& f) {
        f("interactable", &Button::interactable);
        f("onClick", &Button::onClick);
    }
};

// ---------------- layout ----------------

// Lines up the shown children that have rects, in sibling order: top to bottom (vertical) or
// left to right (horizontal), `spacing` apart inside `padding` (left, right, top, bottom), the
// block placed by `childAlignment`. With childControlWidth / childControlHeight the children are
// stretched across the group. Children keep their own size otherwise. The UI system lays groups
// out every frame; Rebuild does it at once, for code that reads the children's places right
// after adding them.
class LayoutGroup : public Component {
public:
    float spacing = 0;
    Vec4 padding{0};  // left, right, top, bottom
    Alignment childAlignment = Alignment::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;

    void Rebuild();

    void OnEnable() override;
    void OnDisable() override;

    template <class F> static void Reflect(F& f) {
        f("spacing", &LayoutGroup::spacing);
        f("padding", &LayoutGroup::padding);
        f("childAlignment", &LayoutGroup::childAlignment);
        f("childControlWidth", &LayoutGroup::childControlWidth);
        f("childControlHeight", &LayoutGroup::childControlHeight);
    }

protected:
    virtual bool vertical() const = 0;
};
class VerticalLayoutGroup : public LayoutGroup {
protected:
    bool vertical() const override { return true; }
};
class HorizontalLayoutGroup : public LayoutGroup {
protected:
    bool vertical() const override { return false; }
};

// Clips what is drawn below it to its rect, and taps outside its rect miss what it clips (a
// scrolled list's rows).
class RectMask2D : public Component {};

// ---------------- the UI system ----------------

// One drawn or hit-testable element, back to front.
struct UIElement {
    Graphic* graphic = nullptr;  // null for a button's bare rect (hit-testing only)
    Button* button = nullptr;    // the button this element's taps go to, if any
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    std::array<Vec2, 4> corners{};  // screen pixels, bottom-left, top-left, top-right, bottom-right
    Rect bounds;
    float alpha = 1;       // the graphic's colour alpha times the canvas groups above
    float scale = 1;       // screen pixels per canvas unit (font sizes)
    bool blocksRaycasts = true;
    bool clipped = false;  // draw only inside `clip` (screen pixels), from the masks above
    Rect clip;
};

class UISystem : public WorldSystem {
public:
    explicit UISystem(World& world);
    // Lays out for the current screen; runs pointer handling if the input step has not.
    void FrameStep(float dt) override;
    int Order() const override { return 100; }

    // Hit-tests this frame's pointer press and release against the buttons (once per frame).
    // The system hooks itself behind the world's input step when it is created; an input step
    // set later should call this after writing Input.
    void ProcessPointer();
    // Syncs every canvas and rect with Input::screenSize().
    void Layout();

    // Every visible graphic (and bare button rect) for a screen, in draw order.
    std::vector<UIElement> Elements(Vec2 screen);
    // The top-most element under a screen point that takes taps, or null.
    const UIElement* Raycast(const std::vector<UIElement>& elements, Vec2 point) const;

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    // Shown rects (enabled, on an active object); each removes itself before it goes.
    void AddRect(RectTransform* r);
    void RemoveRect(RectTransform* r);
    void AddGroup(LayoutGroup* g);
    void RemoveGroup(LayoutGroup* g);

    // Something a layout reads changed (a rect's anchors, pivot or size, a rect or canvas came
    // or went): the next Layout places every rect again instead of keeping the last placement.
    static void LayoutInputsChanged();
    // Layouts that placed rects (not those that found nothing changed), for tests.
    int64_t fullLayouts() const { return fullLayouts_; }

private:
    friend class RectTransform;
    // A parent's rect as its children are placed against: for the screen drawn on, and for the
    // current one (which readers sync against).
    struct Frame {
        Vec2 size{0}, pivot{0};
    };
    struct WalkState {
        Canvas* canvas = nullptr;
        Vec2 screen{0};
        float alpha = 1;
        bool blocks = true;
        Button* button = nullptr;
        std::optional<Rect> clip;
        Frame frame, syncFrame;
    };
    // Where the canvas's content lands on the screen drawn on, worked out once per canvas.
    struct CanvasPlace {
        bool shown = false;
        Vec2 origin{0};
        float scale = 1;
    };
    // A level on the way down: the place its transform puts its children at.
    struct WalkLevel {
        const Transform* t;
        Vec3 local;
    };
    void Walk(Transform* t, WalkState s, const CanvasPlace& place, std::vector<UIElement>& out);

    // The canvases in the order they came up (draw order among equal sorting orders).
    std::vector<Canvas*> LiveCanvases();

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<RectTransform*> liveRects_;
    std::vector<Ref<LayoutGroup>> groups_;
    uint64_t laidInputs_ = ~uint64_t{0};
    Vec2 laidScreen_{-1};
    int switchedOffRects_ = 0;
    int64_t fullLayouts_ = 0;
    std::vector<Canvas*> frameCanvases_;
    std::vector<WalkLevel> levels_;
    Ref<Button> pressed_;
    bool pressActive_ = false;
    int64_t pointerFrame_ = -1;
    int64_t layoutFrame_ = -1;
};

}  // namespace eng
