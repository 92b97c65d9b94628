#include "engine/Pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

namespace {
constexpr float kTwoPi = 6.28318530718f;

std::map<std::string, PoseSet, std::less<>>& Sets() {
    static std::map<std::string, PoseSet, std::less<>> sets;
    return sets;
}

Transform* LimbUnder(const Transform& root, const std::string& path) {
    return path == "." ? const_cast<Transform*>(&root) : root.Find(path);
}
}  // namespace

LimbPose LimbPose::At(const LimbMotion& m, float phase) {
    const float s = std::sin(kTwoPi * (m.cycles * phase + m.phase));
    return {m.turn + m.swing * s, m.offset + m.sway * s};
}

namespace {
// Cached results are keyed by the bits: -0 and 0 compare equal but give zeros of other signs.
template <class V> bool SameBits(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }

bool NegativeZero(const Vec3& v) {
    for (int i = 0; i < 3; i++)
        if (v[i] == 0 && std::signbit(v[i])) return true;
    return false;
}
// A motion without swing or sway stands where its turn and offset put it whatever the phase
// (x + 0 * s is x for every x but -0, which is left to the full sum).
bool Held(const LimbMotion& m) {
    return m.swing == Vec3(0) && m.sway == Vec3(0) && !NegativeZero(m.turn) && !NegativeZero(m.offset);
}
}  // namespace

void PoseLibrary::Register(std::string name, PoseSet set) { Sets()[std::move(name)] = std::move(set); }

const PoseSet* PoseLibrary::Find(std::string_view name) {
    auto it = Sets().find(name);
    return it == Sets().end() ? nullptr : &it->second;
}

void AnimatorPose::CheckScene() const {
    const std::string name = "animator pose \"" + gameObject()->Path() + "\"";
    const PoseSet* set = PoseLibrary::Find(poses);
    if (!set) {
        std::string known;
        for (auto& [n, s] : Sets()) known += (known.empty() ? "\"" : ", \"") + n + "\"";
        throw SceneError(name + " names the pose set \"" + poses + "\": expected one of " + known);
    }
    if (!animator) throw SceneError(name + " has no animator: expected the path of the Animator it follows");
    for (const std::string& limb : set->limbs)
        if (!LimbUnder(*transform(), limb))
            throw SceneError(name + " has no limb \"" + limb + "\" below it: expected the model the pose set \"" +
                             poses + "\" moves");
}

void AnimatorPose::Awake() { Bind(); }

AnimatorPose::~AnimatorPose() { Unbind(); }

void AnimatorPose::OnDestroy() {
    // Limbs that outlive the pose keep its last frame, as written.
    Settle();
    Unbind();
}

void AnimatorPose::Bind() {
    bound_ = true;
    set_ = PoseLibrary::Find(poses);
    limbs_.clear();
    if (!set_) return;
    for (const std::string& path : set_->limbs) {
        Transform* t = LimbUnder(*transform(), path);
        limbs_.push_back(t ? Limb{t, t->localPosition, t->localRotation} : Limb{});
        if (t) t->pose_ = this;
    }
    if (World* w = gameObject()->world()) w->AddPose(this);
    current_.assign(limbs_.size(), LimbPose{});
    const Animator* a = animator.Get();
    byLayer_.assign(a ? a->layerCount() : 0, {});
    for (int l = 0; l < static_cast<int>(byLayer_.size()); l++)
        for (int k = 0; k < static_cast<int>(set_->states.size()); k++)
            if (set_->states[k].layer == a->GetLayerName(l)) byLayer_[l].push_back(k);
    held_.clear();
    for (const StatePose& p : set_->states) {
        held_.emplace_back();
        for (auto& [i, m] : p.limbs) held_.back().push_back(Held(m));
    }
    cache_.assign(byLayer_.size(), {});
    phaseId_ = set_->phaseParameter.empty() ? -1 : NameToId(set_->phaseParameter);
    measuresGround_ = std::any_of(set_->states.begin(), set_->states.end(), [](const StatePose& p) { return p.stride > 0; });
    self_ = -1;
    for (size_t i = 0; i < limbs_.size(); i++)
        if (limbs_[i].transform.Get() == transform()) self_ = static_cast<int>(i);
    selfLocal_ = transform()->localPosition;
    lastPosition_ = transform()->position();
}

void AnimatorPose::Unbind() {
    if (!bound_) return;
    bound_ = false;
    pending_ = false;
    for (Limb& limb : limbs_)
        if (Transform* t = limb.transform.Get(); t && t->pose_ == this) t->pose_ = nullptr;
    limbs_.clear();
    if (GameObject* go = gameObject(); go && go->world()) go->world()->RemovePose(this);
}

float AnimatorPose::PhaseOf(const StatePose& p, const AnimatorStateInfo& info, float shift) const {
    if (p.stride > 0) {
        // Past the first loop x - floor(x) is fmod's exact remainder, at a fraction of its cost.
        const double loops = travelled_ / p.stride;
        return static_cast<float>(loops >= 1 ? loops - std::floor(loops) : std::fmod(loops, 1.0)) + shift;
    }
    return info.Phase() + shift;
}

void AnimatorPose::KeepState(const AnimatorStateInfo& info, int layer, float weight, float shift) {
    if (!info.state || weight <= 0) return;
    LayerCache& cache = cache_[layer];
    int pose = -1;
    if (cache.state[0] == info.state) {
        pose = cache.pose[0];
    } else if (cache.state[1] == info.state) {
        pose = cache.pose[1];
    } else {
        for (int k : byLayer_[layer])
            if (set_->states[k].state == info.state->name) pose = k;
        cache.state[cache.next] = info.state;
        cache.pose[cache.next] = pose;
        cache.next ^= 1;
    }
    // The base layer poses every limb (one it does not name stands at rest); a layer above it
    // only the limbs it names.
    if (pose < 0 && layer != 0) return;
    shares_.push_back({layer, pose, weight, pose >= 0 ? PhaseOf(set_->states[pose], info, shift) : 0.0f});
}

void AnimatorPose::AddShare(const Share& share, int only) {
    const float weight = share.weight;
    auto mine = [only](int i) { return only < 0 || i == only; };
    if (share.pose < 0) {
        for (size_t i = 0; i < current_.size(); i++)
            if (mine(static_cast<int>(i))) current_[i] = LimbPose::Mix(current_[i], LimbPose{}, weight);
        return;
    }
    const StatePose& pose = set_->states[share.pose];
    const float phase = share.phase;
    // Limbs of a state mostly swing on a shared cycle (legs and arms half a loop apart): each
    // distinct cycle costs one sine, and a held limb none.
    float lastArg = 0, lastSine = 0;
    bool sined = false;
    const char* held = held_[share.pose].data();
    auto at = [&](const LimbMotion& m, size_t entry) {
        if (held[entry]) return LimbPose{m.turn, m.offset};
        const float arg = kTwoPi * (m.cycles * phase + m.phase);
        if (!sined || !SameBits(arg, lastArg)) {
            lastArg = arg;
            lastSine = std::sin(arg);
            sined = true;
        }
        return LimbPose{m.turn + m.swing * lastSine, m.offset + m.sway * lastSine};
    };
    if (weight >= 1) {
        // Fully on (the usual case): the state's limbs are set outright, the base layer's others
        // already stand at rest.
        for (auto& [i, m] : pose.limbs)
            if (mine(i)) current_[i] = LimbPose{};
        for (size_t e = 0; e < pose.limbs.size(); e++) {
            const auto& [i, m] = pose.limbs[e];
            if (!mine(i)) continue;
            const LimbPose p = at(m, e);
            current_[i].turn += p.turn;
            current_[i].offset += p.offset;
        }
        return;
    }
    target_.assign(current_.size(), LimbPose{});
    named_.assign(current_.size(), 0);
    // Entries for the same limb add up (a lean on one cycle, a bob on another).
    for (size_t e = 0; e < pose.limbs.size(); e++) {
        const auto& [i, m] = pose.limbs[e];
        if (!mine(i)) continue;
        const LimbPose p = at(m, e);
        target_[i].turn += p.turn;
        target_[i].offset += p.offset;
        named_[i] = 1;
    }
    for (size_t i = 0; i < current_.size(); i++)
        if (mine(static_cast<int>(i)) && (share.layer == 0 || named_[i]))
            current_[i] = LimbPose::Mix(current_[i], target_[i], weight);
}

void AnimatorPose::Compose(int only) {
    if (only < 0)
        std::fill(current_.begin(), current_.end(), LimbPose{});
    else
        current_[only] = LimbPose{};
    for (const Share& s : shares_) AddShare(s, only);
}

Vec3 AnimatorPose::PositionNow() const {
    // A pending pose has not moved the object yet: its place is where the pose will put it.
    if (self_ < 0 || !pending_) return transform()->position();
    const Transform* parent = transform()->parent();
    return parent ? parent->TransformPoint(selfLocal_) : selfLocal_;
}

void AnimatorPose::Keep() {
    if (!bound_) Bind();
    if (measuresGround_) {
        const Vec3 here = PositionNow();
        travelled_ += glm::length(Vec2(here.x - lastPosition_.x, here.z - lastPosition_.z));
        lastPosition_ = here;
    }
    Animator* a = animator.Get();
    if (!a || !set_ || limbs_.empty()) return;
    shares_.clear();
    const float shift = set_->phaseParameter.empty() ? 0.0f : a->GetFloat(phaseId_);
    const int layers = std::min(a->layerCount(), static_cast<int>(byLayer_.size()));
    for (int l = 0; l < layers; l++) {
        const Animator::LayerView view = a->GetLayerView(l);
        const float weight = l == 0 ? 1.0f : view.weight;
        if (weight <= 0) continue;
        if (view.inTransition) {
            // Fade from the state left to the state entered, as the animator does.
            KeepState(view.source, l, weight, shift);
            KeepState(view.current, l, weight * view.progress, shift);
        } else {
            KeepState(view.current, l, weight, shift);
        }
    }
    pending_ = true;
    // The ground is measured where the figure stands with this frame's pose (only the one limb
    // is worked out for it).
    if (self_ >= 0 && measuresGround_ && limbs_[self_].transform.Get()) {
        Compose(self_);
        selfLocal_ = limbs_[self_].position + current_[self_].offset;
    }
}

void AnimatorPose::Settle() {
    if (!pending_) return;
    pending_ = false;
    Compose(-1);
    for (size_t i = 0; i < limbs_.size(); i++) {
        Limb& limb = limbs_[i];
        Transform* t = limb.transform.Get();
        if (!t) continue;
        t->localPosition = limb.position + current_[i].offset;
        const Vec3& turn = current_[i].turn;
        if (turn == Vec3(0)) {
            t->localRotation = limb.rotation;
            continue;
        }
        // A held turn (lying, sitting, a raised arm) is the same rotation frame after frame.
        if (!limb.turned || !SameBits(turn, limb.lastTurn)) {
            limb.lastTurn = turn;
            limb.turnedRotation = limb.rotation * Euler(turn);
            limb.turned = true;
        }
        t->localRotation = limb.turnedRotation;
    }
}

}  // namespace eng
