#include "engine/Pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    phaseId_ = set_->phaseParameter.empty() ? -1 : NameToId(set_->phaseParameter);
    measuresGround_ = std::any_of(set_->states.begin(), set_->states.end(), [](const StatePose& p) { return p.stride > 0; });
    lastPosition_ = transform()->position();
}

float AnimatorPose::PhaseOf(const StatePose& p, const AnimatorStateInfo& info, float shift) const {
    if (p.stride > 0) {
        // Past the first loop x - floor(x) is fmod's exact remainder, at a fraction of its cost.
        const double loops = travelled_ / p.stride;
        return static_cast<float>(loops >= 1 ? loops - std::floor(loops) : std::fmod(loops, 1.0)) + shift;
    }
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
        cache.held.clear();
        if (cache.pose)
            for (auto& [i, m] : cache.pose->limbs) cache.held.push_back(Held(m));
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
    // Limbs of a state mostly swing on a shared cycle (legs and arms half a loop apart): each
    // distinct cycle costs one sine, and a held limb none.
    float lastArg = 0, lastSine = 0;
    bool sined = false;
    const char* held = cache.held.data();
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
        for (auto& [i, m] : pose->limbs) current_[i] = LimbPose{};
        for (size_t e = 0; e < pose->limbs.size(); e++) {
            const auto& [i, m] = pose->limbs[e];
            const LimbPose p = at(m, e);
            current_[i].turn += p.turn;
            current_[i].offset += p.offset;
        }
        return;
    }
    target_.assign(current_.size(), LimbPose{});
    named_.assign(current_.size(), 0);
    // Entries for the same limb add up (a lean on one cycle, a bob on another).
    for (size_t e = 0; e < pose->limbs.size(); e++) {
        const auto& [i, m] = pose->limbs[e];
        const LimbPose p = at(m, e);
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
    const float shift = set_->phaseParameter.empty() ? 0.0f : a->GetFloat(phaseId_);
    const int layers = std::min(a->layerCount(), static_cast<int>(byLayer_.size()));
    for (int l = 0; l < layers; l++) {
        const Animator::LayerView view = a->GetLayerView(l);
        const float weight = l == 0 ? 1.0f : view.weight;
        if (weight <= 0) continue;
        if (view.inTransition) {
            // Fade from the state left to the state entered, as the animator does.
            AddState(view.source, l, weight, shift);
            AddState(view.current, l, weight * view.progress, shift);
        } else {
            AddState(view.current, l, weight, shift);
        }
    }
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
