// Tweens: values driven from their current value to an end value over time, stepped in step 5
// of the frame (after tasks and delayed calls). Every tween belongs to a target object and dies
// silently with it.
//
//   eng::Tweens::Move(transform(), Vec3(0, 2, 0), 0.4f).SetEase(eng::Ease::Linear).OnComplete([this] { ... });
//   eng::Tweens::Kill(transform(), /*complete=*/true);
//
// Timing: a tween made during a frame first advances in the next frame's step 5 by that frame's
// deltaTime; it reads its start value when it first runs after its delay, so whatever moved the
// target in between is taken into account. With a fixed 1/60 s frame, a 0.5 s tween ends
// exactly 30 frames after the one that created it.
//
// Other value kinds (a material property, an image fill, a canvas alpha) are generic tweens
// over a getter and a setter, owned by the component that holds the value:
//
//   Tween FadeTo(CanvasGroup* g, float a, float d) {
//       return eng::Tweens::To(g, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, a, d);
//   }
//
// The value type follows the end value: float, Vec3, Color or Quat (blended the shortest way).
// Kill(g) then stops it like any other tween of `g`; once `g` is destroyed the tween stops
// without calling the setter again, so the getter and setter may capture `g` as a raw pointer.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace eng {

enum class Ease : uint8_t { Linear, OutQuad, InOutQuad, InOutSine, OutBack };
enum class LoopType : uint8_t { Restart, Yoyo };

// The eased progress for t in [0, 1] (OutBack overshoots above 1 on the way).
float Evaluate(Ease e, float t);

class Tweens;

// Handle to a tween. Setters chain and are meant to be called right after creation, in the same
// frame; a handle to a finished or killed tween ignores them.
class Tween {
public:
    Tween() = default;

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease e);
    // `loops` cycles in all (-1: forever). Yoyo plays every second cycle backwards, so an even
    // count ends where the tween started.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // After the last cycle, or when killed with completion.
    Tween& OnComplete(std::function<void()> fn);
    // After every step that changed the value.
    Tween& OnUpdate(std::function<void()> fn);

    bool IsActive() const;
    // Stops the tween; completing jumps to the end value and calls OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    explicit operator bool() const { return IsActive(); }

private:
    friend class Tweens;
    Tween(uint32_t slot, uint32_t gen) : slot_(slot), gen_(gen) {}
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

class Tweens : public WorldSystem {
public:
    explicit Tweens(World& world);
    ~Tweens() override;

    // ---- transforms (the tween's target is the transform) ----
    static Tween Move(Transform* t, const Vec3& to, float duration);
    static Tween LocalMove(Transform* t, const Vec3& to, float duration);
    // Rotations blend the shortest way round; an Euler end value is in degrees.
    static Tween Rotate(Transform* t, const Quat& to, float duration);
    static Tween Rotate(Transform* t, const Vec3& toEulerDegrees, float duration) {
        return Rotate(t, Euler(toEulerDegrees), duration);
    }
    static Tween LocalRotate(Transform* t, const Quat& to, float duration);
    static Tween LocalRotate(Transform* t, const Vec3& toEulerDegrees, float duration) {
        return LocalRotate(t, Euler(toEulerDegrees), duration);
    }
    static Tween Scale(Transform* t, const Vec3& to, float duration);
    static Tween Scale(Transform* t, float to, float duration) { return Scale(t, Vec3(to), duration); }
    // The straight move to `to` plus `numJumps` arcs, each rising `jumpPower` above the straight
    // line at its middle. The ease shapes the straight move; the arcs keep even time.
    static Tween Jump(Transform* t, const Vec3& to, float jumpPower, int numJumps, float duration);
    static Tween LocalJump(Transform* t, const Vec3& to, float jumpPower, int numJumps, float duration);

    // ---- generic values owned by `target` (see the top of this file) ----
    template <class V, class Get, class Set>
    static Tween To(const Object* target, Get&& get, Set&& set, const V& to, float duration);

    // Stops every tween of `target` (for a GameObject, also those of its transform).
    // Returns how many were stopped.
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    // Tweens still running in the current world.
    static size_t ActiveCount();

    void FrameStep(float dt) override;

private:
    friend class Tween;
    enum class Kind : uint8_t { Move, LocalMove, Rotate, LocalRotate, Scale, Jump, LocalJump, Value };
    // How a generic value blends; Vec4 holds all four kinds.
    enum class Blend : uint8_t { Lerp, Slerp };

    // Hot data, stepped in creation order; callbacks and accessors live apart, indexed by slot.
    struct Data {
        Ref<Object> target;
        Vec4 from{0};
        Vec4 to{0};
        int64_t elapsed = 0;  // ticks advanced, delay included
        float duration = 0;
        float delay = 0;
        float jumpPower = 0;
        int32_t loops = 1;
        int32_t numJumps = 0;
        uint32_t slot = 0;
        int64_t createdFrame = 0;
        Kind kind = Kind::Move;
        Blend blend = Blend::Lerp;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        bool alive = true;
        bool started = false;
        bool hasCallbacks = false;
    };
    struct Callbacks {
        std::function<void()> onComplete;
        std::function<void()> onUpdate;
        std::function<Vec4()> get;
        std::function<void(const Vec4&)> set;
    };
    struct Slot {
        uint32_t dense = 0;
        uint32_t gen = 1;
    };

    static Tweens& Current();
    static Tweens* CurrentOrNull();
    Tween Add(const Object* target, Kind kind, const Vec4& to, float duration);
    Tween AddValue(const Object* target, Blend blend, const Vec4& to, float duration, std::function<Vec4()> get,
                   std::function<void(const Vec4&)> set);
    Tween AddJump(Transform* t, Kind kind, const Vec3& to, float jumpPower, int numJumps, float duration);
    Data* Find(uint32_t slot, uint32_t gen);
    Vec4 Read(const Data& d, Object& target);
    void Write(const Data& d, Object& target, float eased, float linear);
    // Advances one tween; may call back into game code, which may add tweens.
    void Step(size_t index, int64_t dt);
    void Finish(size_t index, bool complete);
    void Compact();

    std::vector<Data> data_;
    std::vector<Slot> slots_;
    std::deque<Callbacks> callbacks_;  // by slot; a deque, as callbacks run from it while tweens are added
    std::vector<uint32_t> freeSlots_;
    bool dirty_ = false;
};

namespace detail {
template <class V> struct TweenValue {
    static_assert(sizeof(V) == 0, "Tweens::To tweens a float, Vec3, Color or Quat: pass the end value as one of those");
};
template <> struct TweenValue<float> {
    static Vec4 Pack(float v) { return Vec4(v, 0, 0, 0); }
    static float Unpack(const Vec4& v) { return v.x; }
};
template <> struct TweenValue<Vec3> {
    static Vec4 Pack(const Vec3& v) { return Vec4(v, 0); }
    static Vec3 Unpack(const Vec4& v) { return Vec3(v); }
};
template <> struct TweenValue<Color> {
    static Vec4 Pack(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }
    static Color Unpack(const Vec4& v) { return Color(v.x, v.y, v.z, v.w); }
};
template <> struct TweenValue<Quat> {
    static Vec4 Pack(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }
    static Quat Unpack(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
};
}  // namespace detail

template <class V, class Get, class Set>
Tween Tweens::To(const Object* target, Get&& get, Set&& set, const V& to, float duration) {
    using T = detail::TweenValue<V>;
    return Current().AddValue(
        target, std::is_same_v<V, Quat> ? Blend::Slerp : Blend::Lerp, T::Pack(to), duration,
        [g = std::forward<Get>(get)]() -> Vec4 { return T::Pack(static_cast<V>(g())); },
        [s = std::forward<Set>(set)](const Vec4& v) { s(T::Unpack(v)); });
}

}  // namespace eng
