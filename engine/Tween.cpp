/*
 * Runs tweens from a packed array in creation order, with a slot table that keeps handles working
 * when entries move. Adding a tween takes a slot and appends an entry. FrameStep advances the
 * entries, reads a start value on the first step past the delay and writes through the transform
 * or the setter. Finishing or killing only clears alive and sets dirty_; Compact, at the end of
 * FrameStep, removes dead entries and retires their handles. Game code called on the way may grow
 * data_, so a reference into it must be fetched again or dropped after such a call.
 */
#include "engine/Tween.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;

Vec4 PackQuat(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }
// Quat's constructor takes w first while Vec4 keeps it last: the identity rotation is stored as
// (0, 0, 0, 1).
Quat UnpackQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
}  // namespace

float Evaluate(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Both halves meet at 0.5; at t = 0.75 the second gives 1 - 0.5 * 0.5 * 0.5 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) * 0.5f;
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(kPi * t);
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            // Gives 0 at t = 0 and 1 at t = 1; at t = 0.5, u is -0.5 and the sum is 1 - 0.338 +
            // 0.425, about 1.088, already past the end value.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// ---------------- handle ----------------

Tween& Tween::SetDelay(float seconds) {
    if (Tweens* s = Tweens::CurrentOrNull())
        if (auto* d = s->Find(slot_, gen_)) d->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return *this;
}

Tween& Tween::SetEase(Ease e) {
    if (Tweens* s = Tweens::CurrentOrNull())
        if (auto* d = s->Find(slot_, gen_)) d->ease = e;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Tweens* s = Tweens::CurrentOrNull())
        if (auto* d = s->Find(slot_, gen_)) {
            // Any negative count becomes -1 (forever) and 0 becomes 1, so Step can tell endless
            // from counted loops with loops > 0.
            d->loops = loops < 0 ? -1 : std::max(loops, 1);
            d->loopType = type;
        }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (Tweens* s = Tweens::CurrentOrNull())
        if (auto* d = s->Find(slot_, gen_)) {
            s->callbacks_[slot_].onComplete = std::move(fn);
            // Lets Step return right after the write when no callback was ever set.
            d->hasCallbacks = true;
        }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (Tweens* s = Tweens::CurrentOrNull())
        if (auto* d = s->Find(slot_, gen_)) {
            s->callbacks_[slot_].onUpdate = std::move(fn);
            d->hasCallbacks = true;
        }
    return *this;
}

bool Tween::IsActive() const {
    Tweens* s = Tweens::CurrentOrNull();
    auto* d = s ? s->Find(slot_, gen_) : nullptr;
    // A destroyed target makes the tween inactive at once, though its entry stays alive until Step
    // next visits it.
    return d && d->target;
}

void Tween::Kill(bool complete) {
    Tweens* s = Tweens::CurrentOrNull();
    if (s && s->Find(slot_, gen_)) s->Finish(s->slots_[slot_].dense, complete);
}

// ---------------- system ----------------

Tweens::Tweens(World&) {}
Tweens::~Tweens() = default;

Tweens& Tweens::Current() { return World::Current().GetSystem<Tweens>(); }
// Setters, kills and queries come through here and do nothing when there is no current world or
// system; the factories use Current instead.
Tweens* Tweens::CurrentOrNull() { return World::HasCurrent() ? World::Current().FindSystem<Tweens>() : nullptr; }

Tweens::Data* Tweens::Find(uint32_t slot, uint32_t gen) {
    // The generation is compared before dense is used, because a freed slot's dense is stale and
    // may lie past the end of data_. No slot holds generation 0, so a default handle finds
    // nothing.
    if (gen == 0 || slot >= slots_.size() || slots_[slot].gen != gen) return nullptr;
    Data& d = data_[slots_[slot].dense];
    // A finished entry keeps its generation until Compact; until then alive is what turns its
    // handle away.
    return d.alive ? &d : nullptr;
}

Tween Tweens::Add(const Object* target, Kind kind, const Vec4& to, float duration) {
    if (!target) return {};
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // slots_ and callbacks_ grow together, so one slot number indexes both.
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
        callbacks_.emplace_back();
    }
    slots_[slot].dense = static_cast<uint32_t>(data_.size());
    Data& d = data_.emplace_back();
    d.target = const_cast<Object*>(target);
    d.to = to;
    d.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    d.slot = slot;
    d.createdFrame = Time::frameCount();
    d.kind = kind;
    return Tween(slot, slots_[slot].gen);
}

Tween Tweens::AddValue(const Object* target, Blend blend, const Vec4& to, float duration, std::function<Vec4()> get,
                       std::function<void(const Vec4&)> set) {
    Tween t = Add(target, Kind::Value, to, duration);
    // Generation 0 means the target was null and nothing was added; otherwise the new entry is
    // still data_.back() below.
    if (!t.gen_) return t;
    Callbacks& cb = callbacks_[t.slot_];
    cb.get = std::move(get);
    cb.set = std::move(set);
    data_.back().blend = blend;
    return t;
}

Tween Tweens::Move(Transform* t, const Vec3& to, float duration) {
    return Current().Add(t, Kind::Move, Vec4(to, 0), duration);
}
Tween Tweens::LocalMove(Transform* t, const Vec3& to, float duration) {
    return Current().Add(t, Kind::LocalMove, Vec4(to, 0), duration);
}
Tween Tweens::Rotate(Transform* t, const Quat& to, float duration) {
    return Current().Add(t, Kind::Rotate, PackQuat(glm::normalize(to)), duration);
}
Tween Tweens::LocalRotate(Transform* t, const Quat& to, float duration) {
    return Current().Add(t, Kind::LocalRotate, PackQuat(glm::normalize(to)), duration);
}
Tween Tweens::Scale(Transform* t, const Vec3& to, float duration) {
    return Current().Add(t, Kind::Scale, Vec4(to, 0), duration);
}

Tween Tweens::AddJump(Transform* t, Kind kind, const Vec3& to, float jumpPower, int numJumps, float duration) {
    Tween h = Add(t, kind, Vec4(to, 0), duration);
    if (h.gen_) {
        data_.back().jumpPower = jumpPower;
        // Zero jumps is the plain straight move, and negative counts end up there too.
        data_.back().numJumps = std::max(numJumps, 0);
    }
    return h;
}
Tween Tweens::Jump(Transform* t, const Vec3& to, float jumpPower, int numJumps, float duration) {
    return Current().AddJump(t, Kind::Jump, to, jumpPower, numJumps, duration);
}
Tween Tweens::LocalJump(Transform* t, const Vec3& to, float jumpPower, int numJumps, float duration) {
    return Current().AddJump(t, Kind::LocalJump, to, jumpPower, numJumps, duration);
}

Vec4 Tweens::Read(const Data& d, Object& target) {
    // Handled before the cast: a generic tween's target may be any Object, while the other kinds
    // are only created with a Transform.
    if (d.kind == Kind::Value) return callbacks_[d.slot].get();
    auto& t = static_cast<Transform&>(target);
    t.SettlePose();  // a limb's local fields below
    switch (d.kind) {
        case Kind::Move:
        case Kind::Jump:
            return Vec4(t.position(), 0);
        case Kind::LocalMove:
        case Kind::LocalJump:
            return Vec4(t.localPosition, 0);
        case Kind::Rotate:
            return PackQuat(t.rotation());
        case Kind::LocalRotate:
            return PackQuat(t.localRotation);
        case Kind::Scale:
            return Vec4(t.localScale, 0);
        case Kind::Value:
            break;
    }
    return Vec4(0);
}

// eased drives the blend and may pass 1, as with OutBack; linear only times the jump arcs.
void Tweens::Write(const Data& d, Object& target, float eased, float linear) {
    auto lerp = [&] { return Vec3(d.from) + (Vec3(d.to) - Vec3(d.from)) * eased; };
    auto arc = [&] {
        // Each jump is a parabola over its share of the time, peaking at jumpPower.
        if (d.numJumps == 0) return 0.0f;
        // With 2 jumps and linear = 0.25, f is 0.5 and the arc is jumpPower * 4 * 0.25, the full
        // height. At linear = 1, f drops to 0, so a jump lands on its end value.
        const float x = linear * static_cast<float>(d.numJumps);
        const float f = x - std::floor(x);
        return d.jumpPower * 4 * f * (1 - f);
    };
    if (d.kind == Kind::Value) {
        Vec4 v = d.blend == Blend::Slerp ? PackQuat(Slerp(UnpackQuat(d.from), UnpackQuat(d.to), eased))
                                         : d.from + (d.to - d.from) * eased;
        callbacks_[d.slot].set(v);  // last use of `d`: the setter may add tweens
        return;
    }
    auto& t = static_cast<Transform&>(target);
    t.SettlePose();  // or a pose written later would undo a limb's tween
    switch (d.kind) {
        case Kind::Move:
            t.SetPosition(lerp());
            break;
        case Kind::LocalMove:
            t.localPosition = lerp();
            break;
        case Kind::Rotate:
            t.SetRotation(Slerp(UnpackQuat(d.from), UnpackQuat(d.to), eased));
            break;
        case Kind::LocalRotate:
            t.localRotation = Slerp(UnpackQuat(d.from), UnpackQuat(d.to), eased);
            break;
        case Kind::Scale:
            t.localScale = lerp();
            break;
        case Kind::Jump:
            t.SetPosition(lerp() + Vec3(0, arc(), 0));
            break;
        case Kind::LocalJump:
            t.localPosition = lerp() + Vec3(0, arc(), 0);
            break;
        case Kind::Value:
            break;
    }
}

namespace {
// Where a finished tween rests: an even number of yoyo cycles comes back to the start.
float FinalProgress(int32_t loops, LoopType type) { return loops > 0 && type == LoopType::Yoyo && loops % 2 == 0 ? 0.0f : 1.0f; }
}  // namespace

void Tweens::Step(size_t index, int64_t dt) {
    Data* d = &data_[index];
    // An entry killed earlier in the same pass by another tween's callback is still in data_, so
    // it has to be passed over here.
    if (!d->alive || d->createdFrame >= Time::frameCount()) return;
    Object* target = d->target.Get();
    if (!target) {
        // The target is gone: stop without touching anything or calling back.
        d->alive = false;
        dirty_ = true;
        return;
    }
    // Whole ticks: 30 frames of 1/60 s are exactly 0.5 s, so a tween ends on the frame it should.
    d->elapsed += dt;
    // Elapsed time includes the delay. With a 0.1 s delay (705,600 ticks) and 1/60 s frames, e is
    // -117,600 after five steps and 0 after the sixth, which reads the start value and writes
    // progress 0.
    const int64_t e = d->elapsed - Time::ToTicks(d->delay);
    if (e < 0) return;
    if (!d->started) {
        // Set once, so every loop cycle runs from the same start value rather than from where the
        // last one ended.
        d->started = true;
        const bool value = d->kind == Kind::Value;
        Vec4 from = Read(*d, *target);
        if (value) d = &data_[index];  // the getter is game code
        d->from = from;
    }

    bool done = false;
    float linear = 1;
    const int64_t duration = Time::ToTicks(d->duration);
    // Kept apart from the division below; such a tween ends on this step whatever its loop count,
    // even -1.
    if (duration <= 0) {
        done = true;
    } else {
        // For a 0.5 s yoyo (3,528,000 ticks) at e = 4,410,000, cycle is 1 and the remaining
        // 882,000 ticks give 0.25, flipped to 0.75. With loops = 1 the same e is past the last
        // cycle and the tween is done.
        const int64_t cycle = e / duration;
        if (d->loops > 0 && cycle >= d->loops) {
            done = true;
        } else {
            linear = static_cast<float>(static_cast<double>(e - cycle * duration) / static_cast<double>(duration));
            if (d->loopType == LoopType::Yoyo && cycle % 2 == 1) linear = 1 - linear;
        }
    }
    if (done) {
        linear = FinalProgress(d->loops, d->loopType);
        // Cleared before the write and the callbacks, so a Kill of this tween from game code finds
        // it finished and cannot complete it a second time.
        d->alive = false;
        dirty_ = true;
    }
    // The resting progress bypasses the ease, so the last write uses exactly 0 or 1 however the
    // curve rounds.
    const float eased = done ? linear : Evaluate(d->ease, linear);
    // Copied before Write, whose setter may grow data_ and leave `d` dangling.
    const bool callbacks = d->hasCallbacks;
    const uint32_t slot = d->slot;
    Write(*d, *target, eased, linear);
    if (!callbacks) return;
    // From here on game code runs and may add tweens; `d` is not used again.
    Callbacks& cb = callbacks_[slot];
    if (cb.onUpdate) cb.onUpdate();
    // This is the step's own result: if onUpdate completed a still running tween through Kill,
    // Finish has already called onComplete and it is not called again here.
    if (done) {
        auto fn = std::move(callbacks_[slot].onComplete);
        if (fn) fn();
    }
}

// Ends a tween outside its normal step. Without `complete` no setter or callback runs; with it the
// resting value is written and onComplete called, but not onUpdate. The entry stays in place until
// Compact, so the loops in Kill and KillAll keep valid indices.
void Tweens::Finish(size_t index, bool complete) {
    Data* d = &data_[index];
    if (!d->alive) return;
    d->alive = false;
    dirty_ = true;
    if (!complete) return;
    Object* target = d->target.Get();
    if (!target) return;
    // A tween completed before its first run has no start value yet, and an even yoyo count rests
    // on exactly that value.
    if (!d->started) {
        d->started = true;
        Vec4 from = Read(*d, *target);
        // The getter may have added tweens and moved data_.
        d = &data_[index];
        d->from = from;
    }
    const float p = FinalProgress(d->loops, d->loopType);
    const uint32_t slot = d->slot;
    // p is 0 or 1, where a jump's arc is zero, so it can stand for both progress values.
    Write(*d, *target, p, p);
    auto fn = std::move(callbacks_[slot].onComplete);
    if (fn) fn();
}

void Tweens::FrameStep(float) {
    // Tweens added during the pass (by callbacks) wait for the next frame anyway.
    const size_t n = data_.size();
    // Uses whole ticks instead of the float argument, and an index because callbacks may
    // reallocate data_.
    for (size_t i = 0; i < n; i++) Step(i, Time::deltaTicks());
    if (dirty_) Compact();
}

void Tweens::Compact() {
    dirty_ = false;
    // Slides live entries down without reordering them. With live, dead, live, the third moves to
    // index 1 and its slot's dense becomes 1, so its handle still finds it.
    size_t w = 0;
    for (size_t i = 0; i < data_.size(); i++) {
        if (!data_[i].alive) {
            const uint32_t slot = data_[i].slot;
            // Old handles stop matching here, before the slot can be reused.
            slots_[slot].gen++;
            if (slots_[slot].gen == 0) slots_[slot].gen = 1;  // 0 is the empty handle
            // Releases whatever the functions captured, and leaves nothing behind for the slot's
            // next tween.
            callbacks_[slot] = {};
            freeSlots_.push_back(slot);
            continue;
        }
        if (w != i) data_[w] = std::move(data_[i]);
        slots_[data_[w].slot].dense = static_cast<uint32_t>(w);
        w++;
    }
    data_.resize(w);
}

int Tweens::Kill(const Object* target, bool complete) {
    Tweens* s = CurrentOrNull();
    if (!s || !target) return 0;
    const Object* alt = nullptr;
    // Transform tweens are stored under the transform, so a GameObject has to match both.
    if (auto* go = dynamic_cast<const GameObject*>(target)) alt = go->transform();
    int killed = 0;
    // Completion callbacks may add tweens to the same target; those are new and stay.
    const size_t n = s->data_.size();
    for (size_t i = 0; i < n; i++) {
        // Not used after Finish, whose callbacks may move data_.
        const Data& d = s->data_[i];
        if (!d.alive) continue;
        const Object* t = d.target.Get();
        if (!t || (t != target && t != alt)) continue;
        s->Finish(i, complete);
        killed++;
    }
    return killed;
}

int Tweens::KillAll(bool complete) {
    Tweens* s = CurrentOrNull();
    if (!s) return 0;
    int killed = 0;
    // Fixed before the loop: otherwise completion callbacks that start new tweens would see those
    // killed too, perhaps without end.
    const size_t n = s->data_.size();
    for (size_t i = 0; i < n; i++) {
        if (!s->data_[i].alive) continue;
        s->Finish(i, complete);
        killed++;
    }
    return killed;
}

bool Tweens::IsTweening(const Object* target) {
    Tweens* s = CurrentOrNull();
    if (!s || !target) return false;
    const Object* alt = nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(target)) alt = go->transform();
    for (const Data& d : s->data_) {
        const Object* t = d.alive ? d.target.Get() : nullptr;
        if (t && (t == target || t == alt)) return true;
    }
    return false;
}

size_t Tweens::ActiveCount() {
    Tweens* s = CurrentOrNull();
    if (!s) return 0;
    size_t n = 0;
    // Leaves out finished entries awaiting Compact as well as tweens whose target is gone but
    // which have not been stepped since.
    for (const Data& d : s->data_) n += d.alive && d.target ? 1 : 0;
    return n;
}

}  // namespace eng
