// The collector keeps its working lists, a table of transforms and last frame's lists from one
// frame to the next. Whatever the world did in between, the frame it gathers must be the one a
// straightforward gather gives (every renderer in the world's order, with the matrix its chain of
// parents makes, under the camera whose rig holds it; a blob under each character) and the one a
// collector that never saw a frame before gathers into a new frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "island/autoplay/AutoPlayer.h"
#include "platform/render/SceneCollector.h"
#include "tests/guide/GuideFixture.h"

using namespace plat;
using eng::Camera;
using eng::Transform;
using eng::Vec2;
using eng::Vec3;

namespace {

// The length of the mesh arrays, one list for each primitive. The casts from a mesh kind to an
// index below rely on the kinds running from 0 up to Count.
constexpr size_t kPrimitives = static_cast<size_t>(Primitive::Count);
const Vec2 kScreen{540, 960};

// ---- exact comparison of two frames: "" when they are the same, else the first difference ----

struct Differ {
    std::ostringstream first;
    bool found = false;
    template <class T>
    void Check(const T& a, const T& b, const std::string& what) {
        // Plain ==, with no tolerance: floats and matrices must match exactly, so both gathers
        // have to do their arithmetic in the same order.
        if (found || a == b) return;
        found = true;
        first << what;
    }
    template <class T, class F>
    void List(const std::vector<T>& a, const std::vector<T>& b, const std::string& what, F&& each) {
        // The size check also guards the indexing. With 3 items against 2 it sets found, the loop
        // never starts, and b[2] is not read.
        Check(a.size(), b.size(), what + " count");
        for (size_t i = 0; i < a.size() && !found; i++) each(a[i], b[i], what + "[" + std::to_string(i) + "]");
    }
};

// Lists are compared position by position, so the same meshes in another order count as a
// difference.
void DiffMeshes(Differ& d, const std::array<std::vector<MeshInstance>, kPrimitives>& a,
                const std::array<std::vector<MeshInstance>, kPrimitives>& b, const std::string& at) {
    for (size_t k = 0; k < kPrimitives; k++)
        d.List(a[k], b[k], at + " primitive " + std::to_string(k) + " mesh", [&](auto& x, auto& y, const std::string& w) {
            d.Check(x.model, y.model, w + " model");
            d.Check(x.color, y.color, w + " color");
            d.Check(x.melt, y.melt, w + " melt");
            d.Check(x.fire, y.fire, w + " fire");
        });
}

void DiffShadows(Differ& d, const std::vector<BlobShadow>& a, const std::vector<BlobShadow>& b, const std::string& at) {
    d.List(a, b, at + " shadow", [&](auto& x, auto& y, const std::string& w) {
        d.Check(x.position, y.position, w + " position");
        d.Check(x.radius, y.radius, w + " radius");
        d.Check(x.strength, y.strength, w + " strength");
    });
}

// Returns an empty string for equal frames, which lets the caller print the difference through a
// plain EXPECT_EQ.
std::string Diff(const RenderFrame& a, const RenderFrame& b) {
    Differ d;
    d.Check(a.screen, b.screen, "screen");
    d.Check(a.time, b.time, "time");
    d.List(a.passes, b.passes, "pass", [&](const WorldPass& x, const WorldPass& y, const std::string& w) {
        d.Check(x.view, y.view, w + " view");
        d.Check(x.projection, y.projection, w + " projection");
        d.Check(x.cameraPosition, y.cameraPosition, w + " camera position");
        d.Check(x.clearColor, y.clearColor, w + " clears colour");
        d.Check(x.background, y.background, w + " background");
        d.Check(x.light.direction, y.light.direction, w + " light direction");
        d.Check(x.light.color, y.light.color, w + " light colour");
        d.Check(x.light.intensity, y.light.intensity, w + " light intensity");
        DiffMeshes(d, x.meshes, y.meshes, w);
        DiffShadows(d, x.shadows, y.shadows, w);
        d.List(x.particles, y.particles, w + " particle", [&](auto& p, auto& q, const std::string& at) {
            d.Check(p.position, q.position, at + " position");
            d.Check(p.size, q.size, at + " size");
            d.Check(p.color, q.color, at + " colour");
        });
    });
    d.List(a.ui, b.ui, "ui command", [&](const UiCommand& x, const UiCommand& y, const std::string& w) {
        d.Check(x.kind, y.kind, w + " kind");
        // Rect and text are both compared whatever the command's kind, so a value left from an
        // earlier frame in the half a command doesn't use shows up too.
        const UiRectCommand &r = x.rect, &s = y.rect;
        // Packed into one vector so that one check covers them all; the message then names the
        // group, not the single field.
        d.Check(std::vector<float>{r.rect.x, r.rect.y, r.rect.w, r.rect.h, r.cornerRadius, r.fillAmount, r.ringWidth},
                std::vector<float>{s.rect.x, s.rect.y, s.rect.w, s.rect.h, s.cornerRadius, s.fillAmount, s.ringWidth},
                w + " rect's numbers");
        d.Check(std::vector<bool>{r.useCorners, r.fillClockwise, r.ring, r.coin},
                std::vector<bool>{s.useCorners, s.fillClockwise, s.ring, s.coin}, w + " rect's flags");
        d.Check(r.corners, s.corners, w + " corners");
        d.Check(r.color, s.color, w + " rect colour");
        d.Check(r.fill, s.fill, w + " fill");
        d.Check(r.fillOrigin, s.fillOrigin, w + " fill origin");
        const UiTextCommand &t = x.text, &u = y.text;
        d.Check(std::vector<float>{t.rect.x, t.rect.y, t.rect.w, t.rect.h, t.fontSize, t.outline},
                std::vector<float>{u.rect.x, u.rect.y, u.rect.w, u.rect.h, u.fontSize, u.outline}, w + " text's numbers");
        // Runs are the pieces a label is split into, text or sprite. A label that gets shorter
        // must not keep runs from its longer text, and the count check in List catches that.
        d.List(t.runs, u.runs, w + " run", [&](auto& p, auto& q, const std::string& at) {
            d.Check(p.text, q.text, at + " text");
            d.Check(p.sprite, q.sprite, at + " sprite");
        });
        d.Check(t.color, u.color, w + " text colour");
        d.Check(t.align, u.align, w + " align");
        d.Check(t.valign, u.valign, w + " valign");
        d.Check(t.wrap, u.wrap, w + " wrap");
    });
    return d.first.str();
}

// ---- the straightforward gather of the world's content ----

eng::Mat4 ChainMatrix(const Transform* t) {
    // Scale first, then rotation, then translation, with the parents' product on the left. In the
    // scene below, the hat's 0.6 is stretched by the body's 1.2 to 0.72 and lifted by the body's
    // 0.5, so it sits at height 1.22. The grouping matters as well: the results are compared
    // exactly, and floats multiplied in another order can differ in the last bits.
    const eng::Mat4 local = glm::translate(eng::Mat4(1), t->localPosition) * glm::mat4_cast(t->localRotation) *
                            glm::scale(eng::Mat4(1), t->localScale);
    return t->parent() ? ChainMatrix(t->parent()) * local : local;
}

// What one camera, or all base cameras together, should show. Meshes and shadows are kept in full;
// particles are only counted, so their positions are checked just against the fresh collector's
// frame.
struct Content {
    std::array<std::vector<MeshInstance>, kPrimitives> meshes;
    std::vector<BlobShadow> shadows;
    size_t particles = 0;
};

// What each camera draws, keyed by the overlay camera whose rig holds it (null: the base cameras').
std::map<const Camera*, Content> Straightforward(eng::World& world) {
    // An overlay camera's rig is its parent with everything below it, or the camera's own object
    // when it has no parent. Inactive cameras are listed too, so hiding one does not hand its
    // rig's meshes to the base cameras.
    std::vector<std::pair<const Transform*, const Camera*>> rigs;
    for (auto& go : world.objects())
        if (!go->IsDestroyPending())
            for (Camera* c : go->GetComponents<Camera>())
                if (c->isOverlay) rigs.emplace_back(c->transform()->parent() ? c->transform()->parent() : c->transform(), c);
    // Climbs from the object towards the root, so the innermost rig wins when rigs are nested. If
    // two overlay cameras share a rig, the first in world order gets it. Null means no rig, so the
    // base cameras draw it.
    auto rigOf = [&](const Transform* t) -> const Camera* {
        for (; t; t = t->parent())
            for (auto& [root, cam] : rigs)
                if (root == t) return cam;
        return nullptr;
    };
    std::map<const Camera*, Content> out;
    static const int kMelt = eng::NameToId("_Melt"), kFire = eng::NameToId("_Fire");
    for (auto& go : world.objects()) {
        if (go->IsDestroyPending() || !go->activeInHierarchy()) continue;
        for (eng::MeshRenderer* r : go->GetComponents<eng::MeshRenderer>()) {
            // Nearly clear materials are left out altogether, which is what the step that makes
            // the hat clear exercises.
            if (!r->enabled() || r->material.color().a <= 0.001f) continue;
            out[rigOf(r->transform())].meshes[static_cast<size_t>(r->mesh)].push_back(
                {ChainMatrix(r->transform()), r->material.color(), r->material.GetFloat(kMelt), r->material.GetFloat(kFire)});
        }
        const std::string& tag = go->tag;
        // Only objects with one of these four tags get a blob, whatever meshes they hold.
        if (tag != "Player" && tag != "Character" && tag != "Customer" && tag != "Worker") continue;
        // The blob: wider than the meshes under the root, fainter the higher they are.
        const Vec3 base = go->transform()->position();
        // lowest starts far above anything real so that the first mesh replaces it; any tells a
        // root with no caster from one whose meshes are high up.
        float radius = 0, lowest = 1e9f;
        bool any = false;
        for (eng::MeshRenderer* r : go->GetComponentsInChildren<eng::MeshRenderer>()) {
            // Flat meshes cast no blob. Alpha is not looked at here, so a clear mesh still shapes
            // the shadow although it is not drawn.
            if (!r->enabled() || !r->castShadows || r->mesh == eng::PrimitiveType::Plane || r->mesh == eng::PrimitiveType::Quad)
                continue;
            const eng::Mat4 m = ChainMatrix(r->transform());
            // Half the size, along one world axis, of the box around a unit cube put through m:
            // the absolute parts of the three columns added up and halved. The body turned 30
            // degrees about y gives 0.5 * (0.866 + 0.5) = 0.683 along x, and 0.6 along y from its
            // scale of 1.2.
            auto half = [&](int axis) { return 0.5f * (std::abs(m[0][axis]) + std::abs(m[1][axis]) + std::abs(m[2][axis])); };
            // Horizontal distance from the root to the mesh's centre plus its wider half, so a
            // mesh off to one side widens the blob on all sides.
            radius = std::max(radius, glm::length(Vec2(m[3].x - base.x, m[3].z - base.z)) + std::max(half(0), half(2)));
            lowest = std::min(lowest, m[3].y - half(1));
            any = true;
        }
        // 0 at the ground or below it, 1 from a height of 2.5. A character whose lowest point is
        // at 1.5 has rise 0.6, so the strength falls from 0.45 to 0.18 and the radius is
        // multiplied by 0.82. Past a height of about 2.44 the strength is under 0.01 and no blob
        // is expected.
        const float rise = std::clamp(lowest / 2.5f, 0.0f, 1.0f);
        if (any && 0.45f * (1 - rise) > 0.01f)
            out[rigOf(go->transform())].shadows.push_back(
                {{base.x, 0, base.z}, std::clamp(radius * 1.4f, 0.2f, 4.0f) * (1 - 0.3f * rise), 0.45f * (1 - rise)});
    }
    // A world without a particle simulation simply has no particles to count.
    if (auto* sim = world.FindSystem<eng::ParticleSimulation>())
        for (eng::ParticleEmitter* e : sim->Emitters())
            if (e->isActiveAndEnabled()) out[rigOf(e->transform())].particles += e->particles().size();
    return out;
}

// Each pass's content against the straightforward gather's for the camera it looks through.
std::string DiffFromStraightforward(eng::World& world, const RenderFrame& frame) {
    std::map<const Camera*, Content> want = Straightforward(world);
    Differ d;
    for (size_t i = 0; i < frame.passes.size() && !d.found; i++) {
        const WorldPass& p = frame.passes[i];
        const Camera* through = nullptr;
        // A pass does not say which camera it came from, so it is matched by exact view matrix and
        // position. Cameras standing in the same place with the same view can't be told apart, and
        // the last one listed wins.
        for (Camera* c : Camera::allCameras())
            if (c->worldToCameraMatrix() == p.view && c->transform()->position() == p.cameraPosition) through = c;
        if (!through) return "pass " + std::to_string(i) + " looks through no camera";
        // Base cameras share the null entry, so each of them is expected to show the same content.
        // A camera with nothing to draw gets an empty Content from the map, and its pass must then
        // be empty too.
        const Content& c = want[through->isOverlay ? through : nullptr];
        const std::string at = "pass " + std::to_string(i);
        DiffMeshes(d, p.meshes, c.meshes, at);
        DiffShadows(d, p.shadows, c.shadows, at);
        d.Check(p.particles.size(), c.particles, at + " particle count");
    }
    return d.first.str();
}

// Gathers with the kept collector into the kept frame, and checks it against a new collector's
// frame and against the straightforward gather.
struct Gatherer {
    SceneCollector kept;
    RenderFrame frame;
    void Check(eng::World& world, const std::string& when) {
        // The frame is passed in still holding the last gather's lists, so whatever Collect fails
        // to clear or overwrite shows up as a difference.
        kept.Collect(world, kScreen, frame);
        SceneCollector fresh;
        RenderFrame fromFresh;
        fresh.Collect(world, kScreen, fromFresh);
        // Two separate questions: this one finds state carried over between frames, the next one
        // finds errors that a kept and a new collector would share.
        EXPECT_EQ(Diff(frame, fromFresh), "") << when << ": the kept collector's frame differs from a new one's";
        EXPECT_EQ(DiffFromStraightforward(world, frame), "") << when;
    }
};

// Has one of each thing the steps change. Cam sits under Effects, so Confetti and Bit belong to
// the overlay's rig and the rest to the main camera. Two objects are called Body, under different
// parents, and can only be told apart by path.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
   "components": [{"type": "Camera", "overlayCameras": ["/Effects/Cam"]}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"Light": {"type": "directional"}}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane"}]},
  {"name": "Block", "position": [1, 0.5, 0],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"_Melt": 0.4, "_Fire": 0.7}}]},
  {"name": "Player", "tag": "Player", "position": [0, 0, 1], "children": [
     {"name": "Body", "position": [0, 0.5, 0], "rotation": [0, 30, 0], "scale": [1, 1.2, 1],
      "components": [{"type": "MeshRenderer", "mesh": "sphere"}], "children": [
        {"name": "Hat", "position": [0, 0.6, 0], "scale": [0.5, 0.5, 0.5], "components": [{"type": "MeshRenderer", "mesh": "cone"}]}]}]},
  {"name": "Crate", "children": [
     {"name": "Body", "position": [3, 0.5, 0], "components": [{"type": "MeshRenderer", "mesh": "box"}]}]},
  {"name": "Sparks", "position": [0, 1, 0], "components": [{"type": "ParticleEmitter", "count": 5, "lifetime": 10}]},
  {"name": "Effects", "position": [0, 2, 0], "children": [
     {"name": "Cam", "components": [{"type": "Camera", "isOverlay": true}]},
     {"name": "Confetti", "position": [1, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "cone"}], "children": [
        {"name": "Bit", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}]}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
     {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]}, {"type": "Image", "sprite": "rounded"}]},
     {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [200, 50]},
        {"type": "Text", "text": "7<sprite index=0>", "fontSize": 20}]}]}
]})";

}  // namespace

// One change a frame, in turn, each of the kind a kept table or kept list could miss.
TEST(SceneCollectorFrameTest, EachFrameIsGatheredAsIfNothingWereKept) {
    eng::World world;
    eng::SceneLoader::LoadText(world, kScene, "collector-frame-test.json");
    // Throws on a wrong path, so a misspelt step fails with the path's name instead of a null
    // pointer.
    auto find = [&](const char* path) {
        eng::GameObject* g = world.Find(path);
        if (!g) throw std::runtime_error(std::string("no ") + path);
        return g;
    };
    auto renderer = [&](const char* path) { return find(path)->GetComponent<eng::MeshRenderer>(); };
    // The changes are stored and run one at a time, and each looks its objects up when it runs.
    // They build on one another, so the order counts: the block is switched off before it is
    // destroyed, and the second player has to exist before the first goes, because a later step
    // finds it under the same path.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"as loaded", [] {}},
        {"the player moved and turned", [&] {
             // Moves the root and turns the child in one step, so the hat's matrix must change
             // although its own transform was not touched.
             find("/Player")->transform()->localPosition = {2, 0.3f, -1};
             find("/Player/Body")->transform()->localRotation = eng::Euler({0, 120, 10});
         }},
        {"the crate hidden", [&] { find("/Crate")->SetActive(false); }},
        {"the crate shown again", [&] { find("/Crate")->SetActive(true); }},
        {"the block's renderer switched off", [&] { renderer("/Block")->SetEnabled(false); }},
        {"the block destroyed", [&] { world.Destroy(find("/Block")); }},
        {"the hat made clear", [&] { renderer("/Player/Body/Hat")->material.SetColor({1, 0, 0, 0}); }},
        {"the hat red", [&] { renderer("/Player/Body/Hat")->material.SetColor({1, 0, 0, 1}); }},
        {"the hat set on fire", [&] { renderer("/Player/Body/Hat")->material.SetFloat("_Fire", 0.5f); }},
        {"the player's body switched off", [&] { renderer("/Player/Body")->SetEnabled(false); }},
        {"the player's hat hidden", [&] { find("/Player/Body/Hat")->SetActive(false); }},
        {"the player's body and hat back", [&] {
             // Undoes two different kinds of hiding, a disabled renderer and an inactive object,
             // which the gather tests separately.
             renderer("/Player/Body")->SetEnabled(true);
             find("/Player/Body/Hat")->SetActive(true);
         }},
        {"the player up in the air", [&] { find("/Player")->transform()->localPosition.y = 1.5f; }},
        {"the crate moved into the rig", [&] { find("/Crate")->transform()->SetParent(find("/Effects")->transform()); }},
        {"the confetti out of the rig", [&] { find("/Effects/Confetti")->transform()->SetParent(nullptr); }},
        {"the rig moved", [&] { find("/Effects")->transform()->localPosition = {-1, 3, 2}; }},
        {"the overlay camera hidden", [&] { find("/Effects/Cam")->SetActive(false); }},
        {"the overlay camera back", [&] { find("/Effects/Cam")->SetActive(true); }},
        {"the label's text changed", [&] { find("/HUD/Label")->GetComponent<eng::Text>()->SetText("1234 <sprite index=0> more"); }},
        {"the label's text shorter", [&] { find("/HUD/Label")->GetComponent<eng::Text>()->SetText("9"); }},
        {"a second player", [&] { world.Instantiate(*find("/Player"))->transform()->localPosition = {-3, 0, 0}; }},
        {"the first player destroyed", [&] { world.Destroy(find("/Player")); }},
        {"a player in the rig", [&] { world.Instantiate(*find("/Player"), find("/Effects")->transform()); }},
        {"the main camera turned", [&] { find("/Main Camera")->transform()->localRotation = eng::Euler({60, 10, 0}); }},
        {"a second base camera", [&] {
             eng::GameObject* cam = world.Instantiate(*find("/Main Camera"));
             // The copy is moved off the original before anything is gathered; otherwise the two
             // passes could match the same camera in DiffFromStraightforward.
             cam->transform()->localPosition = {5, 8, -10};
             cam->GetComponent<Camera>()->depth = 1;
         }},
        {"nothing changed", [] {}},
    };
    Gatherer g;
    for (auto& [what, change] : steps) {
        change();
        // The world steps once between the change and the gather, so both collectors and the plain
        // gather read the same state after its update.
        world.Frame(1 / 60.0f);
        g.Check(world, what);
        if (HasFailure()) return;  // the first step that differs says the most
    }
    // Also keeps the comparisons from passing on too few passes, since those look only at what is
    // there.
    EXPECT_EQ(g.frame.passes.size(), 3u) << "the two base cameras and the overlay";
}

// The shipped island played by the game's own player for a minute: tourists come and go, cubes
// and notes are made and taken, buildings rise.
class SceneCollectorIslandTest : public guidetest::GuideIsland {};

TEST_F(SceneCollectorIslandTest, APlayedMinuteIsGatheredAsIfNothingWereKept) {
    Launch();
    autoplay::AutoPlayer bot(1);
    // The hook holds bot by reference, so the world must not step again once this body has
    // returned.
    w->onInput = [&] {
        eng::Input::BeginFrame();
        bot.Apply(*w);
    };
    Gatherer g;
    // A minute at sixty frames a second, with one collector kept throughout.
    for (int f = 0; f < 3600; f++) {
        w->Frame(guidetest::kDt);
        g.Check(*w, "frame " + std::to_string(f));
        // Stops at the first bad frame; a stale entry would otherwise be reported again for
        // thousands of frames.
        if (HasFailure()) return;
    }
    // Guards against an empty success: two frames with nothing in them are equal as well, so the
    // run has to end with a real scene in its first pass.
    size_t meshes = 0;
    for (const auto& list : g.frame.passes.at(0).meshes) meshes += list.size();
    EXPECT_GT(meshes, 100u) << "the island is drawn";
    EXPECT_FALSE(g.frame.passes.at(0).shadows.empty()) << "characters are out";
}
