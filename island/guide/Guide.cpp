#include "island/guide/Guide.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LabelLayout.h"
#include "engine/Reflect.h"
#include "engine/Report.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/IslandTypes.h"
#include "island/player/JoystickHandler.h"
#include "island/player/PlayerController.h"

namespace {
// The goal's board wins over every other when boards would overlap.
constexpr int kGoalLabelPriority = 100;

double Ms(double seconds) { return std::round(seconds * 1000) / 1000; }

void ReportGuidePart(eng::Json& game) {
    Guide* g = Guide::instance.Get();
    if (!g) return;
    eng::Json reached = eng::Json::array();
    for (const Guide::Reached& r : g->reached()) reached.push_back({{"goal", r.goal}, {"seconds", Ms(r.seconds)}});
    game["guide"] = {{"reached", std::move(reached)},
                     {"chainDone", g->step() == guide::Step::Done},
                     {"current", g->goal() ? eng::Json(g->goal()->name) : eng::Json(nullptr)}};
}

bool PlayerMoving() {
    PlayerController* pc = PlayerController::instance.Get();
    return pc && pc->joystick && pc->joystick->charSpeedForAnim > 0;
}
}  // namespace

void RegisterGuideReport() { eng::Report::AddContributor(ReportGuidePart); }

void Guide::Awake() { instance = this; }

void Guide::OnDestroy() {
    Highlight(nullptr);
    if (instance.Get() == this) instance = nullptr;
}

void Guide::Start() {
    progress_ = guide::GuideProgress::Load();
    step_ = guide::Step::FirstMine;
    while (step_ != guide::Step::Done && progress_.Has(guide::StepName(step_)))
        step_ = static_cast<guide::Step>(static_cast<int>(step_) + 1);
    stepStart_ = guide::IslandView::Gather(*gameObject()->world(), sources_).Totals();
    hint->SetActive(!progress_.moved);
    arrow->gameObject()->SetActive(false);
    marker->gameObject()->SetActive(false);
}

bool Guide::arrowShown() const { return arrow->gameObject()->activeSelf(); }
bool Guide::markerShown() const { return marker->gameObject()->activeSelf(); }
bool Guide::hintShown() const { return hint->activeSelf(); }

void Guide::Advance(const guide::IslandView& view) {
    bool changed = false;
    while (step_ != guide::Step::Done && guide::Reached(step_, view, stepStart_)) {
        const std::string name = guide::StepName(step_);
        reached_.push_back({name, eng::Time::time()});
        if (!progress_.Has(name)) progress_.reached.push_back(name);
        step_ = static_cast<guide::Step>(static_cast<int>(step_) + 1);
        stepStart_ = view.Totals();
        changed = true;
        idle_ = 0;
    }
    if (changed) progress_.Save();
}

void Guide::LateUpdate() {
    const float dt = eng::Time::deltaTime();
    guide::IslandView::Gather(*gameObject()->world(), sources_, view_);
    const guide::IslandView& view = view_;

    const bool moving = PlayerMoving();
    if (moving && !progress_.moved) {
        progress_.moved = true;
        progress_.Save();
    }
    hint->SetActive(!progress_.moved);
    if (!progress_.moved) {
        // The hand sways as a finger dragging would.
        sway_ += dt;
        const eng::Vec2 p = hand->anchoredPosition();
        hand->SetAnchoredPosition({70 * std::sin(sway_ * 2.6f), p.y});
    }

    Advance(view);
    goal_ = step_ == guide::Step::Done ? guide::FreeGoal(view) : guide::ChainGoal(step_, view);
    // A chain step with nothing to point at yet (its building not in sight) leads where play goes on.
    if (!goal_ && step_ != guide::Step::Done) goal_ = guide::FreeGoal(view);

    bool show = goal_.has_value();
    if (step_ == guide::Step::Done) {
        // After the chain the guide waits for the player to stall.
        if (moving || view.carried != lastCarried_ || view.wallet != lastWallet_) idle_ = 0;
        else idle_ += dt;
        show = show && idle_ >= idleSeconds;
    }
    lastCarried_ = view.carried;
    lastWallet_ = view.wallet;

    Highlight(goal_ ? goal_->object.Get() : nullptr);
    PlaceArrow(view, show);
    PlaceMarker(show);
}

void Guide::Highlight(eng::GameObject* object) {
    if (highlighted_.Get() == object) return;
    auto set = [](eng::GameObject* go, int priority) {
        if (!go) return;
        for (eng::Canvas* c : go->GetComponentsInChildren<eng::Canvas>(true))
            if (c->renderMode == eng::RenderMode::WorldSpace) c->labelPriority = priority;
    };
    set(highlighted_.Get(), 0);
    set(object, kGoalLabelPriority);
    highlighted_ = object;
}

void Guide::PlaceArrow(const guide::IslandView& view, bool show) {
    eng::Vec3 d = goal_ ? goal_->position - view.player : eng::Vec3(0);
    d.y = 0;
    const float len = glm::length(d);
    show = show && len > arrivedWithin;
    arrow->gameObject()->SetActive(show);
    if (!show) return;
    d /= len;
    // A slow pulse along the way to go, so the arrow reads as pointing, not lying there.
    const float pulse = 0.18f * std::sin(static_cast<float>(eng::Time::time()) * 5.0f);
    arrow->SetPosition(eng::Vec3(view.player.x, 0.06f, view.player.z) + d * (arrowDistance + pulse));
    arrow->SetRotation(eng::LookRotation(d));
}

const std::vector<eng::Rect>& Guide::Controls(eng::Vec2 screen) {
    // The wallet and the buttons stay put: measured again twice a second, not every frame (walking
    // the whole UI was a fifth of a headless frame).
    if (controlsIn_-- > 0 && screen == controlsFor_) return controls_;
    controlsIn_ = 29;
    controlsFor_ = screen;
    controls_.clear();
    if (auto* ui = gameObject()->world()->FindSystem<eng::UISystem>()) {
        // Under the wallet or a button the goal is as good as off the screen (the guide's own
        // marker and hint do not count).
        std::vector<eng::UIElement> elements = ui->Elements(screen);
        std::erase_if(elements, [&](const eng::UIElement& e) {
            for (const eng::Transform* t = e.rect ? e.rect->transform() : nullptr; t; t = t->parent())
                if (t == transform()) return true;
            return false;
        });
        controls_ = eng::ScreenControls(elements, screen);
    }
    return controls_;
}

void Guide::PlaceMarker(bool show) {
    eng::Camera* cam = eng::Camera::main.Get();
    eng::Canvas* canvas = marker->rootCanvas();
    if (!show || !goal_ || !cam || !canvas) {
        marker->gameObject()->SetActive(false);
        return;
    }
    const eng::Vec2 screen = eng::Input::screenSize();
    const float scale = canvas->scaleFactor(screen);
    const float inset = markerInset * scale;
    eng::Vec3 sp = cam->WorldToScreenPoint(goal_->position, screen);
    eng::Vec2 at(sp.x, sp.y);
    // Behind the camera the projection mirrors: point the other way.
    if (sp.z <= 0) at = screen - at;
    bool visible = sp.z > 0 && at.x >= inset && at.x <= screen.x - inset && at.y >= inset && at.y <= screen.y - inset;
    if (visible)
        for (const eng::Rect& r : Controls(screen))
            if (r.Contains(at)) visible = false;
    if (visible) {
        marker->gameObject()->SetActive(false);
        return;
    }
    // Along the line from the screen's middle to the goal, stopped at the inset edge.
    const eng::Vec2 mid = screen * 0.5f;
    eng::Vec2 d = at - mid;
    if (glm::length(d) < 1e-3f) d = {0, -1};
    const eng::Vec2 half = mid - eng::Vec2(inset);
    const float k = std::min(std::abs(d.x) > 1e-4f ? half.x / std::abs(d.x) : 1e9f, std::abs(d.y) > 1e-4f ? half.y / std::abs(d.y) : 1e9f);
    eng::Vec2 edge = mid + d * std::min(k, 1.0f);
    // Keep clear of the controls along the top (wallet, ride, settings).
    edge.y = std::min(edge.y, screen.y - 2.4f * inset);
    marker->gameObject()->SetActive(true);
    marker->SetAnchorMin({0, 0});
    marker->SetAnchorMax({0, 0});
    marker->SetAnchoredPosition(edge / scale);
    const float angle = glm::degrees(std::atan2(d.y, d.x)) - 90;
    marker->transform()->localRotation = eng::Euler(eng::Vec3(0, 0, angle));
}
