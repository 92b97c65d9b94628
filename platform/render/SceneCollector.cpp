#include "platform/render/SceneCollector.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <unordered_map>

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

// Which overlay camera an object belongs to (null: the base cameras').
const Camera* OwnerOf(const Transform* t, const std::vector<std::pair<const Transform*, const Camera*>>& rigs) {
    if (rigs.empty()) return nullptr;
    for (; t; t = t->parent())
        for (auto& [root, cam] : rigs)
            if (root == t) return cam;
    return nullptr;
}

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

}  // namespace

// Characters' blob: a little wider than the meshes under the root, fading as they leave the ground.
bool SceneCollector::ShadowFor(const eng::GameObject& root, BlobShadow& out) {
    const Vec3 base = root.transform()->position();
    float radius = 0, lowest = 1e9f;
    bool any = false;
    for (auto* r : root.GetComponentsInChildren<eng::MeshRenderer>()) {
        if (!r->enabled() || !r->castShadows) continue;
        const eng::Mat4& m = WorldMatrix(r->transform());
        const Vec3 c(m[3]);
        auto half = [&](int axis) {
            return 0.5f * (std::abs(m[0][axis]) + std::abs(m[1][axis]) + std::abs(m[2][axis]));
        };
        if (r->mesh == eng::PrimitiveType::Plane || r->mesh == eng::PrimitiveType::Quad) continue;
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

}  // namespace

const eng::Mat4& SceneCollector::WorldMatrix(const Transform* t) {
    auto [it, added] = worldMatrices_.try_emplace(t);
    eng::Mat4& m = it->second;  // stays valid while the parents' entries are added
    if (added) {
        // Worked out once per frame: siblings share their parents' matrices.
        const eng::Mat4 local = glm::translate(eng::Mat4(1), t->localPosition) * glm::mat4_cast(t->localRotation) *
                                glm::scale(eng::Mat4(1), t->localScale);
        m = t->parent() ? WorldMatrix(t->parent()) * local : local;
    }
    return m;
}

void SceneCollector::Collect(eng::World& world, Vec2 screen, RenderFrame& out) {
    out.passes.clear();
    out.ui.clear();
    out.screen = screen;
    out.time = static_cast<float>(eng::Time::time());
    worldMatrices_.clear();
    world.SettlePoses();  // the walk below reads limbs' local poses directly

    // One walk over the world's objects finds the overlay cameras, the light and the renderers, each
    // by its exact type (nothing derives from the three): a cast walk per component per search cost
    // more than the rest of the frame's gathering.
    std::vector<std::pair<const Transform*, const Camera*>> rigs;
    DirectionalLight light;
    bool lit = false;
    renderers_.clear();
    for (auto& go : world.objects()) {
        if (go->IsDestroyPending()) continue;
        const bool shown = go->activeInHierarchy();
        for (auto& comp : go->components()) {
            const eng::Component& c = *comp;
            const std::type_info& type = typeid(c);
            if (&type == &typeid(Camera)) {
                // Overlay cameras claim their rigs, whether they are drawing now or not.
                auto* cam = static_cast<const Camera*>(&c);
                if (cam->isOverlay)
                    rigs.emplace_back(cam->transform()->parent() ? cam->transform()->parent() : cam->transform(), cam);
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
    std::unordered_map<const Camera*, WorldPass> content;
    auto passOf = [&](const Transform* t) -> WorldPass& { return content[OwnerOf(t, rigs)]; };
    static const int kMelt = eng::NameToId("_Melt"), kFire = eng::NameToId("_Fire");
    for (const eng::MeshRenderer* r : renderers_) {
        MeshInstance m;
        m.color = r->material.color();
        if (m.color.a <= 0.001f) continue;
        m.model = WorldMatrix(r->transform());
        m.melt = r->material.GetFloat(kMelt);
        m.fire = r->material.GetFloat(kFire);
        passOf(r->transform()).Of(ToPrimitive(r->mesh)).push_back(m);
    }
    for (auto& go : world.objects()) {
        if (!IsCharacterTag(go->tag) || !go->activeInHierarchy() || go->IsDestroyPending()) continue;
        BlobShadow s;
        if (ShadowFor(*go, s)) passOf(go->transform()).shadows.push_back(s);
    }
    if (auto* particles = world.FindSystem<eng::ParticleSimulation>())
        for (eng::ParticleEmitter* e : particles->Emitters()) {
            if (!e->isActiveAndEnabled()) continue;
            auto& list = passOf(e->transform()).particles;
            for (const eng::Particle& p : e->particles()) list.push_back({p.position, e->SizeAt(p), e->ColorAt(p)});
        }

    const auto cameras = Camera::allCameras();
    const auto bases = std::count_if(cameras.begin(), cameras.end(), [](Camera* c) { return !c->isOverlay; });
    int baseUses = 0;
    // Hands a camera its content; the last user takes it without a copy.
    auto fill = [&](WorldPass& pass, const Camera* owner) {
        auto it = content.find(owner);
        if (it == content.end()) return;
        if (owner || ++baseUses == bases) {
            pass.meshes = std::move(it->second.meshes);
            pass.shadows = std::move(it->second.shadows);
            pass.particles = std::move(it->second.particles);
        } else {
            pass.meshes = it->second.meshes;
            pass.shadows = it->second.shadows;
            pass.particles = it->second.particles;
        }
    };
    std::vector<const Camera*> drawnOverlays;
    bool first = true;
    for (Camera* cam : cameras) {
        if (cam->isOverlay) continue;
        out.passes.push_back(PassFor(*cam, screen, light, first));
        fill(out.passes.back(), nullptr);
        first = false;
        for (auto& ref : cam->overlayCameras) {
            Camera* o = ref.Get();
            if (!o || !o->isActiveAndEnabled() || std::find(drawnOverlays.begin(), drawnOverlays.end(), o) != drawnOverlays.end())
                continue;
            out.passes.push_back(PassFor(*o, screen, light, false));
            fill(out.passes.back(), o);
            drawnOverlays.push_back(o);
        }
    }
    // Overlays nobody stacked still show, over everything, by depth.
    for (Camera* cam : cameras)
        if (cam->isOverlay && std::find(drawnOverlays.begin(), drawnOverlays.end(), cam) == drawnOverlays.end()) {
            out.passes.push_back(PassFor(*cam, screen, light, first));
            fill(out.passes.back(), cam);
            first = false;
        }

    CollectUi(world, screen, out);
    CollectJoystick(screen, out);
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
