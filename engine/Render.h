// What the renderer draws of the 3D scene: primitive meshes with their own materials, lights and
// particle bursts. Plain data: the game writes it, the platform's renderer only reads it.
//
// This header also holds the small helpers the other renderer-facing components (Animator, UI,
// Camera) share: names turned into ids, enums read by name from scene files, and the list of
// live components a system steps.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Reflect.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace eng {

// ---------------- shared helpers ----------------

// A name mapped to a small id once per run ("_BaseColor", "movementState"), so hot code can
// look properties up by int; the id reads back as its name.
int NameToId(std::string_view name);
// The name of an id from NameToId; empty for anything else.
const std::string& IdToName(int id);

// Enums in scene files: their name ("sphere") or their number.
template <class E, size_t N>
void ReadEnumByName(const Json& j, E& out, const std::array<const char*, N>& names, LoadContext& c,
                    const std::string& path) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v >= 0 && v < static_cast<int64_t>(N)) {
            out = static_cast<E>(v);
            return;
        }
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (size_t i = 0; i < N; i++)
            if (s == names[i]) {
                out = static_cast<E>(i);
                return;
            }
    }
    std::string expected = "one of";
    for (size_t i = 0; i < N; i++) expected += std::string(i ? ", \"" : " \"") + names[i] + "\"";
    c.Fail(path, expected + " (or its number 0.." + std::to_string(N - 1) + ")");
}

template <class E>
struct NamedEnumTraits {
    static void Copy(const E& s, E& d, const CloneMap&) { d = s; }
    static void Hash(const E& v, Hasher& h) { h.Value(v); }
};

// Components a system steps, in the order they came up. Entries whose component is gone are
// dropped on the next walk; the walk runs over a copy, so callbacks may add and remove.
template <class T>
class LiveList {
public:
    void Add(T* c) {
        for (auto& r : items_)
            if (r.Get() == c) return;
        items_.emplace_back(c);
    }
    void Remove(T* c) {
        std::erase_if(items_, [c](const Ref<T>& r) { return r.Get() == c; });
    }
    template <class F>
    void ForEach(F&& fn) {
        std::erase_if(items_, [](const Ref<T>& r) { return !r; });
        // The copy goes into a kept list, so a steady walk allocates nothing; a walk started from
        // inside a callback takes it while it is free or makes its own.
        std::vector<Ref<T>> snapshot = std::move(spare_);
        snapshot.assign(items_.begin(), items_.end());
        for (auto& r : snapshot)
            if (T* c = r.Get()) fn(*c);
        if (snapshot.capacity() > spare_.capacity()) spare_ = std::move(snapshot);
    }
    std::vector<T*> Items() {
        std::vector<T*> out;
        ForEach([&](T& c) { out.push_back(&c); });
        return out;
    }
    size_t size() const { return items_.size(); }

private:
    std::vector<Ref<T>> items_;
    std::vector<Ref<T>> spare_;
};

// ---------------- materials ----------------

// A material belongs to one renderer: copying the renderer copies it, so changing one cube's
// colour never changes another's. Properties are named ("_BaseColor", "_Melt", "_Fire"); how
// they look is the renderer's business. A property that was never set reads as 0 / clear.
class Material {
public:
    static constexpr const char* kBaseColor = "_BaseColor";
    static int PropertyToID(std::string_view name) { return NameToId(name); }

    Material();

    bool HasProperty(std::string_view name) const { return HasProperty(NameToId(name)); }
    bool HasProperty(int id) const;

    void SetColor(std::string_view name, const Color& c) { SetColor(NameToId(name), c); }
    void SetColor(int id, const Color& c);
    Color GetColor(std::string_view name) const { return GetColor(NameToId(name)); }
    Color GetColor(int id) const;
    void SetFloat(std::string_view name, float v) { SetFloat(NameToId(name), v); }
    void SetFloat(int id, float v);
    float GetFloat(std::string_view name) const { return GetFloat(NameToId(name)); }
    float GetFloat(int id) const;

    // The base colour ("_BaseColor"), white on a fresh material.
    Color color() const;
    void SetColor(const Color& c);

    struct ColorProperty {
        int id;
        Color value;
    };
    struct FloatProperty {
        int id;
        float value;
    };
    // For the renderer, in the order the properties were first set.
    const std::vector<ColorProperty>& colors() const { return colors_; }
    const std::vector<FloatProperty>& floats() const { return floats_; }

    bool operator==(const Material&) const;

private:
    std::vector<ColorProperty> colors_;
    std::vector<FloatProperty> floats_;
};

// Scene files give a material as an object of properties: numbers are floats, colours are
// "#RRGGBB[AA]" or [r, g, b(, a)]; "color" stands for "_BaseColor".
//   "material": {"color": "#BFE8FF", "_Melt": 0, "_Fire": 0}
// Properties are set over the defaults, so a renderer's "color" and "material" can be combined.
template <>
struct FieldTraits<Material> {
    static void Read(const Json& j, Material& o, LoadContext& c, const std::string& p);
    static void Copy(const Material& s, Material& d, const CloneMap&) { d = s; }
    static void Hash(const Material& m, Hasher& h);
};

// ---------------- meshes ----------------

// Unit-sized primitives centred on the object (a "plane" is 10 x 10 on the x-z plane, a "quad"
// 1 x 1 facing -z); the transform's scale sizes them. Models are objects with child meshes.
enum class PrimitiveType : uint8_t { Box, Sphere, Cylinder, Cone, Capsule, Plane, Quad };
inline constexpr std::array<const char*, 7> kPrimitiveNames = {"box",     "sphere", "cylinder", "cone",
                                                               "capsule", "plane",  "quad"};
template <>
struct FieldTraits<PrimitiveType> : NamedEnumTraits<PrimitiveType> {
    static void Read(const Json& j, PrimitiveType& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kPrimitiveNames, c, p);
    }
};

namespace detail {
// The renderer's "color" key in scene files: it writes into the renderer's material, which
// alone holds the colour (so copies and tweens have one value to follow).
struct BaseColorAlias {
    Material* material;
};
}  // namespace detail
template <>
struct FieldTraits<detail::BaseColorAlias> {
    static void Read(const Json& j, detail::BaseColorAlias& o, LoadContext& c, const std::string& p) {
        Color col;
        FieldTraits<Color>::Read(j, col, c, p);
        o.material->SetColor(col);
    }
    static void Copy(const detail::BaseColorAlias&, detail::BaseColorAlias&, const CloneMap&) {}
    static void Hash(const detail::BaseColorAlias&, Hasher&) {}
};

// Draws `mesh` with `material` while the component is enabled on an active object.
//   "MeshRenderer": {"mesh": "sphere", "color": "#FFFFFF", "material": {"_Melt": 0}}
class MeshRenderer : public Component {
public:
    PrimitiveType mesh = PrimitiveType::Box;
    Material material;
    bool castShadows = true;

    // Tweens of a material property; the tween's target is this renderer, so
    // Tweens::Kill(renderer) stops them.
    Tween DoFloat(std::string_view property, float to, float duration);
    Tween DoColor(std::string_view property, const Color& to, float duration);
    Tween DoColor(const Color& to, float duration) { return DoColor(Material::kBaseColor, to, duration); }

    template <class F>
    static void Reflect(F& f) {
        f("mesh", &MeshRenderer::mesh);
        f("material", &MeshRenderer::material);
        f("color", &MeshRenderer::colorKey_);
        f("castShadows", &MeshRenderer::castShadows);
    }

private:
    detail::BaseColorAlias colorKey_{&material};
};

// ---------------- lights ----------------

enum class LightType : uint8_t { Directional, Point };
inline constexpr std::array<const char*, 2> kLightTypeNames = {"directional", "point"};
template <>
struct FieldTraits<LightType> : NamedEnumTraits<LightType> {
    static void Read(const Json& j, LightType& o, LoadContext& c, const std::string& p) {
        ReadEnumByName(j, o, kLightTypeNames, c, p);
    }
};

// A directional light shines along the object's forward axis; a point light from its position
// out to `range`.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;
    bool shadows = true;

    template <class F>
    static void Reflect(F& f) {
        f("type", &Light::type);
        f("color", &Light::color);
        f("intensity", &Light::intensity);
        f("range", &Light::range);
        f("shadows", &Light::shadows);
    }
};

// ---------------- particles ----------------

struct Particle {
    Vec3 position{0};  // world space
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;    // size at birth; SizeAt gives the size now
};

// A short burst of billboards: `count` particles leave the object's position in a cone around
// its up axis, fall with `gravity`, fade from `color` to `endColor` and shrink to `endSize` times
// their size. The burst plays when the object comes up (playOnAwake) or on Play(); when its last
// particle dies a `destroyOnEnd` emitter removes its object. Random values come from a private
// stream seeded by one draw of eng::Random per Play, so effects stay reproducible without
// changing what the rest of the game draws when a burst's size changes.
class ParticleEmitter : public Component {
public:
    int count = 12;
    float lifetime = 0.6f;
    float lifetimeRandom = 0;  // each particle lives lifetime * (1 - r), r uniform in [0, lifetimeRandom]
    float speed = 2;
    float speedRandom = 0;     // likewise for the start speed
    float size = 0.2f;
    float endSize = 1;         // size at death, as a share of the size at birth
    Color color = Color::White();
    Color endColor{1, 1, 1, 0};
    float gravity = 0;         // units / s^2, downwards in the world
    float spreadAngle = 180;   // degrees from the object's up axis; 180 sends particles every way
    float radius = 0;          // particles start anywhere within this distance of the object
    bool playOnAwake = true;
    bool destroyOnEnd = false;

    // Emits a new burst (particles still alive stay).
    void Play();
    // Removes every particle at once; no removal of the object follows.
    void Stop();
    bool isPlaying() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }

    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    // One simulation step; the particle system calls it in step 5 of every frame.
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

    template <class F>
    static void Reflect(F& f) {
        f("count", &ParticleEmitter::count);
        f("lifetime", &ParticleEmitter::lifetime);
        f("lifetimeRandom", &ParticleEmitter::lifetimeRandom);
        f("speed", &ParticleEmitter::speed);
        f("speedRandom", &ParticleEmitter::speedRandom);
        f("size", &ParticleEmitter::size);
        f("endSize", &ParticleEmitter::endSize);
        f("color", &ParticleEmitter::color);
        f("endColor", &ParticleEmitter::endColor);
        f("gravity", &ParticleEmitter::gravity);
        f("spreadAngle", &ParticleEmitter::spreadAngle);
        f("radius", &ParticleEmitter::radius);
        f("playOnAwake", &ParticleEmitter::playOnAwake);
        f("destroyOnEnd", &ParticleEmitter::destroyOnEnd);
    }

private:
    float NextFloat();  // [0, 1]
    std::vector<Particle> particles_;
    uint64_t rng_ = 0;
    bool playing_ = false;
};

// Steps every playing emitter in step 5 of the frame, after tweens and animators.
class ParticleSimulation : public WorldSystem {
public:
    explicit ParticleSimulation(World&) {}
    void FrameStep(float dt) override;
    int Order() const override { return 20; }
    void Add(ParticleEmitter* e) { emitters_.Add(e); }
    void Remove(ParticleEmitter* e) { emitters_.Remove(e); }
    std::vector<ParticleEmitter*> Emitters() { return emitters_.Items(); }

private:
    LiveList<ParticleEmitter> emitters_;
};

}  // namespace eng
