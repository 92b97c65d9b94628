// Animation state machines: named parameters drive transitions between states, each playing a
// clip whose events call back into the game at clip times. The renderer poses a model from each
// layer's current state name and normalised time; the clips' motion itself is the renderer's.
//
//   "Animator": {"controller": {
//     "parameters": [{"name": "movementState", "type": "int"}, {"name": "workSpeed", "type": "float", "default": 1}],
//     "layers": [{"name": "Base", "defaultState": "Idle", "states": [
//         {"name": "Idle", "clip": {"length": 1}, "transitions": [
//             {"to": "Work", "conditions": [{"parameter": "movementState", "mode": "equals", "threshold": 1}]}]},
//         {"name": "Work", "speedParameter": "workSpeed",
//          "clip": {"length": 1.2, "events": [{"name": "SpawnIceCube", "time": 0.8}]}, ...}]},
//       {"name": "StackHold", "weight": 0, "states": [{"name": "Hold", "clip": {"length": 1}}]}]}}
//
// Clip events go to every component on the animator's object that also derives from
// AnimationEventReceiver (the receiver picks the events it knows by name):
//
//   class WorkerAnimatorController : public eng::Component, public eng::AnimationEventReceiver {
//       void OnAnimationEvent(const std::string& name) override { if (name == "SpawnIceCube") SpawnIceCube(); }
//   };
//
// Each frame, in step 5 after tweens, every enabled animator on an active object: per layer,
// takes the first transition whose conditions hold (any-state transitions first, then the
// current state's; triggers it tests are consumed), then advances the current state's time by
// deltaTime x state speed x speed parameter x animator speed, firing the events it passes.
// An event at time t fires once per loop, in the frame the clip time reaches t; an event at 0
// fires in the first frame of the state. Layers of weight 0 fire no events.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Render.h"

namespace eng {

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& name) = 0;
};

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
inline constexpr std::array<const char*, 4> kAnimatorParameterTypeNames = {"float", "int", "bool", "trigger"};

// If / IfNot test a bool or trigger; Greater, Less, Equals, NotEqual compare an int or float
// with the threshold.
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
inline constexpr std::array<const char*, 6> kAnimatorConditionModeNames = {"if",   "ifNot",  "greater",
                                                                           "less", "equals", "notEqual"};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // ints round it, bools and triggers test it against 0
    template <class F> static void Reflect(F& f) {
        f("name", &AnimatorParameter::name);
        f("type", &AnimatorParameter::type);
        f("default", &AnimatorParameter::defaultValue);
    }
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    template <class F> static void Reflect(F& f) {
        f("parameter", &AnimatorCondition::parameter);
        f("mode", &AnimatorCondition::mode);
        f("threshold", &AnimatorCondition::threshold);
    }
};

struct AnimationEvent {
    std::string name;
    float time = 0;  // seconds of clip time, 0 .. length
    template <class F> static void Reflect(F& f) {
        f("name", &AnimationEvent::name);
        f("time", &AnimationEvent::time);
    }
};

struct AnimationClip {
    std::string name;  // what the renderer plays; empty means the state's name
    float length = 1;  // seconds at speed 1
    bool loop = true;
    std::vector<AnimationEvent> events;
    template <class F> static void Reflect(F& f) {
        f("name", &AnimationClip::name);
        f("length", &AnimationClip::length);
        f("loop", &AnimationClip::loop);
        f("events", &AnimationClip::events);
    }
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;                   // also wait until the state's normalised time reaches exitTime
    float exitTime = 1;
    float duration = 0;                         // seconds of cross-fade the renderer may blend over
    bool canTransitionToSelf = false;           // any-state transitions only: may restart the current state
    template <class F> static void Reflect(F& f) {
        f("to", &AnimatorTransition::to);
        f("conditions", &AnimatorTransition::conditions);
        f("hasExitTime", &AnimatorTransition::hasExitTime);
        f("exitTime", &AnimatorTransition::exitTime);
        f("duration", &AnimatorTransition::duration);
        f("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
    }
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying the speed; empty for none
    std::vector<AnimatorTransition> transitions;
    const std::string& clipName() const { return clip.name.empty() ? name : clip.name; }
    template <class F> static void Reflect(F& f) {
        f("name", &AnimatorState::name);
        f("clip", &AnimatorState::clip);
        f("speed", &AnimatorState::speed);
        f("speedParameter", &AnimatorState::speedParameter);
        f("transitions", &AnimatorState::transitions);
    }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    template <class F> static void Reflect(F& f) {
        f("name", &AnimatorLayer::name);
        f("weight", &AnimatorLayer::weight);
        f("defaultState", &AnimatorLayer::defaultState);
        f("states", &AnimatorLayer::states);
        f("anyStateTransitions", &AnimatorLayer::anyStateTransitions);
    }
};

// The whole state machine as the scene gives it. Reading it checks that every name it uses
// exists (states, parameters of the right kind) and that no transition could fire every frame.
struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    template <class F> static void Reflect(F& f) {
        f("parameters", &AnimatorController::parameters);
        f("layers", &AnimatorController::layers);
    }
    // Empty when sound; otherwise the JSON path below the controller and what was expected.
    std::pair<std::string, std::string> Validate() const;

    // Changes with every edit that goes through Animator::EditController, a scene read or a
    // copy (not scene data): an animator rebuilds what it derived from the controller when the
    // revision it built from is no longer the controller's.
    uint64_t revision() const { return revision_; }
    void Touch();

private:
    uint64_t revision_ = 0;
};

// Where a layer stands, for game code and the renderer.
struct AnimatorStateInfo {
    const AnimatorState* state = nullptr;  // null while the layer has no states
    double normalizedTime = 0;             // unwrapped: 2.25 is a quarter into the third loop
    float length = 0;
    bool loop = false;
    bool IsName(std::string_view n) const { return state && state->name == n; }
    // The pose time in [0, 1]: looping clips wrap, others hold at 1 once played through.
    float Phase() const;
};

class Animator : public Component {
public:
    float speed = 1;
    // A clip plays at least this long (seconds), so normalised times stay finite.
    static constexpr float kMinClipLength = 1e-3f;

    const AnimatorController& controller() const { return controller_; }
    // For code that edits the state machine (tools, tests). What the animator derived from it
    // (state and parameter indices, event times) is rebuilt on its next use, so take the
    // controller again for each edit instead of keeping the reference across frames.
    AnimatorController& EditController() {
        controller_.Touch();
        return controller_;
    }

    // Parameter ids for hot paths, computed once ("static int Walk = Animator::StringToHash(...)").
    static int StringToHash(std::string_view name) { return NameToId(name); }

    // A parameter the controller does not declare is created by its first setter, with the
    // setter's kind, so game code works against a model with fewer parameters; getters of an
    // unknown parameter read 0 / false. Setting a parameter of another kind converts the value.
    void SetFloat(std::string_view name, float v) { SetFloat(NameToId(name), v); }
    void SetFloat(int id, float v);
    void SetInteger(std::string_view name, int v) { SetInteger(NameToId(name), v); }
    void SetInteger(int id, int v);
    void SetBool(std::string_view name, bool v) { SetBool(NameToId(name), v); }
    void SetBool(int id, bool v);
    // A trigger stays set until a transition that tests it is taken, or ResetTrigger.
    void SetTrigger(std::string_view name) { SetTrigger(NameToId(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(NameToId(name)); }
    void ResetTrigger(int id);
    float GetFloat(std::string_view name) const { return GetFloat(NameToId(name)); }
    float GetFloat(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(NameToId(name)); }
    int GetInteger(int id) const;
    // Also reads whether a trigger is set.
    bool GetBool(std::string_view name) const { return GetBool(NameToId(name)); }
    bool GetBool(int id) const;
    bool HasParameter(std::string_view name) const;

    int layerCount() const { return static_cast<int>(controller_.layers.size()); }
    // -1 for a name no layer has.
    int GetLayerIndex(std::string_view name) const;
    const std::string& GetLayerName(int layer) const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // During a cross-fade: the state faded from and how far the fade is (0..1).
    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetTransitionSourceStateInfo(int layer) const;
    float GetTransitionProgress(int layer) const;
    // All of the above for one layer at once, for readers that take every layer every frame.
    struct LayerView {
        float weight = 0;
        AnimatorStateInfo current;
        bool inTransition = false;
        AnimatorStateInfo source;  // while in transition
        float progress = 0;
    };
    LayerView GetLayerView(int layer) const;

    // Jumps to a state at once (no conditions, no fade); -1 for the layer searches every layer.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);

    // One frame of the state machine; the animator system calls it, tests may too.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

    template <class F> static void Reflect(F& f) {
        f("controller", &Animator::controller_);
        f("speed", &Animator::speed);
    }

private:
    struct Param {
        int id;
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = -1;
        double time = 0;  // seconds of clip time since entering, unwrapped
        bool fresh = true;  // no frame advanced yet: events at the start time still fire
        int fromState = -1;
        double fromTime = 0;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        float weight = 1;
        // Most frames pass no clip event and take no transition; these let them skip the tests.
        // Both err early only: a frame that reaches the bound runs the full test.
        // No event is due while the clip time plus slack stays below quietUntil.
        double quietUntil = -1e300;
        // No transition can be taken while the parameters are still those of version quietParams:
        // the last full test in this state with them took none.
        uint64_t quietParams = 0;
    };
    // What the frame reads, derived from the controller once per revision: indices instead of
    // names. Parameter indices point into params_, -1 while no such parameter exists yet.
    struct ConditionRun {
        int id;
        int param;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct TransitionRun {
        const AnimatorTransition* def;
        int target;  // -1: the layer has no state of that name
        uint32_t conditions, conditionsEnd;  // into conditions_
    };
    struct StateRun {
        int speedId = 0;
        int speedParam = -1;
        bool hasSpeedParam = false;
        bool exitTime = false;  // a transition waits for an exit time: test them every frame
        uint32_t transitions = 0, transitionsEnd = 0;  // into transitions_
    };
    struct LayerTable {
        uint32_t any = 0, anyEnd = 0;  // into transitions_
        uint32_t states = 0;           // the layer's first entry in states_
    };

    void EnsureParams() const;
    void EnsureBuilt() const {
        if (builtRevision_ != controller_.revision()) Rebuild();
    }
    void Rebuild() const;
    void ResolveParams() const;
    int FirstParam(int id) const;
    Param* FindParam(int id) const;
    Param& ParamFor(int id, AnimatorParameterType type);
    int FindState(const AnimatorLayer& layer, std::string_view name) const;
    bool ConditionsHold(const TransitionRun& t) const;
    void ConsumeTriggers(const TransitionRun& t);
    bool TryTransitions(int layerIndex);
    void Enter(int layerIndex, int state, double time, float fade);
    double StateSpeed(const AnimatorState& s, const StateRun& run) const;
    AnimatorStateInfo Info(int layerIndex, int state, double time) const;
    // Returns false when an event removed or switched off the animator.
    bool FireEvents(const AnimatorState& s, LayerRun& r, double prev, double now, bool inclusiveStart);

    AnimatorController controller_;
    mutable std::vector<Param> params_;
    mutable std::vector<LayerRun> layers_;
    mutable bool built_ = false;
    // Bumped by every setter: what transitions test may have changed.
    uint64_t paramsVersion_ = 1;
    mutable std::vector<ConditionRun> conditions_;
    mutable std::vector<TransitionRun> transitions_;
    mutable std::vector<StateRun> states_;
    mutable std::vector<LayerTable> layerTables_;
    mutable uint64_t builtRevision_ = ~uint64_t{0};
    mutable size_t resolvedParams_ = 0;  // params_ entries the tables' indices were looked up among
};

// The renderer reads every layer of every animator each frame: these two inline.
inline AnimatorStateInfo Animator::Info(int layerIndex, int state, double time) const {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const AnimatorState& s = controller_.layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    info.state = &s;
    info.length = std::max(s.clip.length, kMinClipLength);
    info.loop = s.clip.loop;
    info.normalizedTime = time / info.length;
    return info;
}

inline Animator::LayerView Animator::GetLayerView(int layer) const {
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

// Steps every enabled animator on an active object, in the order they came up.
class AnimatorSystem : public WorldSystem {
public:
    explicit AnimatorSystem(World&) {}
    void FrameStep(float dt) override;
    // After tweens: what a clip event starts first moves in the next frame, like anything else
    // started during a frame.
    int Order() const override { return 10; }
    void Add(Animator* a) {
        if (std::none_of(animators_.begin(), animators_.end(), [a](const Ref<Animator>& r) { return r.Get() == a; }))
            animators_.emplace_back(a);
    }
    void Remove(Animator* a) {
        std::erase_if(animators_, [a](const Ref<Animator>& r) { return r.Get() == a; });
    }

private:
    std::vector<Ref<Animator>> animators_;
    // The frame steps a copy (one that comes up during it starts next frame), kept between
    // frames so that stepping allocates nothing.
    std::vector<Ref<Animator>> pass_;
};

template <>
struct FieldTraits<AnimatorParameterType> : NamedEnumTraits<AnimatorParameterType> {
    static void Read(const Json& j, AnimatorParameterType& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kAnimatorParameterTypeNames, c, p);
    }
};
template <>
struct FieldTraits<AnimatorConditionMode> : NamedEnumTraits<AnimatorConditionMode> {
    static void Read(const Json& j, AnimatorConditionMode& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kAnimatorConditionModeNames, c, p);
    }
};

namespace detail {
// Refuses keys a struct does not list, down through nested structs and lists of them, so a
// misspelt key in a state machine is an error instead of a silently missing transition.
template <class S> void CheckKeys(const Json& j, LoadContext& c, const std::string& p);
template <class V> struct KeyCheck {
    static void Run(const Json& j, LoadContext& c, const std::string& p) {
        if constexpr (HasReflect<V>::value) CheckKeys<V>(j, c, p);
    }
};
template <class V> struct KeyCheck<std::vector<V>> {
    static void Run(const Json& j, LoadContext& c, const std::string& p) {
        if (!j.is_array()) return;  // the reader reports it
        for (size_t i = 0; i < j.size(); i++) KeyCheck<V>::Run(j[i], c, p + "/" + std::to_string(i));
    }
};

template <class S>
struct KeyWalk {
    const Json& j;
    LoadContext& c;
    const std::string& p;
    std::vector<std::string> known;
    template <class V, class O> void operator()(const char* n, V O::*) {
        known.emplace_back(n);
        if (auto it = j.find(n); it != j.end()) KeyCheck<V>::Run(*it, c, p + "/" + n);
    }
};

template <class S>
void CheckKeys(const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_object()) return;  // the reader reports it
    KeyWalk<S> walk{j, c, p, {}};
    S::Reflect(walk);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(walk.known.begin(), walk.known.end(), it.key()) == walk.known.end()) {
            std::string list;
            for (auto& k : walk.known) list += (list.empty() ? "\"" : ", \"") + k + "\"";
            c.Fail(p + "/" + it.key(), "one of the keys " + list);
        }
}
}  // namespace detail

template <>
struct FieldTraits<AnimatorController> {
    static void Read(const Json& j, AnimatorController& o, LoadContext& c, const std::string& p) {
        if (!j.is_object()) c.Fail(p, "an object with \"parameters\" and \"layers\"");
        detail::CheckKeys<AnimatorController>(j, c, p);
        if (auto it = j.find("parameters"); it != j.end())
            FieldTraits<std::vector<AnimatorParameter>>::Read(*it, o.parameters, c, p + "/parameters");
        if (auto it = j.find("layers"); it != j.end())
            FieldTraits<std::vector<AnimatorLayer>>::Read(*it, o.layers, c, p + "/layers");
        o.Touch();
        auto [where, expected] = o.Validate();
        if (!expected.empty()) c.Fail(p + where, expected);
    }
    static void Copy(const AnimatorController& s, AnimatorController& d, const CloneMap&) {
        d = s;
        d.Touch();
    }
    static void Hash(const AnimatorController& v, Hasher& h) {
        FieldTraits<std::vector<AnimatorParameter>>::Hash(v.parameters, h);
        FieldTraits<std::vector<AnimatorLayer>>::Hash(v.layers, h);
    }
};

}  // namespace eng
