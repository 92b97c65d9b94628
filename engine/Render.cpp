/*
 * Keeps the property lists of materials and runs particle bursts. Property names become small ids
 * through one process-wide table, and Material keeps colours and floats in two short lists
 * searched by id; scene loading and the tweens write through its setters. An emitter's Play seeds
 * its own random stream, appends the particles and registers with the world's ParticleSimulation.
 * FrameStep then advances the enabled emitters until their last particle dies, which ends the
 * burst and may destroy the object.
 */
#include "engine/Render.h"

#include <cmath>
#include <unordered_map>

#include "engine/Random.h"

namespace eng {

namespace {
// The two members mirror each other: names[i] has the id i. Entries are only added, so an id keeps
// its meaning for the whole run.
struct NameTable {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
NameTable& Names() {
    // Built on first use, so a static initialiser elsewhere can already ask for an id.
    static NameTable t;
    return t;
}

// splitmix64, the same generator eng::Random uses, on the emitter's own state.
uint64_t NextU64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
}  // namespace

int NameToId(std::string_view name) {
    NameTable& t = Names();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    // The id is the index the name is about to take: the first name gets 0, the second 1.
    int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// The reference points into the table, and adding a name can move the strings, so use or copy it
// before the next NameToId.
const std::string& IdToName(int id) {
    static const std::string empty;
    const NameTable& t = Names();
    return id >= 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)] : empty;
}

// ---------------- Material ----------------

Material::Material() { SetColor(Color::White()); }

// Colours and floats are separate lists, so one id can be in both.
bool Material::HasProperty(int id) const {
    for (auto& c : colors_)
        if (c.id == id) return true;
    for (auto& f : floats_)
        if (f.id == id) return true;
    return false;
}

void Material::SetColor(int id, const Color& c) {
    for (auto& e : colors_)
        if (e.id == id) {
            e.value = c;
            return;
        }
    colors_.push_back({id, c});
}

Color Material::GetColor(int id) const {
    for (auto& e : colors_)
        if (e.id == id) return e.value;
    return Color::Clear();
}

void Material::SetFloat(int id, float v) {
    for (auto& e : floats_)
        if (e.id == id) {
            e.value = v;
            return;
        }
    floats_.push_back({id, v});
}

float Material::GetFloat(int id) const {
    for (auto& e : floats_)
        if (e.id == id) return e.value;
    return 0;
}

Color Material::color() const {
    // Looked up once and kept, so later calls skip the string lookup.
    static const int kId = NameToId(kBaseColor);
    return GetColor(kId);
}
void Material::SetColor(const Color& c) {
    static const int kId = NameToId(kBaseColor);
    SetColor(kId, c);
}

bool Material::operator==(const Material& o) const {
    if (colors_.size() != o.colors_.size() || floats_.size() != o.floats_.size()) return false;
    for (auto& c : colors_)
        if (!o.HasProperty(c.id) || o.GetColor(c.id) != c.value) return false;
    for (auto& f : floats_)
        if (!o.HasProperty(f.id) || o.GetFloat(f.id) != f.value) return false;
    return true;
}

void FieldTraits<Material>::Read(const Json& j, Material& o, LoadContext& c, const std::string& p) {
    if (!j.is_object()) c.Fail(p, "an object of material properties, {\"_Melt\": 0, \"color\": \"#FFFFFF\"}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = it.key() == "color" ? Material::kBaseColor : it.key();
        // The path keeps the key as the scene spells it, so an error on "color" points there and
        // not at "_BaseColor".
        const std::string at = p + "/" + it.key();
        if (it->is_number()) {
            o.SetFloat(key, it->get<float>());
        } else if (it->is_string() || it->is_array()) {
            Color col;
            FieldTraits<Color>::Read(*it, col, c, at);
            o.SetColor(key, col);
        } else {
            c.Fail(at, "a number (float property) or a colour");
        }
    }
}

void FieldTraits<Material>::Hash(const Material& m, Hasher& h) {
    // Names, not ids: ids depend on the order names were first seen.
    for (auto& e : m.colors()) {
        h.String(IdToName(e.id));
        h.Value(e.value);
    }
    for (auto& e : m.floats()) {
        h.String(IdToName(e.id));
        h.Value(e.value);
    }
}

// ---------------- MeshRenderer ----------------

Tween MeshRenderer::DoFloat(std::string_view property, float to, float duration) {
    // Resolving the name here leaves the tween's callbacks with integer compares; the getter
    // yields 0 for a property never set.
    const int id = NameToId(property);
    return Tweens::To(
        this, [this, id] { return material.GetFloat(id); }, [this, id](float v) { material.SetFloat(id, v); }, to,
        duration);
}

Tween MeshRenderer::DoColor(std::string_view property, const Color& to, float duration) {
    const int id = NameToId(property);
    return Tweens::To(
        this, [this, id] { return material.GetColor(id); }, [this, id](const Color& v) { material.SetColor(id, v); },
        to, duration);
}

// ---------------- ParticleEmitter ----------------

float ParticleEmitter::NextFloat() { return static_cast<float>(NextU64(rng_) >> 40) / 16777215.0f; }

void ParticleEmitter::Play() {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    rng_ = Random::NextU64();
    playing_ = true;
    // Add ignores an emitter it already lists, so playing again does not make it step twice per
    // frame.
    gameObject()->world()->GetSystem<ParticleSimulation>().Add(this);

    const Vec3 origin = transform()->position();
    const Quat rot = transform()->rotation();
    // Heights along the axis are drawn evenly between this cosine and 1, which spreads directions
    // evenly over the cap: 0 degrees gives 1 (straight up), 90 gives 0 (a half sphere), 180 gives
    // -1 (the full sphere).
    const float cosSpread = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
    // One allocation per burst instead of one per doubling.
    if (count > 0) particles_.reserve(particles_.size() + static_cast<size_t>(count));
    // With a count of zero or less and no older particles, the next Simulate finds the list empty
    // and ends the burst, destroyOnEnd included.
    for (int i = 0; i < count; i++) {
        Particle pt;
        // A direction uniform over the spherical cap around +y, turned with the object.
        const float cosTheta = 1 - NextFloat() * (1 - cosSpread);
        // Rounding could push the difference just below zero, where sqrt gives NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        const float phi = NextFloat() * 6.2831853f;
        const Vec3 dir = rot * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
        Vec3 offset(0);
        // A particle takes four draws without a radius and seven with one, so switching it on
        // shifts the later values of the burst.
        if (radius > 0) {
            // Uniform in the ball: cube-root of the radius share.
            const float z = NextFloat() * 2 - 1, a = NextFloat() * 6.2831853f;
            const float s = std::sqrt(std::max(0.0f, 1 - z * z));
            // A ball of half the radius holds an eighth of the volume, and cbrt(0.125) is 0.5.
            offset = Vec3(s * std::cos(a), z, s * std::sin(a)) * (radius * std::cbrt(NextFloat()));
        }
        pt.position = origin + offset;
        pt.velocity = dir * (speed * (1 - NextFloat() * speedRandom));
        pt.lifetime = lifetime * (1 - NextFloat() * lifetimeRandom);
        pt.size = size;
        particles_.push_back(pt);
    }
}

// With playing_ cleared, Simulate returns before it reaches destroyOnEnd.
void ParticleEmitter::Stop() {
    particles_.clear();
    playing_ = false;
}

void ParticleEmitter::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEmitter::OnDisable() {
    // A hidden effect ends; showing it again plays a fresh burst.
    Stop();
}

Color ParticleEmitter::ColorAt(const Particle& p) const {
    // A lifetime of zero counts as already at the end, which avoids the division.
    return Lerp(color, endColor, p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f);
}

float ParticleEmitter::SizeAt(const Particle& p) const {
    // Halfway through its life, a particle of size 0.2 with endSize 0.5 measures 0.2 * 0.75 =
    // 0.15.
    return p.size * Lerp(1.0f, endSize, p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f);
}

void ParticleEmitter::Simulate(float dt) {
    if (!playing_) return;
    const Vec3 g(0, -gravity, 0);
    for (auto& p : particles_) {
        // Velocity changes first, so the move below already uses this step's gravity.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (particles_.empty()) {
        // Cleared before Destroy, so a further step on this emitter returns at the top and does
        // not destroy again.
        playing_ = false;
        if (destroyOnEnd) Destroy(gameObject());
    }
}

void ParticleSimulation::FrameStep(float dt) {
    emitters_.ForEach([dt](ParticleEmitter& e) {
        if (e.isActiveAndEnabled()) e.Simulate(dt);
    });
}

}  // namespace eng
