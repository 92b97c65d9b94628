#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Clip times are compared with this slack so an event at 0.5 s fires in the frame whose
// summed 1/60 s steps land a hair below 0.5.
constexpr double kTimeSlack = 1e-7;
constexpr float kMinLength = 1e-3f;
}  // namespace

// ---------------- controller checks ----------------

std::pair<std::string, std::string> AnimatorController::Validate() const {
    auto paramOf = [&](const std::string& n) -> const AnimatorParameter* {
        for (auto& p : parameters)
            if (p.name == n) return &p;
        return nullptr;
    };
    for (size_t i = 0; i < parameters.size(); i++) {
        if (parameters[i].name.empty()) return {"/parameters/" + std::to_string(i) + "/name", "a parameter name"};
        for (size_t k = 0; k < i; k++)
            if (parameters[k].name == parameters[i].name)
                return {"/parameters/" + std::to_string(i) + "/name", "a name no other parameter has"};
    }
    auto checkTransition = [&](const AnimatorLayer& layer, const AnimatorTransition& t, const std::string& at,
                               bool fromAnyState) -> std::pair<std::string, std::string> {
        bool found = false;
        for (auto& s : layer.states) found |= s.name == t.to;
        if (!found) return {at + "/to", "the name of a state of layer \"" + layer.name + "\""};
        if (t.conditions.empty() && (!t.hasExitTime || fromAnyState))
            return {at + "/conditions", fromAnyState ? "at least one condition (an any-state transition needs one)"
                                                     : "at least one condition, or hasExitTime"};
        if (t.duration < 0) return {at + "/duration", "a duration of 0 or more"};
        for (size_t c = 0; c < t.conditions.size(); c++) {
            const AnimatorCondition& cond = t.conditions[c];
            const std::string cat = at + "/conditions/" + std::to_string(c);
            const AnimatorParameter* p = paramOf(cond.parameter);
            if (!p) return {cat + "/parameter", "the name of a declared parameter"};
            const bool boolish = p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
            const bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            if (boolish != boolMode)
                return {cat + "/mode", boolish ? "\"if\" or \"ifNot\" for a bool or trigger parameter"
                                               : "\"greater\", \"less\", \"equals\" or \"notEqual\" for a number"};
        }
        return {};
    };
    for (size_t l = 0; l < layers.size(); l++) {
        const AnimatorLayer& layer = layers[l];
        const std::string lat = "/layers/" + std::to_string(l);
        if (!layer.defaultState.empty()) {
            bool found = false;
            for (auto& s : layer.states) found |= s.name == layer.defaultState;
            if (!found) return {lat + "/defaultState", "the name of a state of this layer"};
        }
        for (size_t s = 0; s < layer.states.size(); s++) {
            const AnimatorState& st = layer.states[s];
            const std::string sat = lat + "/states/" + std::to_string(s);
            if (st.name.empty()) return {sat + "/name", "a state name"};
            if (!(st.clip.length >= kMinLength)) return {sat + "/clip/length", "a clip length of at least 0.001 s"};
            for (size_t e = 0; e < st.clip.events.size(); e++) {
                const float t = st.clip.events[e].time;
                if (!(t >= 0 && t <= st.clip.length))
                    return {sat + "/clip/events/" + std::to_string(e) + "/time", "a time from 0 to the clip length"};
                if (st.clip.events[e].name.empty())
                    return {sat + "/clip/events/" + std::to_string(e) + "/name", "an event name"};
            }
            if (!st.speedParameter.empty()) {
                const AnimatorParameter* p = paramOf(st.speedParameter);
                if (!p || p->type != AnimatorParameterType::Float)
                    return {sat + "/speedParameter", "the name of a declared float parameter"};
            }
            for (size_t t = 0; t < st.transitions.size(); t++) {
                auto r = checkTransition(layer, st.transitions[t], sat + "/transitions/" + std::to_string(t), false);
                if (!r.second.empty()) return r;
            }
        }
        for (size_t t = 0; t < layer.anyStateTransitions.size(); t++) {
            auto r = checkTransition(layer, layer.anyStateTransitions[t],
                                     lat + "/anyStateTransitions/" + std::to_string(t), true);
            if (!r.second.empty()) return r;
        }
    }
    return {};
}

float AnimatorStateInfo::Phase() const {
    if (!state) return 0;
    if (!loop) return static_cast<float>(std::min(1.0, normalizedTime));
    return static_cast<float>(normalizedTime - std::floor(normalizedTime));
}

// ---------------- parameters ----------------

void Animator::EnsureParams() const {
    if (built_) return;
    built_ = true;
    for (auto& p : controller.parameters) {
        Param v{NameToId(p.name), p.type};
        v.f = p.defaultValue;
        v.i = static_cast<int>(std::lround(p.defaultValue));
        v.b = p.defaultValue != 0;
        params_.push_back(v);
    }
}

void Animator::EnsureBuilt() const {
    EnsureParams();
    // The controller may have been edited since (tests, tools): layers follow its shape.
    const size_t n = controller.layers.size();
    const size_t had = layers_.size();
    layers_.resize(n);
    for (size_t l = 0; l < n; l++) {
        const AnimatorLayer& layer = controller.layers[l];
        LayerRun& r = layers_[l];
        const int states = static_cast<int>(layer.states.size());
        if (l >= had) r.weight = layer.weight;
        if (l >= had || r.state >= states || (r.state < 0 && states > 0)) {
            r = LayerRun{};
            r.weight = layer.weight;
            r.state = states == 0 ? -1 : std::max(0, FindState(layer, layer.defaultState));
        }
        if (r.fromState >= states) r.fromState = -1;
    }
}

Animator::Param* Animator::FindParam(int id) const {
    // Parameters need no layers: setters called every frame skip the layers' shape check.
    EnsureParams();
    for (auto& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

Animator::Param& Animator::ParamFor(int id, AnimatorParameterType type) {
    if (Param* p = FindParam(id)) return *p;
    params_.push_back(Param{id, type});
    return params_.back();
}

// Values are stored in every form so a getter of another kind reads something sensible.
void Animator::SetFloat(int id, float v) {
    Param& p = ParamFor(id, AnimatorParameterType::Float);
    p.f = v;
    p.i = static_cast<int>(std::lround(v));
    p.b = v != 0;
}
void Animator::SetInteger(int id, int v) {
    Param& p = ParamFor(id, AnimatorParameterType::Int);
    p.i = v;
    p.f = static_cast<float>(v);
    p.b = v != 0;
}
void Animator::SetBool(int id, bool v) {
    Param& p = ParamFor(id, AnimatorParameterType::Bool);
    p.b = v;
    p.i = v;
    p.f = v;
}
void Animator::SetTrigger(int id) {
    ParamFor(id, AnimatorParameterType::Trigger);
    SetBool(id, true);
}
void Animator::ResetTrigger(int id) {
    if (FindParam(id)) SetBool(id, false);
}
float Animator::GetFloat(int id) const {
    const Param* p = FindParam(id);
    return p ? p->f : 0.0f;
}
int Animator::GetInteger(int id) const {
    const Param* p = FindParam(id);
    return p ? p->i : 0;
}
bool Animator::GetBool(int id) const {
    const Param* p = FindParam(id);
    return p && p->b;
}
bool Animator::HasParameter(std::string_view name) const { return FindParam(NameToId(name)) != nullptr; }

// ---------------- layers ----------------

int Animator::GetLayerIndex(std::string_view name) const {
    for (size_t i = 0; i < controller.layers.size(); i++)
        if (controller.layers[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& Animator::GetLayerName(int layer) const {
    static const std::string empty;
    return layer >= 0 && layer < layerCount() ? controller.layers[static_cast<size_t>(layer)].name : empty;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBuilt();
    if (layer >= 0 && layer < layerCount()) layers_[static_cast<size_t>(layer)].weight = Clamp01(weight);
}

float Animator::GetLayerWeight(int layer) const {
    EnsureBuilt();
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

// ---------------- states ----------------

int Animator::FindState(const AnimatorLayer& layer, std::string_view name) const {
    for (size_t i = 0; i < layer.states.size(); i++)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimatorStateInfo Animator::Info(int layerIndex, int state, double time) const {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const AnimatorState& s = controller.layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    info.state = &s;
    info.length = std::max(s.clip.length, kMinLength);
    info.loop = s.clip.loop;
    info.normalizedTime = time / info.length;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    EnsureBuilt();
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRun& r = layers_[static_cast<size_t>(layer)];
    return Info(layer, r.state, r.time);
}

bool Animator::IsInTransition(int layer) const {
    EnsureBuilt();
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].fromState >= 0;
}

AnimatorStateInfo Animator::GetTransitionSourceStateInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    const LayerRun& r = layers_[static_cast<size_t>(layer)];
    return Info(layer, r.fromState, r.fromTime);
}

float Animator::GetTransitionProgress(int layer) const {
    if (!IsInTransition(layer)) return 0;
    const LayerRun& r = layers_[static_cast<size_t>(layer)];
    return r.fadeDuration > 0 ? Clamp01(r.fadeElapsed / r.fadeDuration) : 1.0f;
}

Animator::LayerView Animator::GetLayerView(int layer) const {
    EnsureBuilt();
    LayerView v;
    if (layer < 0 || layer >= layerCount()) return v;
    const LayerRun& r = layers_[static_cast<size_t>(layer)];
    v.weight = r.weight;
    v.current = Info(layer, r.state, r.time);
    v.inTransition = r.fromState >= 0;
    if (v.inTransition) {
        v.source = Info(layer, r.fromState, r.fromTime);
        v.progress = r.fadeDuration > 0 ? Clamp01(r.fadeElapsed / r.fadeDuration) : 1.0f;
    }
    return v;
}

void Animator::Enter(int layerIndex, int state, double time, float fade) {
    LayerRun& r = layers_[static_cast<size_t>(layerIndex)];
    if (fade > 0 && r.state >= 0) {
        r.fromState = r.state;
        r.fromTime = r.time;
        r.fadeElapsed = 0;
        r.fadeDuration = fade;
    } else {
        r.fromState = -1;
    }
    r.state = state;
    r.time = time;
    r.fresh = true;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureBuilt();
    for (int l = 0; l < layerCount(); l++) {
        if (layer >= 0 && l != layer) continue;
        const AnimatorLayer& L = controller.layers[static_cast<size_t>(l)];
        int s = FindState(L, state);
        if (s < 0) continue;
        Enter(l, s, static_cast<double>(normalizedTime) * std::max(L.states[static_cast<size_t>(s)].clip.length, kMinLength),
              0);
        return;
    }
}

// ---------------- the frame ----------------

int AnimatorCondition::ParameterId() const {
    // Keyed by the name it was computed from, so a condition edited in code still finds its parameter.
    if (!known_ || idOf_ != parameter) {
        idOf_ = parameter;
        id_ = NameToId(parameter);
        known_ = true;
    }
    return id_;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Param* p = FindParam(c.ParameterId());
        if (!p) return false;
        const bool isInt = p->type == AnimatorParameterType::Int;
        const float v = isInt ? static_cast<float>(p->i) : p->f;
        const float th = isInt ? std::round(c.threshold) : c.threshold;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p->b; break;
            case AnimatorConditionMode::IfNot: ok = !p->b; break;
            case AnimatorConditionMode::Greater: ok = v > th; break;
            case AnimatorConditionMode::Less: ok = v < th; break;
            case AnimatorConditionMode::Equals: ok = v == th; break;
            case AnimatorConditionMode::NotEqual: ok = v != th; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (Param* p = FindParam(c.ParameterId()); p && p->type == AnimatorParameterType::Trigger) ResetTrigger(p->id);
}

int Animator::TargetOf(const AnimatorLayer& layer, const AnimatorTransition& t) const {
    const int i = t.toIndex_;
    if (i >= 0 && i < static_cast<int>(layer.states.size()) && layer.states[static_cast<size_t>(i)].name == t.to) return i;
    t.toIndex_ = FindState(layer, t.to);
    return t.toIndex_;
}

bool Animator::TryTransitions(int layerIndex) {
    const AnimatorLayer& layer = controller.layers[static_cast<size_t>(layerIndex)];
    LayerRun& r = layers_[static_cast<size_t>(layerIndex)];
    if (r.state < 0) return false;
    auto take = [&](const AnimatorTransition& t) {
        ConsumeTriggers(t);
        Enter(layerIndex, TargetOf(layer, t), 0, t.duration);
        return true;
    };
    for (const AnimatorTransition& t : layer.anyStateTransitions) {
        const int target = TargetOf(layer, t);
        if (target < 0 || (target == r.state && !t.canTransitionToSelf)) continue;
        if (ConditionsHold(t)) return take(t);
    }
    const AnimatorState& cur = layer.states[static_cast<size_t>(r.state)];
    for (const AnimatorTransition& t : cur.transitions) {
        if (TargetOf(layer, t) < 0) continue;
        if (t.hasExitTime && Info(layerIndex, r.state, r.time).normalizedTime + kTimeSlack < t.exitTime) continue;
        if (ConditionsHold(t)) return take(t);
    }
    return false;
}

double Animator::StateSpeed(const AnimatorState& s) const {
    double v = static_cast<double>(s.speed) * speed;
    if (!s.speedParameter.empty()) v *= GetFloat(s.speedParameter);
    // Clips do not run backwards here; a negative speed holds the pose.
    return std::max(0.0, v);
}

bool Animator::FireEvents(const AnimatorState& s, double prev, double now, bool inclusiveStart) {
    if (s.clip.events.empty() || (now <= prev && !inclusiveStart)) return true;
    const double len = std::max(s.clip.length, kMinLength);
    // Each frame owns the clip times (lo, hi]; consecutive frames share their bounds, so every
    // event time is owned by exactly one frame. The first frame of a state also owns its start.
    const double lo = inclusiveStart ? prev - 2 * kTimeSlack : prev + kTimeSlack;
    const double hi = now + kTimeSlack;
    // The loops of each event that fall in (lo, hi]; most frames pass none, and then nothing is
    // gathered.
    auto loopsOf = [&](const AnimationEvent& e, double& kMin, double& kMax) {
        const double t = e.time;
        kMin = std::max(std::floor((lo - t) / len) + 1, 0.0);
        kMax = std::floor((hi - t) / len);
        if (!s.clip.loop) kMax = std::min(kMax, 0.0);
        return kMin <= kMax;
    };
    double kMin = 0, kMax = 0;
    if (std::none_of(s.clip.events.begin(), s.clip.events.end(),
                     [&](const AnimationEvent& e) { return loopsOf(e, kMin, kMax); }))
        return true;
    std::vector<std::pair<double, const std::string*>> due;
    for (const AnimationEvent& e : s.clip.events) {
        loopsOf(e, kMin, kMax);
        for (double k = kMin; k <= kMax; k += 1) due.emplace_back(k * len + e.time, &e.name);
    }
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (due.empty()) return true;
    std::vector<Ref<Component>> receivers;
    for (Component* c : gameObject()->GetComponents<Component>())
        if (ComponentCast<AnimationEventReceiver>(c)) receivers.emplace_back(c);
    Ref<Animator> self(this);
    for (auto& [time, name] : due)
        for (auto& r : receivers) {
            if (Component* c = r.Get()) ComponentCast<AnimationEventReceiver>(c)->OnAnimationEvent(*name);
            if (!self || !isActiveAndEnabled()) return false;
        }
    return true;
}

void Animator::Advance(float dt) {
    EnsureBuilt();
    Ref<Animator> self(this);
    for (int l = 0; l < layerCount(); l++) {
        if (!self || !isActiveAndEnabled()) return;
        TryTransitions(l);
        LayerRun& r = layers_[static_cast<size_t>(l)];
        if (r.state < 0) continue;
        const AnimatorLayer& layer = controller.layers[static_cast<size_t>(l)];
        const AnimatorState& s = layer.states[static_cast<size_t>(r.state)];

        if (r.fromState >= 0) {
            r.fromTime += dt * StateSpeed(layer.states[static_cast<size_t>(r.fromState)]);
            r.fadeElapsed += dt;
            if (r.fadeElapsed >= r.fadeDuration) r.fromState = -1;
        }
        const double prev = r.time;
        const bool fresh = r.fresh;
        r.time += dt * StateSpeed(s);
        r.fresh = false;
        const double now = r.time;
        if (r.weight > 0 && !FireEvents(s, prev, now, fresh)) return;
    }
}

void Animator::OnEnable() { gameObject()->world()->GetSystem<AnimatorSystem>().Add(this); }
void Animator::OnDisable() { gameObject()->world()->GetSystem<AnimatorSystem>().Remove(this); }

void AnimatorSystem::FrameStep(float dt) {
    animators_.ForEach([dt](Animator& a) {
        if (a.isActiveAndEnabled()) a.Advance(dt);
    });
}

}  // namespace eng
