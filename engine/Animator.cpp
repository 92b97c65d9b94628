/*
 * Runs layered state machines over animation clips: each frame it takes transitions, moves clip
 * times and crossfades on, and calls the event receivers on the animator's object. Rebuild
 * flattens the controller into index tables that point into it, so the tables hold for one
 * controller revision. AnimatorSystem::FrameStep drives Advance, which for each layer tries
 * transitions first, then moves time, then fires events. Two marks per layer save work:
 * quietParams skips transition tests while no parameter has changed, and quietUntil skips the
 * event search until a clip time at which one could be due.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace eng {

namespace {
// Clip times are compared with this slack so an event at 0.5 s fires in the frame whose
// summed 1/60 s steps land a hair below 0.5.
constexpr double kTimeSlack = 1e-7;
constexpr float kMinLength = Animator::kMinClipLength;
}  // namespace

// ---------------- controller checks ----------------

std::pair<std::string, std::string> AnimatorController::Validate() const {
    // Problems come back as a path into the controller and what was expected there, first one
    // found. An empty second string means none, which is how the loops below test the result of
    // checkTransition.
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
        // TryTransitions does not look at exit times for any-state transitions, so one without
        // conditions would be taken as soon as its target was eligible.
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
            // ConditionsHold reads the bool form for If and IfNot and the number for the other
            // modes, so mode and type have to agree.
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
            // Written as a negated comparison so that a NaN length is refused as well; the event
            // times below use the same form.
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

void AnimatorController::Touch() {
    // One count for every controller, so a controller copied over another never takes back a
    // revision its animator already built from.
    static std::atomic<uint64_t> next{1};
    // Only the uniqueness of the number matters, not its order against other memory, so relaxed is
    // enough.
    revision_ = next.fetch_add(1, std::memory_order_relaxed);
}

float AnimatorStateInfo::Phase() const {
    if (!state) return 0;
    // Past its end a clip that does not loop stays at phase 1. A looping one keeps the fraction:
    // 2.25 gives 0.25, and exactly 1 gives 0.
    if (!loop) return static_cast<float>(std::min(1.0, normalizedTime));
    return static_cast<float>(normalizedTime - std::floor(normalizedTime));
}

// ---------------- parameters ----------------

void Animator::EnsureParams() const {
    // Defaults are copied in once; while built_ is set, a Rebuild leaves the values set during
    // play alone.
    if (built_) return;
    built_ = true;
    for (auto& p : controller_.parameters) {
        Param v{NameToId(p.name), p.type};
        // All three forms are filled, as the setters do: a default of 2.6 reads as 2.6, 3 and
        // true.
        v.f = p.defaultValue;
        v.i = static_cast<int>(std::lround(p.defaultValue));
        v.b = p.defaultValue != 0;
        params_.push_back(v);
    }
}

void Animator::Rebuild() const {
    EnsureParams();
    builtRevision_ = controller_.revision();
    // The controller may have been edited since (tests, tools): layers follow its shape.
    const size_t n = controller_.layers.size();
    const size_t had = layers_.size();
    layers_.resize(n);
    for (size_t l = 0; l < n; l++) {
        const AnimatorLayer& layer = controller_.layers[l];
        LayerRun& r = layers_[l];
        const int states = static_cast<int>(layer.states.size());
        if (l >= had) r.weight = layer.weight;
        // A layer starts afresh when it is new, when its state index no longer exists, or when it
        // had no state and now can have one. Otherwise it carries on with the same index and time.
        if (l >= had || r.state >= states || (r.state < 0 && states > 0)) {
            r = LayerRun{};
            r.weight = layer.weight;
            // An empty or unknown default name gives -1 from FindState, which becomes the first
            // state. A layer without states stays at -1, and Advance passes over it.
            r.state = states == 0 ? -1 : std::max(0, FindState(layer, layer.defaultState));
        }
        // The state being faded out is gone, so the crossfade ends at once.
        if (r.fromState >= states) r.fromState = -1;
        // Events and transitions may be others now.
        r.quietUntil = LayerRun{}.quietUntil;
        r.quietParams = 0;
    }

    // The transition table holds pointers into the controller and the ranges index one another, so
    // all four tables are refilled together.
    conditions_.clear();
    transitions_.clear();
    states_.clear();
    layerTables_.clear();
    auto add = [&](const AnimatorLayer& layer, const AnimatorTransition& t) {
        // The conditions of a transition lie side by side as the half-open range from conditions
        // to conditionsEnd. Parameter indices start at -1 and are filled in by ResolveParams.
        TransitionRun run{&t, FindState(layer, t.to), static_cast<uint32_t>(conditions_.size()), 0};
        for (const AnimatorCondition& c : t.conditions)
            conditions_.push_back(ConditionRun{NameToId(c.parameter), -1, c.mode, c.threshold});
        run.conditionsEnd = static_cast<uint32_t>(conditions_.size());
        transitions_.push_back(run);
    };
    for (const AnimatorLayer& layer : controller_.layers) {
        LayerTable table;
        // Any-state transitions come first, then those of each state in turn. In a first layer
        // with one any-state transition and two states holding two and one, the ranges are [0,1),
        // [1,3) and [3,4).
        table.any = static_cast<uint32_t>(transitions_.size());
        for (const AnimatorTransition& t : layer.anyStateTransitions) add(layer, t);
        table.anyEnd = static_cast<uint32_t>(transitions_.size());
        // State i of this layer is states_[table.states + i].
        table.states = static_cast<uint32_t>(states_.size());
        layerTables_.push_back(table);
        for (const AnimatorState& s : layer.states) {
            StateRun run;
            run.hasSpeedParam = !s.speedParameter.empty();
            if (run.hasSpeedParam) run.speedId = NameToId(s.speedParameter);
            run.transitions = static_cast<uint32_t>(transitions_.size());
            for (const AnimatorTransition& t : s.transitions) {
                add(layer, t);
                // One exit time is enough to have Advance test this state every frame, since the
                // passing of time alone can then make a transition due.
                run.exitTime |= t.hasExitTime;
            }
            run.transitionsEnd = static_cast<uint32_t>(transitions_.size());
            states_.push_back(run);
        }
    }
    resolvedParams_ = 0;
    ResolveParams();
}

int Animator::FirstParam(int id) const {
    // An index is kept rather than a pointer, because params_ can grow and move its elements.
    for (size_t i = 0; i < params_.size(); i++)
        if (params_[i].id == id) return static_cast<int>(i);
    return -1;
}

void Animator::ResolveParams() const {
    // Parameters are only ever added, so only the ones not found yet can change.
    for (ConditionRun& c : conditions_)
        if (c.param < 0) c.param = FirstParam(c.id);
    for (StateRun& s : states_)
        if (s.hasSpeedParam && s.speedParam < 0) s.speedParam = FirstParam(s.speedId);
    // Advance compares this count with params_.size() to notice parameters that a setter has added
    // since.
    resolvedParams_ = params_.size();
}

Animator::Param* Animator::FindParam(int id) const {
    // Parameters need no layers: setters called every frame skip the layers' shape check.
    EnsureParams();
    for (auto& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

Animator::Param& Animator::ParamFor(int id, AnimatorParameterType type) {
    // An existing parameter keeps its type whichever setter is used; an unknown one is created
    // with the type of the setter that first names it. The reference holds only until the next
    // parameter is added.
    if (Param* p = FindParam(id)) return *p;
    params_.push_back(Param{id, type});
    return params_.back();
}

// Values are stored in every form so a getter of another kind reads something sensible.
void Animator::SetFloat(int id, float v) {
    // Counted even when the value stays the same, which costs each layer one more transition test.
    paramsVersion_++;
    Param& p = ParamFor(id, AnimatorParameterType::Float);
    p.f = v;
    p.i = static_cast<int>(std::lround(v));
    p.b = v != 0;
}
void Animator::SetInteger(int id, int v) {
    paramsVersion_++;
    Param& p = ParamFor(id, AnimatorParameterType::Int);
    p.i = v;
    p.f = static_cast<float>(v);
    p.b = v != 0;
}
void Animator::SetBool(int id, bool v) {
    paramsVersion_++;
    Param& p = ParamFor(id, AnimatorParameterType::Bool);
    p.b = v;
    p.i = v;
    p.f = v;
}
void Animator::SetTrigger(int id) {
    // Creates an unknown name as a trigger before SetBool can create it as a bool. Only the
    // trigger type is reset when a transition uses it.
    ParamFor(id, AnimatorParameterType::Trigger);
    SetBool(id, true);
}
void Animator::ResetTrigger(int id) {
    // Resetting an unknown trigger does not create it.
    if (FindParam(id)) SetBool(id, false);
}
float Animator::GetFloat(int id) const {
    // Reading an unknown parameter gives zero or false and does not add it; the other getters do
    // the same.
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
    for (size_t i = 0; i < controller_.layers.size(); i++)
        if (controller_.layers[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& Animator::GetLayerName(int layer) const {
    // The result is a reference, so an index out of range needs a string that outlives the call.
    static const std::string empty;
    return layer >= 0 && layer < layerCount() ? controller_.layers[static_cast<size_t>(layer)].name : empty;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // layers_ gets its size in Rebuild, so it must be up to date before it is indexed.
    EnsureBuilt();
    // At weight 0 Advance still moves the layer's states and time on but fires none of its events.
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

void Animator::Enter(int layerIndex, int state, double time, float fade) {
    LayerRun& r = layers_[static_cast<size_t>(layerIndex)];
    // A fade needs a state to leave, and a duration of 0 cuts straight over. Entering during a
    // running fade makes the current state the new source, and the older source drops out.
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
    // Makes the first FireEvents of the state include its start time, so an event at time 0 is not
    // lost.
    r.fresh = true;
    r.quietUntil = LayerRun{}.quietUntil;
    r.quietParams = 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureBuilt();
    for (int l = 0; l < layerCount(); l++) {
        // A negative layer means the first layer that has a state of this name, and only that one.
        // A name found nowhere changes nothing.
        if (layer >= 0 && l != layer) continue;
        const AnimatorLayer& L = controller_.layers[static_cast<size_t>(l)];
        int s = FindState(L, state);
        if (s < 0) continue;
        // The start is a fraction of the clip: 0.5 in a 2 s clip begins at 1 s. The fade of 0 also
        // ends a crossfade in progress.
        Enter(l, s, static_cast<double>(normalizedTime) * std::max(L.states[static_cast<size_t>(s)].clip.length, kMinLength),
              0);
        return;
    }
}

// ---------------- the frame ----------------

bool Animator::ConditionsHold(const TransitionRun& t) const {
    // With no conditions the loop is empty and the answer is true, which is what lets a transition
    // run on its exit time alone.
    for (uint32_t i = t.conditions; i < t.conditionsEnd; i++) {
        const ConditionRun& c = conditions_[i];
        // A parameter not found fails the condition in every mode, IfNot included.
        if (c.param < 0) return false;
        const Param* p = &params_[static_cast<size_t>(c.param)];
        const bool isInt = p->type == AnimatorParameterType::Int;
        const float v = isInt ? static_cast<float>(p->i) : p->f;
        // Whole-number parameters compare against a rounded threshold: greater than 1.6 becomes
        // greater than 2, so 3 is the first value that passes.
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

void Animator::ConsumeTriggers(const TransitionRun& t) {
    // Resets just the triggers this transition names; others stay set until something uses them.
    // Layers advance in order, so a later layer no longer sees a trigger consumed here.
    for (uint32_t i = t.conditions; i < t.conditionsEnd; i++) {
        const int param = conditions_[i].param;
        if (param >= 0 && params_[static_cast<size_t>(param)].type == AnimatorParameterType::Trigger)
            ResetTrigger(params_[static_cast<size_t>(param)].id);
    }
}

bool Animator::TryTransitions(int layerIndex) {
    LayerRun& r = layers_[static_cast<size_t>(layerIndex)];
    if (r.state < 0) return false;
    const LayerTable& table = layerTables_[static_cast<size_t>(layerIndex)];
    const StateRun& cur = states_[table.states + static_cast<size_t>(r.state)];
    auto take = [&](const TransitionRun& t) {
        ConsumeTriggers(t);
        Enter(layerIndex, t.target, 0, t.def->duration);
        return true;
    };
    // Any-state transitions go before the state's own, and within each group the first in list
    // order that holds is taken, so the order in the controller is the priority.
    for (uint32_t i = table.any; i < table.anyEnd; i++) {
        const TransitionRun& t = transitions_[i];
        // Without this test a condition that stays true would re-enter the same state again and
        // again and keep its clip at the start.
        if (t.target < 0 || (t.target == r.state && !t.def->canTransitionToSelf)) continue;
        if (ConditionsHold(t)) return take(t);
    }
    for (uint32_t i = cur.transitions; i < cur.transitionsEnd; i++) {
        const TransitionRun& t = transitions_[i];
        if (t.target < 0) continue;
        // Normalized time grows past 1 in a looping clip, so an exit time once reached stays
        // reached, and the transition then waits only for its conditions.
        if (t.def->hasExitTime && Info(layerIndex, r.state, r.time).normalizedTime + kTimeSlack < t.def->exitTime)
            continue;
        if (ConditionsHold(t)) return take(t);
    }
    // Reached only when nothing was taken. After a taken transition Enter has cleared the mark, so
    // the new state is tested on the next frame.
    r.quietParams = paramsVersion_;
    return false;
}

double Animator::StateSpeed(const AnimatorState& s, const StateRun& run) const {
    // The factors multiply: state speed 2, animator speed 0.5 and parameter 3 give 3. A speed
    // parameter that cannot be found counts as 0 and holds the pose.
    double v = static_cast<double>(s.speed) * speed;
    if (run.hasSpeedParam) v *= run.speedParam >= 0 ? params_[static_cast<size_t>(run.speedParam)].f : 0.0f;
    // Clips do not run backwards here; a negative speed holds the pose.
    return std::max(0.0, v);
}

namespace {
// The lowest clip time (with slack) at which a frame starting at `from` passes an event of the
// clip, less a margin far above the rounding of the loop arithmetic, so that below it no event
// is due. +inf when none ever is.
double NextEventBound(const AnimationClip& clip, double len, double from) {
    double bound = std::numeric_limits<double>::infinity();
    for (const AnimationEvent& e : clip.events) {
        const double t = e.time;
        // The first loop, counted from 0, whose event lies after from. With a 1 s clip, an event
        // at 0.25 and from = 2.5, k is floor(2.25) + 1 = 3, so the event is next due at 3.25. An
        // event still ahead in the first loop gives 0.
        const double k = std::max(std::floor((from - t) / len) + 1, 0.0);
        // A clip that does not loop passes each event once, so one already behind is never due
        // again.
        if (!clip.loop && k > 0) continue;
        const double at = k * len + t;
        bound = std::min(bound, at - 1e-9 * std::max(1.0, std::abs(at)));
    }
    return bound;
}
}  // namespace

bool Animator::FireEvents(const AnimatorState& s, LayerRun& r, double prev, double now, bool inclusiveStart) {
    const double len = std::max(s.clip.length, kMinLength);
    // Each frame owns the clip times (lo, hi]; consecutive frames share their bounds, so every
    // event time is owned by exactly one frame. The first frame of a state also owns its start.
    const double lo = inclusiveStart ? prev - 2 * kTimeSlack : prev + kTimeSlack;
    // For a state starting at 0, lo is -2e-7 and an event at 0 falls inside. In later frames lo
    // equals the previous frame's hi, so an event that fired just early through the slack does not
    // fire twice.
    const double hi = now + kTimeSlack;
    // The next frames start at hi. Set before any receiver runs: one may change the state.
    r.quietUntil = NextEventBound(s.clip, len, hi);
    // A clip held at speed 0 passes no events, except that its first frame still fires those at
    // its start time.
    if (s.clip.events.empty() || (now <= prev && !inclusiveStart)) return true;
    // The loops of each event that fall in (lo, hi]; most frames pass none, and then nothing is
    // gathered.
    auto loopsOf = [&](const AnimationEvent& e, double& kMin, double& kMax) {
        const double t = e.time;
        // A long frame can pass an event several times. With a 0.5 s looping clip, an event at
        // 0.25, lo = 0.2 and hi = 1.3, kMin is 0 and kMax is 2, so it fires for 0.25, 0.75 and
        // 1.25.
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
    // The list was gathered event by event; receivers must hear it in time order across loops.
    // Events at the same time keep their order in the clip.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (due.empty()) return true;
    // Held as references because a receiver may destroy components, itself or others, while the
    // events go out; those are then skipped. Components added meanwhile do not hear this batch.
    std::vector<Ref<Component>> receivers;
    for (Component* c : gameObject()->GetComponents<Component>())
        if (ComponentCast<AnimationEventReceiver>(c)) receivers.emplace_back(c);
    Ref<Animator> self(this);
    for (auto& [time, name] : due)
        for (auto& rec : receivers) {
            if (Component* c = rec.Get()) ComponentCast<AnimationEventReceiver>(c)->OnAnimationEvent(*name);
            // Checked after every call, since any receiver may have destroyed this animator or
            // switched it off. The false result tells the caller to stop.
            if (!self || !isActiveAndEnabled()) return false;
        }
    return true;
}

void Animator::Advance(float dt) {
    // Only clip events run game code, and FireEvents stops the frame when one switches the
    // animator off: checked once here, it holds for every layer.
    if (!isActiveAndEnabled()) return;
    EnsureBuilt();
    // Setters can add parameters without a Rebuild, and conditions or speeds that named them still
    // hold -1.
    if (resolvedParams_ != params_.size()) ResolveParams();
    for (size_t l = 0; l < layers_.size(); l++) {
        LayerRun& r = layers_[l];
        if (r.state < 0) continue;
        const uint32_t states = layerTables_[l].states;
        const StateRun* run = &states_[states + static_cast<size_t>(r.state)];
        // Conditions read only parameters and the state (and the time, for exit times): with
        // neither changed since a test that took nothing, this one takes nothing either. Every
        // change of state clears quietParams.
        if (run->exitTime || r.quietParams != paramsVersion_) {
            TryTransitions(static_cast<int>(l));
            // A transition may have changed r.state, so the table entry is fetched again.
            run = &states_[states + static_cast<size_t>(r.state)];
        }
        const AnimatorLayer& layer = controller_.layers[l];
        const AnimatorState& s = layer.states[static_cast<size_t>(r.state)];

        if (r.fromState >= 0) {
            // The state being left keeps playing at its own speed during the fade, but its events
            // do not fire. The fade itself runs on plain dt, unaffected by any speed.
            r.fromTime += dt * StateSpeed(layer.states[static_cast<size_t>(r.fromState)],
                                          states_[states + static_cast<size_t>(r.fromState)]);
            r.fadeElapsed += dt;
            if (r.fadeElapsed >= r.fadeDuration) r.fromState = -1;
        }
        const double prev = r.time;
        const bool fresh = r.fresh;
        // The time is not wrapped at the end of a loop; the event arithmetic needs the running
        // total to tell one loop from the next.
        r.time += dt * StateSpeed(s, *run);
        // Cleared before any event fires: a receiver that calls Play marks the layer fresh again,
        // and clearing it afterwards would drop that state's start events.
        r.fresh = false;
        const double now = r.time;
        // Events passed at weight 0 are not made up later: once the weight rises, FireEvents
        // covers only the span of the current frame.
        if (r.weight > 0 && (fresh || now + kTimeSlack >= r.quietUntil)) {
            // The animator may no longer exist here, so nothing of it is touched before returning.
            if (!FireEvents(s, r, prev, now, fresh)) return;
            // A receiver may have edited the controller or added parameters.
            EnsureBuilt();
            if (resolvedParams_ != params_.size()) ResolveParams();
        }
    }
}

// Only enabled animators are listed with the system, so disabling one takes it out of later
// frames.
void Animator::OnEnable() { gameObject()->world()->GetSystem<AnimatorSystem>().Add(this); }
void Animator::OnDisable() { gameObject()->world()->GetSystem<AnimatorSystem>().Remove(this); }

void AnimatorSystem::FrameStep(float dt) {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    // Goes through a copy because events run game code, which may enable or disable animators and
    // so change animators_ in the middle of the loop. One that is added during the pass first
    // advances on the next frame.
    pass_.assign(animators_.begin(), animators_.end());
    // Advance itself skips an animator that is off.
    for (const Ref<Animator>& r : pass_)
        if (Animator* a = r.Get()) a->Advance(dt);
}

}  // namespace eng
