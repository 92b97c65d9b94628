/*
 * Evaluates keyframed curves as cubic Hermite segments, and reads and hashes them as scene fields.
 * The constructor and AddKey keep the keys sorted by time, and Evaluate depends on that order for
 * its range tests and its binary search. Read collects the parsed keys in a local list and passes
 * it through the constructor, so a scene file may list them in any order.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero. The slope is then 0 and has no effect, as Evaluate answers
    // from the end keys before it reaches a segment.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& k) {
    // Lands after keys of the same time, which matches the stable sort in the constructor.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(at, k);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also catches NaN
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`; the segment is [k0, k1].
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    // The range tests above leave a time strictly between the first and last key, so both
    // neighbours exist.
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0)) return k1.value;
    const float m0 = k0.outTangent, m1 = k1.inTangent;
    if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;  // a stepped key
    // s runs from 0 to 1 over the segment; slopes are per unit of time, hence the factor dt below.
    // At s = 0.5 the weights are h00 = h01 = 0.5, h10 = 0.125 and h11 = -0.125, so two flat keys
    // give the mean of their values.
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

void FieldTraits<AnimationCurve>::Read(const Json& j, AnimationCurve& out, LoadContext& ctx, const std::string& path) {
    const char* expected = "a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}";
    if (!j.is_object()) ctx.Fail(path, expected);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "keys") ctx.Fail(path + "/" + it.key(), "no other member than \"keys\" in a curve");
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array()) ctx.Fail(path + "/keys", "an array of keys [time, value, inTangent, outTangent]");
    std::vector<Keyframe> parsed;
    parsed.reserve(keys->size());
    for (size_t i = 0; i < keys->size(); i++) {
        const Json& k = (*keys)[i];
        const std::string kp = path + "/keys/" + std::to_string(i);
        // Three numbers are refused: a key gives both slopes or neither.
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            ctx.Fail(kp, "a key [time, value] or [time, value, inTangent, outTangent]");
        float v[4] = {0, 0, 0, 0};
        detail::ReadFloats(k, v, 2, 4, ctx, kp, "a key [time, value] or [time, value, inTangent, outTangent]");
        parsed.push_back({v[0], v[1], v[2], v[3]});
    }
    out = AnimationCurve(std::move(parsed));
}

void FieldTraits<AnimationCurve>::Hash(const AnimationCurve& c, Hasher& h) {
    h.Value(c.keys().size());
    for (const Keyframe& k : c.keys()) h.Value(k);
}

}  // namespace eng
