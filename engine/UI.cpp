#include "engine/UI.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LabelLayout.h"
#include "engine/Time.h"

namespace eng {

namespace {
Canvas* CanvasOn(const Transform* t) { return t ? t->gameObject()->GetComponent<Canvas>() : nullptr; }

bool PointInQuad(const std::array<Vec2, 4>& q, Vec2 p) {
    // Inside a convex quad when p is on the same side of every edge (either winding).
    float sign = 0;
    for (int i = 0; i < 4; i++) {
        const Vec2 a = q[static_cast<size_t>(i)], b = q[static_cast<size_t>((i + 1) % 4)];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0) continue;
        if (sign == 0) sign = cross;
        else if ((cross > 0) != (sign > 0)) return false;
    }
    return true;
}
}  // namespace

// ---------------- Canvas ----------------

float Canvas::ScaleFactor(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0) return 1;
    // A screen turned the other way than the reference fits the reference turned too: a portrait
    // layout on a landscape phone keeps its portrait size instead of shrinking to the short side.
    if ((screen.x > screen.y) != (reference.x > reference.y)) reference = Vec2(reference.y, reference.x);
    const float s = std::min(screen.x / reference.x, screen.y / reference.y);
    return s > 0 ? s : 1.0f;
}

Vec2 Canvas::size(Vec2 screen) const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) return screen / scaleFactor(screen);
    const RectTransform* rt = GetComponent<RectTransform>();
    return rt ? rt->sizeDelta() : referenceResolution;
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (CanvasOn(t)) return false;
    return true;
}

void Canvas::PlaceForScreen(Vec2 screen) {
    if (renderMode != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    PlaceOnScreen(screen);
}

void Canvas::PlaceOnScreen(Vec2 screen) {
    const float s = scaleFactor(screen);
    transform()->SetPosition(Vec3(screen.x * 0.5f, screen.y * 0.5f, 0));
    transform()->SetRotation(Identity());
    transform()->localScale = Vec3(s, s, 1);
}

// Not in Awake: a canvas made in code is switched to world space after it comes up, and its
// board's pose must not be overwritten first.
void Canvas::Start() { PlaceForScreen(Input::screenSize()); }
void Canvas::OnEnable() { gameObject()->world()->GetSystem<UISystem>().AddCanvas(this); }
void Canvas::OnDisable() { gameObject()->world()->GetSystem<UISystem>().RemoveCanvas(this); }
// A canvas going away makes the canvases below it roots, even one that was switched off.
void Canvas::OnDestroy() { UISystem::LayoutInputsChanged(); }

bool Canvas::LayoutInputsChanged(bool recheckRoot) {
    bool changed = !laidOnce_ || laidMode_ != renderMode ||
                   std::memcmp(&laidReference_, &referenceResolution, sizeof referenceResolution) != 0;
    size_t i = 0;
    const Transform* t = transform()->parent();
    for (; t && i < laidChain_.size() && laidChain_[i].t == t && laidChain_[i].slot == t->SlotIndex() &&
           laidChain_[i].gen == t->SlotGeneration();
         t = t->parent())
        i++;
    if (t || i != laidChain_.size()) {
        // Moved, or an ancestor moved: whether it is a root canvas may have changed.
        laidChain_.clear();
        for (t = transform()->parent(); t; t = t->parent()) laidChain_.push_back({t, t->SlotIndex(), t->SlotGeneration()});
        changed = true;
    }
    if (changed || recheckRoot) laidRoot_ = isRootCanvas();
    laidOnce_ = true;
    laidMode_ = renderMode;
    laidReference_ = referenceResolution;
    return changed;
}

// ---------------- RectTransform ----------------

Vec2 RectTransform::ScreenNow() { return Input::screenSize(); }

bool RectTransform::IsCanvasRoot() const {
    const Canvas* c = GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = CanvasOn(t)) found = c;
    return found;
}

void RectTransform::ParentFrame(const Transform* parent, Vec2 screen, Vec2& size, Vec2& pivot) {
    size = Vec2(0);
    pivot = Vec2(0);
    if (!parent) return;
    const RectTransform* rt = parent->gameObject()->GetComponent<RectTransform>();
    if (const Canvas* c = CanvasOn(parent); c && c->isRootCanvas()) {
        size = c->size(screen);
        pivot = c->renderMode == RenderMode::WorldSpace && rt ? rt->pivot_ : Vec2(0.5f);
    } else if (rt) {
        size = rt->SizeFor(screen);
        pivot = rt->pivot_;
    }
    // A parent without a rect anchors its children at its origin.
}

Vec2 RectTransform::SizeFor(Vec2 screen) const {
    if (IsCanvasRoot()) return GetComponent<Canvas>()->size(screen);
    Vec2 ps, pp;
    ParentFrame(transform()->parent(), screen, ps, pp);
    return ps * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Vec2 RectTransform::RefFor(Vec2 screen) const {
    Vec2 ps, pp;
    ParentFrame(transform()->parent(), screen, ps, pp);
    return RefIn(ps, pp);
}

void RectTransform::Sync() const {
    if (!gameObject() || IsCanvasRoot()) return;
    PlaceAt(RefFor(ScreenNow()));
}

void RectTransform::SyncIn(Vec2 parentSize, Vec2 parentPivot) const { PlaceAt(RefIn(parentSize, parentPivot)); }

void RectTransform::PlaceAt(Vec2 ref) const {
    Transform* t = transform();
    Transform* parent = t->parent();
    // The usual case, every frame for every rect: placed against this very reference already
    // (to the bit: a -0 kept instead of a 0 would show in anchoredPosition).
    if (placed_ && std::memcmp(&ref, &lastRef_, sizeof ref) == 0 && lastParent_.Get() == parent) return;
    if (placed_ && lastParent_.Get() == parent && ref != lastRef_) {
        t->localPosition.x += ref.x - lastRef_.x;
        t->localPosition.y += ref.y - lastRef_.y;
    }
    placed_ = true;
    lastRef_ = ref;
    lastParent_ = parent;
}

Vec2 RectTransform::anchoredPosition() const {
    if (IsCanvasRoot()) return Vec2(0);
    Sync();
    return Vec2(transform()->localPosition) - lastRef_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (IsCanvasRoot()) return;
    Sync();
    transform()->localPosition.x = lastRef_.x + v.x;
    transform()->localPosition.y = lastRef_.y + v.y;
}

// Sync before and after: the second sees the new reference point and moves the transform by
// the difference, so anchoredPosition stays.
// A new value also tells the UI system, whose next layout then re-places the children.
namespace {
void SetRectField(const RectTransform& rt, Vec2& field, Vec2 v) {
    rt.Sync();
    if (std::memcmp(&field, &v, sizeof v) == 0) return;
    field = v;
    UISystem::LayoutInputsChanged();
    rt.Sync();
}
}  // namespace
void RectTransform::SetAnchorMin(Vec2 v) { SetRectField(*this, anchorMin_, v); }
void RectTransform::SetAnchorMax(Vec2 v) { SetRectField(*this, anchorMax_, v); }
void RectTransform::SetPivot(Vec2 v) { SetRectField(*this, pivot_, v); }
void RectTransform::SetSizeDelta(Vec2 v) { SetRectField(*this, sizeDelta_, v); }

void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 offset = v - offsetMin();
    const Vec2 ap = anchoredPosition() + offset * (Vec2(1) - pivot_);
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(ap);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 offset = v - offsetMax();
    const Vec2 ap = anchoredPosition() + offset * pivot_;
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition(ap);
}

Rect RectTransform::rect() const {
    const Vec2 s = size();
    const Vec2 p = IsCanvasRoot() && GetComponent<Canvas>()->renderMode == RenderMode::ScreenSpaceOverlay ? Vec2(0.5f) : pivot_;
    return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

bool RectTransform::GetScreenCorners(Vec2 screen, std::array<Vec2, 4>& out) const {
    Canvas* canvas = rootCanvas();
    if (!canvas) return false;
    const Vec2 s = SizeFor(screen);
    const Vec2 p = IsCanvasRoot() && canvas->renderMode == RenderMode::ScreenSpaceOverlay ? Vec2(0.5f) : pivot_;
    const Vec2 mn = -p * s;
    Vec3 pts[4] = {Vec3(mn.x, mn.y, 0), Vec3(mn.x, mn.y + s.y, 0), Vec3(mn.x + s.x, mn.y + s.y, 0),
                   Vec3(mn.x + s.x, mn.y, 0)};
    // Up to the canvas, placing each rect for this screen.
    for (const Transform* t = transform(); t && t->gameObject() != canvas->gameObject(); t = t->parent()) {
        Vec3 local = t->localPosition;
        if (const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>()) {
            const Vec2 lp = rt->LocalPivotFor(screen);
            local.x = lp.x;
            local.y = lp.y;
        }
        for (Vec3& q : pts) q = local + t->localRotation * (t->localScale * q);
    }
    float scale = canvas->scaleFactor(screen);
    Vec2 origin(screen.x * 0.5f, screen.y * 0.5f);
    if (canvas->renderMode == RenderMode::WorldSpace) {
        Camera* cam = Camera::main.Get();
        if (!cam) return false;
        const Vec3 sp = cam->WorldToScreenPoint(canvas->transform()->position(), screen);
        if (sp.z <= 0) return false;
        origin = Vec2(sp);
        scale *= canvas->worldScale;
    }
    for (size_t i = 0; i < 4; i++) out[i] = origin + Vec2(pts[i]) * scale;
    return true;
}

namespace {
Rect BoundsOf(const std::array<Vec2, 4>& c) {
    Vec2 lo = c[0], hi = c[0];
    for (auto& v : c) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
}  // namespace

Rect RectTransform::GetScreenRect(Vec2 screen) const {
    std::array<Vec2, 4> c;
    if (!GetScreenCorners(screen, c)) return {};
    return BoundsOf(c);
}

float RectTransform::GetScreenScale(Vec2 screen) const {
    Canvas* canvas = rootCanvas();
    if (!canvas) return 1;
    float scale = canvas->scaleFactor(screen) * (canvas->renderMode == RenderMode::WorldSpace ? canvas->worldScale : 1.0f);
    for (const Transform* t = transform(); t && t->gameObject() != canvas->gameObject(); t = t->parent())
        scale *= (std::abs(t->localScale.x) + std::abs(t->localScale.y)) * 0.5f;
    return scale;
}

void RectTransform::Awake() {
    ui_ = &gameObject()->world()->GetSystem<UISystem>();
    own_ = transform();
    UISystem::LayoutInputsChanged();
    Sync();
}

// Shown and hidden rects change what the layout visits. A rect switched off on a shown object
// is still placed by the layout, but no callback says when its object shows again: while one
// exists, every layout places everything. (One switched off while already hidden, or a rect
// or canvas component destroyed on its own, is seen a frame late; the game does neither.)
void RectTransform::OnEnable() {
    if (switchedOff_) {
        switchedOff_ = false;
        ui_->switchedOffRects_--;
    }
    ui_->AddRect(this);
}
void RectTransform::OnDisable() {
    ui_->RemoveRect(this);
    if (!enabled() && !switchedOff_) {
        switchedOff_ = true;
        ui_->switchedOffRects_++;
    }
}
void RectTransform::OnDestroy() {
    if (switchedOff_) {
        switchedOff_ = false;
        ui_->switchedOffRects_--;
    }
    UISystem::LayoutInputsChanged();
}

void RectTransform::ApplyScenePlacement() {
    fixupQueued_ = false;
    Sync();
    if (pending_[0]) SetAnchoredPosition(*pending_[0]);
    if (pending_[1]) SetOffsetMin(*pending_[1]);
    if (pending_[2]) SetOffsetMax(*pending_[2]);
    for (auto& p : pending_) p.reset();
}

void FieldTraits<detail::RectPlacementKey>::Read(const Json& j, detail::RectPlacementKey& o, LoadContext& c,
                                                 const std::string& p) {
    Vec2 v;
    FieldTraits<Vec2>::Read(j, v, c, p);
    RectTransform* rt = o.owner;
    rt->pending_[o.which] = v;
    if (!rt->fixupQueued_) {
        rt->fixupQueued_ = true;
        // Placing needs the parents' rects, so it waits until the whole scene is read.
        c.Defer([rt] { rt->ApplyScenePlacement(); });
    }
}

// ---------------- CanvasGroup ----------------

namespace {
template <class F>
void ForGroupsAbove(const Transform* t, F&& fn) {
    for (; t; t = t->parent())
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled()) fn(*g);
}
}  // namespace

float CanvasGroup::GetEffectiveAlpha(const Transform* t) {
    float a = 1;
    ForGroupsAbove(t, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}
bool CanvasGroup::IsInteractable(const Transform* t) {
    bool ok = true;
    ForGroupsAbove(t, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}
bool CanvasGroup::BlocksRaycasts(const Transform* t) {
    bool ok = true;
    ForGroupsAbove(t, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

Tween CanvasGroup::DoFade(float to, float duration) {
    return Tweens::To(this, [this] { return alpha; }, [this](float v) { alpha = v; }, to, duration);
}

// ---------------- graphics ----------------

Tween Graphic::DoColor(const Color& to, float duration) {
    return Tweens::To(this, [this] { return color; }, [this](const Color& c) { color = c; }, to, duration);
}
Tween Graphic::DoFade(float alpha, float duration) {
    return Tweens::To(this, [this] { return color.a; }, [this](float v) { color.a = v; }, alpha, duration);
}
Tween Image::DoFillAmount(float to, float duration) {
    return Tweens::To(this, [this] { return fillAmount; }, [this](float v) { fillAmount = v; }, to, duration);
}

const std::vector<TextRun>& Text::runs() const {
    if (!parsed_ || parsedFrom_ != text) {
        runs_ = ParseRuns(text);
        parsedFrom_ = text;
        parsed_ = true;
    }
    return runs_;
}

namespace {
// Matches `<sprite index=N>` or `<sprite=N>` at s[i] (case-insensitive names, optional quotes
// around N, spaces around '='); on success gives N and the index just past '>'.
bool MatchSpriteTag(std::string_view s, size_t i, int& index, size_t& end) {
    size_t p = i + 1;
    auto spaces = [&] {
        size_t n = 0;
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) p++, n++;
        return n;
    };
    auto word = [&](std::string_view w) {
        if (s.size() - p < w.size()) return false;
        for (size_t k = 0; k < w.size(); k++)
            if (std::tolower(static_cast<unsigned char>(s[p + k])) != w[k]) return false;
        p += w.size();
        return true;
    };
    spaces();
    if (!word("sprite")) return false;
    const size_t gap = spaces();
    if (p < s.size() && s[p] != '=') {
        if (gap == 0 || !word("index")) return false;
        spaces();
    }
    if (p >= s.size() || s[p] != '=') return false;
    p++;
    spaces();
    char quote = 0;
    if (p < s.size() && (s[p] == '"' || s[p] == '\'')) quote = s[p++];
    const size_t digits = p;
    long value = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && p - digits < 9) value = value * 10 + (s[p++] - '0');
    if (p == digits) return false;
    if (quote) {
        if (p >= s.size() || s[p] != quote) return false;
        p++;
    }
    spaces();
    if (p >= s.size() || s[p] != '>') return false;
    index = static_cast<int>(value);
    end = p + 1;
    return true;
}
}  // namespace

std::vector<TextRun> Text::ParseRuns(std::string_view s) {
    std::vector<TextRun> out;
    std::string plain;
    auto flush = [&] {
        if (!plain.empty()) out.push_back({TextRun::Kind::Text, std::move(plain), -1});
        plain.clear();
    };
    for (size_t i = 0; i < s.size();) {
        int index;
        size_t end;
        if (s[i] == '<' && MatchSpriteTag(s, i, index, end)) {
            flush();
            out.push_back({TextRun::Kind::Sprite, {}, index});
            i = end;
        } else {
            plain += s[i++];
        }
    }
    flush();
    return out;
}

// ---------------- Button ----------------

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::IsInteractable(transform());
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

// ---------------- UISystem ----------------

UISystem::UISystem(World& world) : world_(world) {}

void UISystem::FrameStep(float) {
    if (pointerFrame_ != Time::frameCount()) {
        // The input step did not run us this frame: handle the pointer now (late, but clicks
        // still land) and get behind the input step again, which someone may have replaced.
        ProcessPointer();
        auto previous = std::move(world_.onInput);
        World* w = &world_;
        world_.onInput = [previous = std::move(previous), w] {
            if (previous) previous();
            if (UISystem* ui = w->FindSystem<UISystem>()) ui->ProcessPointer();
        };
    }
    Layout();
}

namespace {
// Down from a root canvas, each rect placed in its parent's frame as ParentFrame finds it, without
// walking back up for every rect. Hidden subtrees wait: every reader syncs its rect first anyway.
void LayoutUnder(const Transform* parent, Vec2 size, Vec2 pivot) {
    for (const Transform* child : parent->children()) {
        const GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
            rt->SyncIn(size, pivot);
            LayoutUnder(child, size * (rt->anchorMax() - rt->anchorMin()) + rt->sizeDelta(), rt->pivot());
        } else {
            // A parent without a rect anchors its children at its origin.
            LayoutUnder(child, Vec2(0), Vec2(0));
        }
    }
}

}  // namespace

// Bumped by every change a layout reads that the canvases and rects cannot see for themselves.
namespace {
uint64_t layoutInputs = 0;
}  // namespace

void UISystem::LayoutInputsChanged() { layoutInputs++; }

void UISystem::AddCanvas(Canvas* c) {
    LayoutInputsChanged();
    for (auto& r : canvases_)
        if (r.Get() == c) return;
    canvases_.emplace_back(c);
}
void UISystem::RemoveCanvas(Canvas* c) {
    LayoutInputsChanged();
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return r.Get() == c; });
}

void UISystem::AddRect(RectTransform* r) {
    LayoutInputsChanged();
    if (r->liveIndex_ >= 0) return;
    r->liveIndex_ = static_cast<int>(liveRects_.size());
    liveRects_.push_back(r);
}
void UISystem::RemoveRect(RectTransform* r) {
    LayoutInputsChanged();
    if (r->liveIndex_ < 0) return;
    RectTransform* last = liveRects_.back();
    liveRects_[static_cast<size_t>(r->liveIndex_)] = last;
    last->liveIndex_ = r->liveIndex_;
    liveRects_.pop_back();
    r->liveIndex_ = -1;
}

std::vector<Canvas*> UISystem::LiveCanvases() {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    std::vector<Canvas*> out;
    out.reserve(canvases_.size());
    for (auto& r : canvases_) out.push_back(r.Get());
    return out;
}

// Every frame places each shown rect against its parent's frame; when nothing that placement
// reads has changed since the last one (the screen, the canvases' modes, sizes and ancestors,
// the rects' anchors, pivots, sizes and parents, which rects are shown), it would move nothing,
// so it is skipped.
void UISystem::Layout() {
    const Vec2 screen = Input::screenSize();
    bool all = laidInputs_ != layoutInputs || std::memcmp(&screen, &laidScreen_, sizeof screen) != 0 ||
               switchedOffRects_ > 0;
    const bool recheckRoots = all;
    for (size_t i = 0; !all && i < liveRects_.size(); i++) all = liveRects_[i]->ParentChanged();
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    frameCanvases_.clear();
    for (auto& r : canvases_) {
        Canvas* c = r.Get();
        frameCanvases_.push_back(c);
        if (c->LayoutInputsChanged(recheckRoots)) all = true;
    }
    laidInputs_ = layoutInputs;
    laidScreen_ = screen;
    for (Canvas* c : frameCanvases_)
        if (c->renderMode == RenderMode::ScreenSpaceOverlay && c->laidRoot_) c->PlaceOnScreen(screen);
    if (all) {
        fullLayouts_++;
        for (Canvas* c : frameCanvases_) {
            if (!c->isActiveAndEnabled() || !c->laidRoot_) continue;
            const RectTransform* rt = c->GetComponent<RectTransform>();
            const Vec2 pivot = c->renderMode == RenderMode::WorldSpace && rt ? rt->pivot() : Vec2(0.5f);
            LayoutUnder(c->transform(), c->size(screen), pivot);
        }
    }
    // Rebuilding runs no game code, so the list cannot change under the loop.
    std::erase_if(groups_, [](const Ref<LayoutGroup>& r) { return !r; });
    for (const Ref<LayoutGroup>& r : groups_)
        if (LayoutGroup* g = r.Get(); g->isActiveAndEnabled()) g->Rebuild();
}

void UISystem::AddGroup(LayoutGroup* g) {
    for (auto& r : groups_)
        if (r.Get() == g) return;
    groups_.emplace_back(g);
}
void UISystem::RemoveGroup(LayoutGroup* g) {
    std::erase_if(groups_, [g](const Ref<LayoutGroup>& r) { return r.Get() == g; });
}

// ---------------- LayoutGroup ----------------

void LayoutGroup::OnEnable() { gameObject()->world()->GetSystem<UISystem>().AddGroup(this); }
void LayoutGroup::OnDisable() { gameObject()->world()->GetSystem<UISystem>().RemoveGroup(this); }

void LayoutGroup::Rebuild() {
    RectTransform* own = GetComponent<RectTransform>();
    if (!own) return;
    std::vector<RectTransform*> items;
    for (Transform* ch : transform()->children())
        if (ch->gameObject()->activeSelf() && !ch->gameObject()->IsDestroyPending())
            if (auto* rt = ch->gameObject()->GetComponent<RectTransform>()) items.push_back(rt);
    if (items.empty()) return;

    // Work along the main axis (a) and across it (b): vertical lays out along y downwards.
    const bool v = vertical();
    const int a = v ? 1 : 0, b = v ? 0 : 1;
    const Rect area = own->rect();
    const float padStartA = v ? padding.z : padding.x, padEndA = v ? padding.w : padding.y;
    const float padStartB = v ? padding.x : padding.z, padEndB = v ? padding.y : padding.w;
    const float innerA = area.size()[a] - padStartA - padEndA, innerB = area.size()[b] - padStartB - padEndB;
    const bool stretchB = v ? childControlWidth : childControlHeight;
    const bool stretchA = v ? childControlHeight : childControlWidth;
    // Fractions measured from the start of each axis: the left, or the top.
    const Vec2 align = AlignmentFractions(childAlignment);
    const float alignA = v ? align.y : align.x, alignB = v ? align.x : align.y;

    auto setSize = [](RectTransform* rt, int axis, float want) {
        Vec2 sd = rt->sizeDelta();
        sd[axis] += want - rt->size()[axis];
        rt->SetSizeDelta(sd);
    };
    if (stretchA) {
        const float each = (innerA - spacing * static_cast<float>(items.size() - 1)) / static_cast<float>(items.size());
        for (auto* rt : items) setSize(rt, a, std::max(0.0f, each));
    }
    float total = spacing * static_cast<float>(items.size() - 1);
    for (auto* rt : items) total += rt->size()[a];

    // Distances from the area's start edge, converted to the parent's local axis (y grows up).
    float cursor = padStartA + alignA * (innerA - total);
    for (RectTransform* rt : items) {
        if (stretchB) setSize(rt, b, innerB);
        rt->Sync();  // first: the position written below is then taken against the current parent rect
        const Vec2 size = rt->size(), pivot = rt->pivot();
        const float alongB = padStartB + alignB * (innerB - size[b]);
        Vec3 lp = rt->transform()->localPosition;
        if (v) {
            lp.x = area.x + alongB + pivot.x * size.x;
            lp.y = area.y + area.height - cursor - (1 - pivot.y) * size.y;
        } else {
            lp.x = area.x + cursor + pivot.x * size.x;
            lp.y = area.y + area.height - alongB - (1 - pivot.y) * size.y;
        }
        rt->transform()->localPosition = lp;
        cursor += size[a] + spacing;
    }
}

// Each rect's corners go up its chain of transforms as GetScreenCorners does, point by point,
// but the parents' frames and places come down with the walk instead of being found again by
// walking up from every rect; the canvas's own place on the screen is found once.
void UISystem::Walk(Transform* t, WalkState s, const CanvasPlace& place, std::vector<UIElement>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy() || go->IsDestroyPending()) return;
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>())
        if (g->enabled()) {
            s.alpha *= g->alpha;
            s.blocks = s.blocks && g->blocksRaycasts;
        }
    Button* own = go->GetComponent<Button>();
    if (own && own->enabled()) s.button = own;
    const bool isRoot = go == s.canvas->gameObject();
    Vec3 local = t->localPosition;
    Frame childFrame, childSync;
    RectTransform* rt = go->GetComponent<RectTransform>();
    Vec2 size{0};
    Vec2 pivot{0};
    if (isRoot) {
        // The canvas's own frame: the screen (or its board size) around its centre (or pivot).
        const bool world = s.canvas->renderMode == RenderMode::WorldSpace;
        size = s.canvas->size(s.screen);
        pivot = world && rt ? rt->pivot_ : Vec2(0.5f);
        childFrame = {size, pivot};
        childSync = {s.canvas->size(RectTransform::ScreenNow()), pivot};
    } else if (rt) {
        // Readers sync against the current screen: do the same before reading the place.
        rt->SyncIn(s.syncFrame.size, s.syncFrame.pivot);
        const Vec2 lp = rt->RefIn(s.frame.size, s.frame.pivot) + (Vec2(t->localPosition) - rt->lastRef_);
        local.x = lp.x;
        local.y = lp.y;
        size = s.frame.size * (rt->anchorMax_ - rt->anchorMin_) + rt->sizeDelta_;
        pivot = rt->pivot_;
        childFrame = {size, pivot};
        childSync = {s.syncFrame.size * (rt->anchorMax_ - rt->anchorMin_) + rt->sizeDelta_, pivot};
    }
    // Not the canvas itself: its own transform is where `place` starts.
    if (!isRoot) levels_.push_back({t, local});
    if (rt && place.shown) {
        UIElement e;
        e.button = s.button;
        e.rect = rt;
        e.canvas = s.canvas;
        e.blocksRaycasts = s.blocks;
        e.clipped = s.clip.has_value();
        if (e.clipped) e.clip = *s.clip;
        const Vec2 mn = -pivot * size;
        Vec3 pts[4] = {Vec3(mn.x, mn.y, 0), Vec3(mn.x, mn.y + size.y, 0), Vec3(mn.x + size.x, mn.y + size.y, 0),
                       Vec3(mn.x + size.x, mn.y, 0)};
        float scale = s.canvas->scaleFactor(s.screen) *
                      (s.canvas->renderMode == RenderMode::WorldSpace ? s.canvas->worldScale : 1.0f);
        for (size_t i = levels_.size(); i-- > 0;) {
            const Transform* lt = levels_[i].t;
            for (Vec3& q : pts) q = levels_[i].local + lt->localRotation * (lt->localScale * q);
            scale *= (std::abs(lt->localScale.x) + std::abs(lt->localScale.y)) * 0.5f;
        }
        for (size_t i = 0; i < 4; i++) e.corners[i] = place.origin + Vec2(pts[i]) * place.scale;
        e.bounds = BoundsOf(e.corners);
        e.scale = scale;
        bool drawn = false;
        for (auto& c : go->components())
            if (auto* g = ComponentCast<Graphic>(c.get()); g && g->enabled()) {
                e.graphic = g;
                e.alpha = s.alpha * g->color.a;
                out.push_back(e);
                drawn = true;
            }
        if (!drawn && own && own->enabled()) {
            e.graphic = nullptr;
            e.alpha = s.alpha;
            out.push_back(e);
        }
        if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->enabled()) {
            // The children are clipped to this rect within any clip above.
            Rect r = e.bounds;
            if (s.clip) {
                const Vec2 lo = glm::max(r.min(), s.clip->min()), hi = glm::min(r.max(), s.clip->max());
                r = {lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
            }
            s.clip = r;
        }
    }
    s.frame = childFrame;
    s.syncFrame = childSync;
    auto children = t->children();
    for (Transform* ch : children) Walk(ch, s, place, out);
    if (!isRoot) levels_.pop_back();
}

std::vector<UIElement> UISystem::Elements(Vec2 screen) {
    std::vector<Canvas*> roots;
    for (Canvas* c : LiveCanvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // World-space boards first, then screen space on top; by sorting order within each.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        const bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay, bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return bo;
        return a->sortingOrder < b->sortingOrder;
    });
    std::vector<UIElement> out;
    bool boards = false;
    for (Canvas* c : roots) {
        WalkState s;
        s.canvas = c;
        s.screen = screen;
        CanvasPlace place;
        place.shown = true;
        place.origin = Vec2(screen.x * 0.5f, screen.y * 0.5f);
        place.scale = c->scaleFactor(screen);
        if (c->renderMode == RenderMode::WorldSpace) {
            // A board is drawn around its projected point, or not at all behind the camera.
            const Camera* cam = Camera::main.Get();
            const Vec3 sp = cam ? cam->WorldToScreenPoint(c->transform()->position(), screen) : Vec3(0);
            place.shown = cam && sp.z > 0;
            place.origin = Vec2(sp);
            place.scale *= c->worldScale;
        }
        levels_.clear();
        Walk(c->transform(), s, place, out);
        boards = boards || c->renderMode == RenderMode::WorldSpace;
    }
    if (boards) {
        // Fades advance once a frame however often the frame asks for its elements.
        const float dt = layoutFrame_ != Time::frameCount() ? Time::deltaTime() : 0.0f;
        layoutFrame_ = Time::frameCount();
        ArrangeWorldLabels(out, screen, dt);
    }
    return out;
}

const UIElement* UISystem::Raycast(const std::vector<UIElement>& elements, Vec2 point) const {
    for (size_t i = elements.size(); i-- > 0;) {
        const UIElement& e = elements[i];
        if (!e.blocksRaycasts || (e.graphic && !e.graphic->raycastTarget)) continue;
        if (e.clipped && !e.clip.Contains(point)) continue;
        if (e.bounds.Contains(point) && PointInQuad(e.corners, point)) return &e;
    }
    return nullptr;
}

void UISystem::ProcessPointer() {
    if (pointerFrame_ == Time::frameCount()) return;
    pointerFrame_ = Time::frameCount();

    bool down, up, cancel = false;
    Vec2 pos;
    if (Input::touchCount() > 0) {
        const Touch& t = Input::GetTouch(0);
        pos = t.position;
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
        cancel = t.phase == TouchPhase::Canceled;
    } else {
        pos = Input::mousePosition();
        down = Input::GetMouseButtonDown(0);
        up = Input::GetMouseButtonUp(0);
    }
    if (!down && !up && !cancel && !pressActive_) return;

    const Vec2 screen = Input::screenSize();
    const std::vector<UIElement> elements = Elements(screen);
    if (down) {
        const UIElement* hit = Raycast(elements, pos);
        pressed_ = hit ? hit->button : nullptr;
        pressActive_ = pressed_ != nullptr;
    }
    if (pressActive_) Input::ConsumePointer();
    if ((up || cancel) && pressActive_) {
        pressActive_ = false;
        Button* b = pressed_.Get();
        pressed_ = nullptr;
        const UIElement* hit = up ? Raycast(elements, pos) : nullptr;
        if (b && hit && hit->button == b) b->Press();
    }
}

}  // namespace eng
