#include "island/level/CameraFollow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/LabelLayout.h"
#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "island/buildings/Unlocker.h"
#include "island/guide/Guide.h"

namespace {
// Frames between two looks at what the frame should hold.
constexpr int kSurveyFrames = 15;
// Zones come with the scene, so the world is searched for them about once a minute, not every survey
// (the search was a third of a headless frame); the screen's controls are measured again every 2 s.
constexpr int kSurveysPerSearch = 240;
constexpr int kSurveysPerMargins = 8;
// Stretches tried between 1 and the limit (the stretches that fit need not form one interval).
constexpr int kStretchSteps = 24;

float Ease(float rate) { return rate > 0 ? 1 - std::exp(-rate * eng::Time::deltaTime()) : 1.0f; }

float Ground(eng::Vec3 a, eng::Vec3 b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

eng::Vec3 ZoneMiddle(const Unlocker& u) {
    if (auto* box = u.GetComponent<eng::BoxCollider>()) return u.transform()->TransformPoint(box->center);
    return u.transform()->position();
}

float AspectOf(eng::Vec2 screen) { return screen.y > 0 ? screen.x / screen.y : 9.0f / 16; }
}  // namespace

void CameraFollow::SnapToTarget() {
    if (target) transform()->SetPosition(target->position() + offset * pullBack);
}

void CameraFollow::PanTo(eng::Vec3 point) {
    panPoint_ = point;
    panLeft_ = panHold;
}

namespace {
// The camera's clip transform when placed at `at`: what Frames projects with.
eng::Mat4 ClipAt(const eng::Mat4& projection, eng::Quat turn, eng::Vec3 at) {
    const eng::Mat4 world = glm::translate(eng::Mat4(1), at) * glm::mat4_cast(turn);
    return projection * glm::inverse(world);
}

bool InsideMargins(const eng::Mat4& clip, eng::Vec3 point, const CameraFollow::Margins& margins) {
    const eng::Vec4 c = clip * eng::Vec4(point, 1);
    if (c.w <= 0) return false;
    // Normalised device coordinates run from -1 to 1: a share s of the screen is 2s of them.
    const eng::Vec2 at01(0.5f * (c.x / c.w + 1), 0.5f * (c.y / c.w + 1));
    if (at01.x < margins.side || at01.x > 1 - margins.side || at01.y < margins.bottom || at01.y > 1 - margins.top)
        return false;
    return std::none_of(margins.blocked.begin(), margins.blocked.end(), [&](const eng::Rect& r) { return r.Contains(at01); });
}
}  // namespace

bool CameraFollow::Frames(const eng::Camera& cam, eng::Vec3 at, eng::Vec3 point, float aspect, const Margins& margins) {
    return InsideMargins(ClipAt(cam.projectionMatrix(aspect), cam.transform()->rotation(), at), point, margins);
}

float CameraFollow::PullBackFor(const eng::Camera& cam, eng::Vec3 from, eng::Vec3 offset, std::span<const eng::Vec3> points,
                                float aspect, float most, const Margins& margins) {
    if (most <= 1) return 1;
    // A point the widest view cannot show (across the water, far to the side) is the edge
    // marker's; pulling back for it would only shrink everything else.
    const float step = (most - 1) / kStretchSteps;
    auto stretchAt = [&](int i) { return i == kStretchSteps ? most : 1 + step * i; };
    // The camera's turn and lens hold for the whole search: one clip transform per stretch tried,
    // shared by every point, instead of one per point and stretch.
    const eng::Mat4 projection = cam.projectionMatrix(aspect);
    const eng::Quat turn = cam.transform()->rotation();
    auto clipAt = [&](float stretch) { return ClipAt(projection, turn, from + offset * stretch); };
    // Made when first asked for: most points are framed at the first stretches.
    std::array<eng::Mat4, kStretchSteps + 1> steps;
    std::array<bool, kStretchSteps + 1> made{};
    auto stepClip = [&](int i) -> const eng::Mat4& {
        const size_t k = static_cast<size_t>(i);
        if (!made[k]) {
            steps[k] = clipAt(stretchAt(i));
            made[k] = true;
        }
        return steps[k];
    };
    std::vector<eng::Vec3> kept;
    for (const eng::Vec3& p : points)
        for (int i = 0; i <= kStretchSteps; i++)
            if (InsideMargins(stepClip(i), p, margins)) {
                kept.push_back(p);
                break;
            }
    auto fitsClip = [&](const eng::Mat4& clip) {
        return std::all_of(kept.begin(), kept.end(), [&](const eng::Vec3& p) { return InsideMargins(clip, p, margins); });
    };
    auto fits = [&](float stretch) { return fitsClip(clipAt(stretch)); };
    if (fitsClip(stepClip(0))) return 1;
    // Moving back along the view draws every point towards the target's spot on the screen, and a
    // point may pass behind a control on its way in: find the first step that fits, then the edge
    // between it and the step before.
    for (int i = 1; i <= kStretchSteps; i++) {
        float hi = stretchAt(i);
        if (!fitsClip(stepClip(i))) continue;
        float lo = hi - step;
        for (int k = 0; k < 8; k++) {
            const float mid = 0.5f * (lo + hi);
            (fits(mid) ? hi : lo) = mid;
        }
        return hi;
    }
    return most;
}

CameraFollow::Margins CameraFollow::ScreenMargins(eng::Vec2 screen) const {
    Margins m{edgeMargin, edgeMargin, edgeMargin, {}};
    auto* ui = gameObject()->world()->FindSystem<eng::UISystem>();
    if (!ui || screen.x <= 0 || screen.y <= 0) return m;
    std::vector<eng::UIElement> elements = ui->Elements(screen);
    // The guide's own marker and hint stand for what is off the screen; they block nothing.
    if (const Guide* g = Guide::instance.Get())
        std::erase_if(elements, [&](const eng::UIElement& e) {
            for (const eng::Transform* t = e.rect ? e.rect->transform() : nullptr; t; t = t->parent())
                if (t == g->transform()) return true;
            return false;
        });
    for (const eng::Rect& r : eng::ScreenControls(elements, screen)) {
        const float mx = controlMargin * screen.y / screen.x, my = controlMargin;
        m.blocked.push_back({r.x / screen.x - mx, r.y / screen.y - my, r.width / screen.x + 2 * mx, r.height / screen.y + 2 * my});
    }
    return m;
}

void CameraFollow::Survey() {
    eng::World* world = gameObject()->world();
    const eng::Vec3 from = target->position();
    std::vector<eng::Vec3> frame;
    std::vector<eng::Ref<eng::GameObject>> open;
    const Unlocker* nearestNew = nullptr;
    float nearestNewAt = 0;
    if (searchIn_-- <= 0) {
        unlockers_.clear();
        for (Unlocker* u : world->FindObjectsOfType<Unlocker>(true)) unlockers_.emplace_back(u);
        searchIn_ = kSurveysPerSearch - 1;
    }
    for (const eng::Ref<Unlocker>& ref : unlockers_) {
        Unlocker* u = ref.Get();
        if (!u) continue;
        IUnlocker* thing = u->Target();
        if (!thing) continue;
        if (thing->GetCurrentMoneyAmount() <= 0) {
            // Bought: its building belongs in the frame while the player is near.
            if (u->targetGO && Ground(u->targetGO->transform()->position(), from) <= framingRadius)
                frame.push_back(u->targetGO->transform()->position());
            continue;
        }
        if (!u->gameObject()->activeInHierarchy()) continue;
        // For sale and on show: a zone the player may walk to, which the HUD must not hide.
        const eng::Vec3 middle = ZoneMiddle(*u);
        const float away = Ground(middle, from);
        if (away <= reachRadius) frame.push_back(middle);
        open.emplace_back(u->gameObject());
        if (zonesKnown_ && std::find(openZones_.begin(), openZones_.end(), open.back()) == openZones_.end() &&
            (!nearestNew || away < nearestNewAt)) {
            nearestNew = u;
            nearestNewAt = away;
        }
    }
    if (Guide* g = Guide::instance.Get(); g && g->goal() && Ground(g->goal()->position, from) <= reachRadius)
        frame.push_back(g->goal()->position);
    openZones_ = std::move(open);
    zonesKnown_ = true;

    const eng::Camera* cam = GetComponent<eng::Camera>();
    if (!cam) return;
    const eng::Vec2 screen = eng::Input::screenSize();
    if (marginsIn_-- <= 0 || screen.x != marginsFor_.x || screen.y != marginsFor_.y) {
        margins_ = ScreenMargins(screen);
        marginsFor_ = screen;
        marginsIn_ = kSurveysPerMargins - 1;
    }
    wantedPullBack_ = PullBackFor(*cam, from, offset, frame, AspectOf(screen), maxPullBack, margins_);
    // A zone that opened where the player already sees it needs no look.
    if (nearestNew) {
        const eng::Vec3 middle = ZoneMiddle(*nearestNew);
        if (!Frames(*cam, from + offset * pullBack, middle, AspectOf(screen), margins_)) PanTo(middle);
    }
}

void CameraFollow::LateUpdate() {
    if (!following || !target) return;
    if (--surveyIn_ <= 0) {
        surveyIn_ = kSurveyFrames;
        Survey();
    }
    pullBack = std::clamp(eng::Lerp(pullBack, wantedPullBack_, Ease(pullSmoothing)), 1.0f, std::max(1.0f, maxPullBack));
    eng::Vec3 look = target->position();
    if (panLeft_ > 0) {
        panLeft_ -= eng::Time::deltaTime();
        look = panPoint_;
    }
    const eng::Vec3 goal = look + offset * pullBack;
    // Frame-rate independent easing: the same share of the gap closes per second at any frame rate.
    transform()->SetPosition(eng::Lerp(transform()->position(), goal, Ease(smoothing)));
}
