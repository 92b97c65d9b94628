#include "engine/Pose.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Reflect.h"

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

void AnimatorPose::Bind() {
    bound_ = true;
    set_ = PoseLibrary::Find(poses);
    limbs_.clear();
    if (!set_) return;
    for (const std::string& path : set_->limbs) {
        Transform* t = LimbUnder(*transform(), path);
        limbs_.push_back(t ? Limb{t, t->localPosition, t->localRotation} : Limb{});
    }
    current_.assign(limbs_.size(), LimbPose{});
    const Animator* a = animator.Get();
    byLayer_.assign(a ? a->layerCount() : 0, {});
    for (int l = 0; l < static_cast<int>(byLayer_.size()); l++)
        for (const StatePose& p : set_->states)
            if (p.layer == a->GetLayerName(l)) byLayer_[l].push_back(&p);
    cache_.assign(byLayer_.size(), {});
    measuresGround_ = std::any_of(set_->states.begin(), set_->states.end(), [](const StatePose& p) { return p.stride > 0; });
    lastPosition_ = transform()->position();
}

float AnimatorPose::PhaseOf(const StatePose& p, const AnimatorStateInfo& info, float shift) const {
    if (p.stride > 0) return static_cast<float>(std::fmod(travelled_ / p.stride, 1.0)) + shift;
    return info.Phase() + shift;
}

void AnimatorPose::AddState(const AnimatorStateInfo& info, int layer, float weight, float shift) {
    if (!info.state || weight <= 0) return;
    // The state a layer is in changes seldom: its pose is looked up by name only when it does.
    LayerCache& cache = cache_[layer];
    if (cache.state != info.state) {
        cache.state = info.state;
        cache.pose = nullptr;
        for (const StatePose* p : byLayer_[layer])
            if (p->state == info.state->name) cache.pose = p;
    }
    const StatePose* pose = cache.pose;
    // The base layer poses every limb (one it does not name stands at rest); a layer above it
    // only the limbs it names.
    if (layer == 0 && !pose) {
        for (LimbPose& c : current_) c = LimbPose::Mix(c, LimbPose{}, weight);
        return;
    }
    if (!pose) return;
    const float phase = PhaseOf(*pose, info, shift);
    if (weight >= 1) {
        // Fully on (the usual case): the state's limbs are set outright, the base layer's others
        // already stand at rest.
        for (auto& [i, m] : pose->limbs) current_[i] = LimbPose{};
        for (auto& [i, m] : pose->limbs) {
            const LimbPose p = LimbPose::At(m, phase);
            current_[i].turn += p.turn;
            current_[i].offset += p.offset;
        }
        return;
    }
    target_.assign(current_.size(), LimbPose{});
    named_.assign(current_.size(), 0);
    // Entries for the same limb add up (a lean on one cycle, a bob on another).
    for (auto& [i, m] : pose->limbs) {
        const LimbPose p = LimbPose::At(m, phase);
        target_[i].turn += p.turn;
        target_[i].offset += p.offset;
        named_[i] = 1;
    }
    for (size_t i = 0; i < current_.size(); i++)
        if (layer == 0 || named_[i]) current_[i] = LimbPose::Mix(current_[i], target_[i], weight);
}

void AnimatorPose::Apply() {
    if (!bound_) Bind();
    if (measuresGround_) {
        const Vec3 here = transform()->position();
        travelled_ += glm::length(Vec2(here.x - lastPosition_.x, here.z - lastPosition_.z));
        lastPosition_ = here;
    }
    Animator* a = animator.Get();
    if (!a || !set_ || limbs_.empty()) return;
    std::fill(current_.begin(), current_.end(), LimbPose{});
    const float shift = set_->phaseParameter.empty() ? 0.0f : a->GetFloat(set_->phaseParameter);
    const int layers = std::min(a->layerCount(), static_cast<int>(byLayer_.size()));
    for (int l = 0; l < layers; l++) {
        const float weight = l == 0 ? 1.0f : a->GetLayerWeight(l);
        if (weight <= 0) continue;
        const AnimatorStateInfo now = a->GetCurrentAnimatorStateInfo(l);
        if (a->IsInTransition(l)) {
            // Fade from the state left to the state entered, as the animator does.
            const float t = a->GetTransitionProgress(l);
            AddState(a->GetTransitionSourceStateInfo(l), l, weight, shift);
            AddState(now, l, weight * t, shift);
        } else {
            AddState(now, l, weight, shift);
        }
    }
    for (size_t i = 0; i < limbs_.size(); i++) {
        Transform* t = limbs_[i].transform.Get();
        if (!t) continue;
        t->localPosition = limbs_[i].position + current_[i].offset;
        const Vec3& turn = current_[i].turn;
        t->localRotation = turn == Vec3(0) ? limbs_[i].rotation : limbs_[i].rotation * Euler(turn);
    }
}

}  // namespace eng
