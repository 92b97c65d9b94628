// Keyframed curves as a curve editor draws them: cubic Hermite segments between keys, each key
// with its own in and out slope; held at the first and last key's value outside their range.
// In a scene file: {"keys": [[time, value, inTangent, outTangent], ...]} ([time, value] is flat).
#pragma once
#include <string>
#include <vector>

#include "engine/Reflect.h"

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept in time order (equal times keep the order given).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends: starts and ends at rest.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // 0 for an empty curve. An infinite tangent holds the left key's value over the segment.
    float Evaluate(float time) const;

    void AddKey(const Keyframe& k);
    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

template <>
struct FieldTraits<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& out, LoadContext& ctx, const std::string& path);
    static void Copy(const AnimationCurve& s, AnimationCurve& d, const CloneMap&) { d = s; }
    static void Hash(const AnimationCurve& c, Hasher& h);
};

}  // namespace eng
