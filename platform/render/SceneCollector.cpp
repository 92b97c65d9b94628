#include "platform/render/SceneCollector.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "engine/Camera.h"
#include "engine/Joystick.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace plat {

using eng::Camera;
using eng::Transform;
using eng::Vec2;
using eng::Vec3;

namespace {

bool IsCharacterTag(std::string_view tag) {
    return tag == "Player" || tag == "Character" || tag == "Customer" || tag == "Worker";
}

Primitive ToPrimitive(eng::PrimitiveType t) { return static_cast<Primitive>(static_cast<int>(t)); }
static_assert(static_cast<int>(eng::PrimitiveType::Quad) == static_cast<int>(Primitive::Quad));

WorldPass PassFor(const Camera& cam, Vec2 screen, const DirectionalLight& light, bool clear) {
    WorldPass p;
    p.view = cam.worldToCameraMatrix();
    p.projection = cam.projectionMatrix(screen.y > 0 ? screen.x / screen.y : 1.0f);
    p.cameraPosition = cam.transform()->position();
    p.clearColor = clear;
    p.background = cam.clearColor;
    p.light = light;
    return p;
}

// The renderers a character is drawn with: those on shown objects under its root, its own included
// (by exact type, as the walk in CollectWorld finds them).
void AddShownRenderers(const eng::GameObject& g, std::vector<const eng::MeshRenderer*>& out) {
    if (!g.activeInHierarchy()) return;
    for (auto& comp : g.components()) {
        const eng::Component& c = *comp;
        if (typeid(c) == typeid(eng::MeshRenderer)) out.push_back(static_cast<const eng::MeshRenderer*>(&c));
    }
    for (const Transform* child : g.transform()->children()) AddShownRenderers(*child->gameObject(), out);
}

// Lists change hands with their room: the giver gets the taker's old lists.
void KeepLists(WorldPass& from, WorldPass& to) {
    to.meshes.swap(from.meshes);
    to.shadows.swap(from.shadows);
    to.particles.swap(from.particles);
}
void ClearLists(WorldPass& p) {
    for (auto& list : p.meshes) list.clear();
    p.shadows.clear();
    p.particles.clear();
}

// The frame's next pass, as `fresh` says; last frame's pass in that place lends its lists' room.
WorldPass& NextPass(RenderFrame& out, size_t& used, WorldPass fresh) {
    if (used < out.passes.size()) {
        WorldPass& old = out.passes[used];
        KeepLists(old, fresh);
        ClearLists(fresh);
        old = std::move(fresh);
    } else {
        out.passes.push_back(std::move(fresh));
    }
    return out.passes[used++];
}

}  // namespace

// Characters' blob: a little wider than the meshes under the root, fading as they leave the ground.
bool SceneCollector::ShadowFor(const eng::GameObject& root, BlobShadow& out) {
    const Vec3 base = root.transform()->position();
    float radius = 0, lowest = 1e9f;
    bool any = false;
    shadowCasters_.clear();
    AddShownRenderers(root, shadowCasters_);
    for (const eng::MeshRenderer* r : shadowCasters_) {
        if (!r->isActiveAndEnabled() || !r->castShadows) continue;
        if (r->mesh == eng::PrimitiveType::Plane || r->mesh == eng::PrimitiveType::Quad) continue;
        const eng::Mat4& m = NodeOf(r->transform()).world;
        const Vec3 c(m[3]);
        auto half = [&](int axis) {
            return 0.5f * (std::abs(m[0][axis]) + std::abs(m[1][axis]) + std::abs(m[2][axis]));
        };
        radius = std::max(radius, glm::length(Vec2(c.x - base.x, c.z - base.z)) + std::max(half(0), half(2)));
        lowest = std::min(lowest, c.y - half(1));
        any = true;
    }
    if (!any) return false;
    const float rise = std::clamp(lowest / 2.5f, 0.0f, 1.0f);
    out.position = {base.x, 0.0f, base.z};
    out.radius = std::clamp(radius * 1.4f, 0.2f, 4.0f) * (1 - 0.3f * rise);
    out.strength = 0.45f * (1 - rise);
    return out.strength > 0.01f;
}

namespace {

TextAlign HAlign(eng::Alignment a) {
    switch (static_cast<int>(a) % 3) {
        case 0: return TextAlign::Left;
        case 2: return TextAlign::Right;
        default: return TextAlign::Center;
    }
}
TextVAlign VAlign(eng::Alignment a) {
    switch (static_cast<int>(a) / 3) {
        case 0: return TextVAlign::Top;
        case 2: return TextVAlign::Bottom;
        default: return TextVAlign::Middle;
    }
}

bool EndsWith(std::string_view s, std::string_view end) {
    if (s.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
    return true;
}

// Fibonacci hashing of the address (its low bits are the allocator's alignment).
size_t SlotFor(const Transform* t, size_t mask) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

// Translation, rotation and scale as one matrix: the same numbers as T * R * S, without the two
// full products.
eng::Mat4 LocalMatrix(const Transform& t) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation);
    eng::Mat4 m;
    m[0] = eng::Vec4(r[0] * t.localScale.x, 0);
    m[1] = eng::Vec4(r[1] * t.localScale.y, 0);
    m[2] = eng::Vec4(r[2] * t.localScale.z, 0);
    m[3] = eng::Vec4(t.localPosition, 1);
    return m;
}

// Both matrices end in the row (0, 0, 0, 1), so a column of the product takes three terms, not
// four; the sums run in the order a full product's do, so the numbers are the same.
eng::Mat4 AffineProduct(const eng::Mat4& a, const eng::Mat4& b) {
    eng::Mat4 m;
    for (int i = 0; i < 3; i++) m[i] = a[0] * b[i][0] + a[1] * b[i][1] + a[2] * b[i][2];
    m[3] = a[0] * b[3][0] + a[1] * b[3][1] + a[2] * b[3][2] + a[3];
    return m;
}

}  // namespace

void SceneCollector::BeginNodes() {
    nodes_.clear();
    if (slots_.empty()) slots_.resize(1024);
    if (++frame_ == 0) {  // the stamp went round: forget every slot for real
        for (Slot& s : slots_) s.frame = 0;
        frame_ = 1;
    }
}

void SceneCollector::Insert(const Transform* t, uint32_t node) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = SlotFor(t, mask);; i = (i + 1) & mask)
        if (slots_[i].frame != frame_) {
            slots_[i] = {t, frame_, node};
            return;
        }
}

const SceneCollector::Node& SceneCollector::NodeOf(const Transform* t) { return nodes_[NodeIndex(t)]; }

uint32_t SceneCollector::NodeIndex(const Transform* t) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = SlotFor(t, mask); slots_[i].frame == frame_; i = (i + 1) & mask)
        if (slots_[i].key == t) return slots_[i].node;
    return AddNode(t);
}

uint32_t SceneCollector::AddNode(const Transform* t) {
    // Worked out once per frame: siblings share their parents' matrices and owner.
    const Transform* parent = t->parent();
    const uint32_t up = parent ? NodeIndex(parent) : 0;
    const uint32_t index = static_cast<uint32_t>(nodes_.size());
    if (2 * (nodes_.size() + 1) > slots_.size()) {
        // Half full at most, so probes stay short; everything found so far moves over.
        slots_.assign(2 * slots_.size(), Slot{});
        for (uint32_t i = 0; i < nodes_.size(); i++) Insert(nodes_[i].transform, i);
    }
    Insert(t, index);
    Node& n = nodes_.emplace_back();
    n.transform = t;
    if (parent) {
        n.world = AffineProduct(nodes_[up].world, LocalMatrix(*t));
        n.owner = nodes_[up].owner;
    } else {
        n.world = LocalMatrix(*t);
        n.owner = 0;
    }
    for (size_t i = 0; i < rigs_.size(); i++)
        if (rigs_[i].first == t) {
            n.owner = static_cast<int>(i) + 1;
            break;
        }
    return index;
}

void SceneCollector::Collect(eng::World& world, Vec2 screen, RenderFrame& out) {
    out.ui.clear();
    out.screen = screen;
    out.time = static_cast<float>(eng::Time::time());
    world.SettlePoses();  // the walk below reads limbs' local poses directly
    CollectWorld(world, screen, out);
    CollectUi(world, screen, out);
    CollectJoystick(screen, out);
}

void SceneCollector::CollectWorld(eng::World& world, Vec2 screen, RenderFrame& out) {
    BeginNodes();
    // One walk over the world's objects finds the overlay cameras, the light, the renderers and the
    // characters, each by its exact type (nothing derives from the three): a cast walk per
    // component per search cost more than the rest of the frame's gathering.
    rigs_.clear();
    renderers_.clear();
    characters_.clear();
    DirectionalLight light;
    bool lit = false;
    for (auto& go : world.objects()) {
        if (go->IsDestroyPending()) continue;
        const bool shown = go->activeInHierarchy();
        if (shown && IsCharacterTag(go->tag)) characters_.push_back(go.get());
        for (auto& comp : go->components()) {
            const eng::Component& c = *comp;
            const std::type_info& type = typeid(c);
            if (&type == &typeid(Camera)) {
                // Overlay cameras claim their rigs, whether they are drawing now or not.
                auto* cam = static_cast<const Camera*>(&c);
                if (cam->isOverlay)
                    rigs_.emplace_back(cam->transform()->parent() ? cam->transform()->parent() : cam->transform(), cam);
            } else if (!shown || !c.enabled()) {
                continue;
            } else if (&type == &typeid(eng::MeshRenderer)) {
                renderers_.push_back(static_cast<const eng::MeshRenderer*>(&c));
            } else if (&type == &typeid(eng::Light) && !lit) {
                auto* l = static_cast<const eng::Light*>(&c);
                if (l->type != eng::LightType::Directional) continue;
                light.direction = l->transform()->forward();
                light.color = l->color;
                light.intensity = l->intensity;
                lit = true;
            }
        }
    }

    // Everything drawable, sorted by the camera that shows it.
    staged_.resize(rigs_.size() + 1);
    for (WorldPass& p : staged_) ClearLists(p);
    static const int kMelt = eng::NameToId("_Melt"), kFire = eng::NameToId("_Fire");
    for (const eng::MeshRenderer* r : renderers_) {
        const eng::Color color = r->material.color();
        if (color.a <= 0.001f) continue;
        const Node& n = NodeOf(r->transform());
        MeshInstance& m = staged_[static_cast<size_t>(n.owner)].Of(ToPrimitive(r->mesh)).emplace_back();
        m.model = n.world;
        m.color = color;
        for (const eng::Material::FloatProperty& f : r->material.floats()) {  // one pass for both (each id is there once)
            if (f.id == kMelt) m.melt = f.value;
            else if (f.id == kFire) m.fire = f.value;
        }
    }
    for (const eng::GameObject* go : characters_) {
        BlobShadow s;
        if (ShadowFor(*go, s)) staged_[static_cast<size_t>(NodeOf(go->transform()).owner)].shadows.push_back(s);
    }
    if (auto* particles = world.FindSystem<eng::ParticleSimulation>())
        for (eng::ParticleEmitter* e : particles->Emitters()) {
            if (!e->isActiveAndEnabled()) continue;
            auto& list = staged_[static_cast<size_t>(NodeOf(e->transform()).owner)].particles;
            for (const eng::Particle& p : e->particles()) list.push_back({p.position, e->SizeAt(p), e->ColorAt(p)});
        }

    const auto cameras = Camera::allCameras();
    const auto bases = std::count_if(cameras.begin(), cameras.end(), [](Camera* c) { return !c->isOverlay; });
    int baseUses = 0;
    size_t used = 0;
    // Hands a camera its content; the last user takes it without a copy, and the staging keeps
    // last frame's lists for their room.
    auto pass = [&](const Camera& cam, bool clear) {
        WorldPass& p = NextPass(out, used, PassFor(cam, screen, light, clear));
        int owner = 0;
        if (cam.isOverlay) {
            owner = -1;
            for (size_t i = 0; i < rigs_.size(); i++)
                if (rigs_[i].second == &cam) {
                    owner = static_cast<int>(i) + 1;
                    break;
                }
            if (owner < 0) return;  // on an object on its way out: it claimed nothing
        }
        WorldPass& staged = staged_[static_cast<size_t>(owner)];
        if (owner || ++baseUses == bases) {
            KeepLists(staged, p);
        } else {
            p.meshes = staged.meshes;
            p.shadows = staged.shadows;
            p.particles = staged.particles;
        }
    };
    drawnOverlays_.clear();
    bool first = true;
    for (Camera* cam : cameras) {
        if (cam->isOverlay) continue;
        pass(*cam, first);
        first = false;
        for (auto& ref : cam->overlayCameras) {
            Camera* o = ref.Get();
            if (!o || !o->isActiveAndEnabled() || std::find(drawnOverlays_.begin(), drawnOverlays_.end(), o) != drawnOverlays_.end())
                continue;
            pass(*o, false);
            drawnOverlays_.push_back(o);
        }
    }
    // Overlays nobody stacked still show, over everything, by depth.
    for (Camera* cam : cameras)
        if (cam->isOverlay && std::find(drawnOverlays_.begin(), drawnOverlays_.end(), cam) == drawnOverlays_.end()) {
            pass(*cam, first);
            first = false;
        }
    out.passes.erase(out.passes.begin() + static_cast<std::ptrdiff_t>(used), out.passes.end());
}

void SceneCollector::CollectUi(eng::World& world, Vec2 screen, RenderFrame& out) {
    auto* ui = world.FindSystem<eng::UISystem>();
    if (!ui) return;
    for (const eng::UIElement& e : ui->Elements(screen)) {
        if (!e.graphic || e.alpha <= 0.001f) continue;
        const Rect bounds{e.bounds.x, e.bounds.y, e.bounds.width, e.bounds.height};
        if (auto* img = dynamic_cast<eng::Image*>(e.graphic)) {
            UiRectCommand r;
            r.rect = bounds;
            // The size before any turn, for rounding and rings.
            r.rect.w = glm::length(e.corners[3] - e.corners[0]);
            r.rect.h = glm::length(e.corners[1] - e.corners[0]);
            const bool axisAligned = std::abs(e.corners[1].x - e.corners[0].x) < 0.01f && std::abs(e.corners[3].y - e.corners[0].y) < 0.01f;
            if (!axisAligned) {
                r.useCorners = true;
                r.corners = e.corners;
            } else {
                r.rect = bounds;
            }
            r.color = img->color;
            r.color.a = e.alpha;
            switch (img->fillMethod) {
                case eng::FillMethod::Horizontal: r.fill = FillMethod::Horizontal; break;
                case eng::FillMethod::Vertical: r.fill = FillMethod::Vertical; break;
                case eng::FillMethod::Radial360: r.fill = FillMethod::Radial360; break;
                default: r.fill = FillMethod::None; break;
            }
            r.fillAmount = img->VisibleFill();
            r.fillOrigin = img->fillOrigin;
            r.fillClockwise = img->fillClockwise;
            const std::string& s = img->sprite;
            if (s == "coin") {
                r.coin = true;
                r.color = {1, 1, 1, e.alpha};
            } else if (s == "circle") {
                r.cornerRadius = 1e6f;
            } else if (s == "ring") {
                r.ring = true;
                r.ringWidth = std::max(2.0f, 0.08f * std::min(r.rect.w, r.rect.h));
            } else if (s == "rounded" || EndsWith(s, "panel")) {
                r.cornerRadius = 14 * e.scale;
            }
            out.AddRect(r);
        } else if (auto* txt = dynamic_cast<eng::Text*>(e.graphic)) {
            UiTextCommand t;
            t.rect = bounds;
            for (const eng::TextRun& run : txt->runs())
                t.runs.push_back(run.kind == eng::TextRun::Kind::Sprite ? TextRun{{}, run.spriteIndex} : TextRun{run.text, -1});
            t.fontSize = txt->fontSize * e.scale;
            t.color = txt->color;
            t.color.a = e.alpha;
            t.align = HAlign(txt->alignment);
            t.valign = VAlign(txt->alignment);
            if (e.canvas && e.canvas->renderMode == eng::RenderMode::WorldSpace) t.outline = std::max(1.0f, t.fontSize * 0.07f);
            out.AddText(t);
        }
    }
}

void SceneCollector::CollectJoystick(Vec2 screen, RenderFrame& out) {
    const float scale = std::max(0.01f, std::min(screen.x / 540.0f, screen.y / 960.0f));
    // A scene without a joystick (a sample steered some other way) draws no ring.
    eng::Joystick* j = eng::Joystick::current.Get();
    if (!j || !j->isActiveAndEnabled() || !j->visible()) return;
    const Vec2 centre = j->center();
    const Vec2 knob = j->knob();
    const float radius = j->radius * scale;
    UiRectCommand base;
    base.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
    base.color = {0, 0, 0, 0.18f};
    base.cornerRadius = 1e6f;
    out.AddRect(base);
    UiRectCommand ring = base;
    ring.ring = true;
    ring.ringWidth = std::max(2.0f, 5 * scale);
    ring.color = {1, 1, 1, 0.75f};
    out.AddRect(ring);
    const float k = radius * 0.42f;
    UiRectCommand handle;
    handle.rect = {knob.x - k, knob.y - k, 2 * k, 2 * k};
    handle.color = {1, 1, 1, 0.9f};
    handle.cornerRadius = 1e6f;
    out.AddRect(handle);
}

}  // namespace plat
