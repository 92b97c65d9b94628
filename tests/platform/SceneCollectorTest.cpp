// What the renderer reads from a scene: which camera draws what, contact shadows only under
// characters, materials' looks, particles, and UI elements as draw commands.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Pose.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "platform/render/SceneCollector.h"

using namespace plat;
using eng::Vec2;

namespace {

// Small JSON scenes go through SceneCollector, and the tests check the RenderFrame that comes out.
// The fixture loads this scene and steps the world once; a test then edits the world and calls
// Collect, which fills the one shared frame anew. The ground, the block, the confetti and the two
// bodies use different primitives, so a mere count tells what was drawn. The pose test at the end
// builds its own world, because it needs an animated figure stepped over many frames.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
   "components": [{"type": "Camera", "overlayCameras": ["/Effects/Cam"]}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane"}]},
  {"name": "Block", "position": [1, 0.5, 0],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"_Melt": 0.4, "_Fire": 0.7}}]},
  {"name": "Player", "tag": "Player", "children": [
     {"name": "Body", "position": [0, 0.5, 0], "scale": [1, 1, 1], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}]},
  {"name": "Crate", "tag": "Untagged", "children": [
     {"name": "Body", "position": [3, 0.5, 0], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}]},
  {"name": "Sparks", "position": [0, 1, 0],
   "components": [{"type": "ParticleEmitter", "count": 5, "lifetime": 10}]},
  {"name": "Effects", "children": [
     {"name": "Cam", "components": [{"type": "Camera", "isOverlay": true}]},
     {"name": "Confetti", "components": [{"type": "MeshRenderer", "mesh": "cone"}]}]},
  {"name": "HUD", "components": [{"type": "Canvas"}, {"type": "CanvasGroup", "alpha": 0.5}], "children": [
     {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]},
        {"type": "Image", "color": [1, 0, 0, 0.8], "fillMethod": "radial360", "fillAmount": 0.25, "fillOrigin": 2}]},
     {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [200, 50]},
        {"type": "Text", "text": "7<sprite index=0>", "fontSize": 20, "alignment": "upperRight"}]}]}
]})";

struct SceneCollectorTest : ::testing::Test {
    eng::World world;
    SceneCollector collector;
    RenderFrame frame;
    const Vec2 screen{540, 960};
    void SetUp() override {
        eng::SceneLoader::LoadText(world, kScene, "collector-test.json");
        // The emitter's particles are counted after this one step. A lifetime of 10 is far longer
        // than 1/60, so none of the five has expired by then.
        world.Frame(1 / 60.0f);
    }
    void Collect() { collector.Collect(world, screen, frame); }
    size_t Count(const WorldPass& p, Primitive k) { return p.meshes[static_cast<size_t>(k)].size(); }
};

}  // namespace

TEST_F(SceneCollectorTest, AnOverlayCameraDrawsItsRigOverTheMainOne) {
    Collect();
    ASSERT_EQ(frame.passes.size(), 2u);
    const WorldPass& base = frame.passes[0];
    const WorldPass& overlay = frame.passes[1];
    EXPECT_TRUE(base.clearColor);
    EXPECT_FALSE(overlay.clearColor) << "an overlay keeps the picture below and clears only depth";
    EXPECT_EQ(Count(base, Primitive::Plane), 1u);
    EXPECT_EQ(Count(base, Primitive::Cone), 0u) << "the rig's content is the overlay's alone";
    EXPECT_EQ(Count(overlay, Primitive::Cone), 1u);
    EXPECT_EQ(Count(overlay, Primitive::Plane), 0u);

    // Hidden overlay camera: its rig is drawn by nobody.
    world.Find("/Effects/Cam")->SetActive(false);
    // base and overlay refer into frame.passes, which this call rebuilds with one element fewer,
    // so the checks below go through frame.passes again.
    Collect();
    ASSERT_EQ(frame.passes.size(), 1u);
    EXPECT_EQ(Count(frame.passes[0], Primitive::Cone), 0u);
}

TEST_F(SceneCollectorTest, MaterialsShadowsAndParticlesReachTheFrame) {
    Collect();
    const WorldPass& base = frame.passes[0];
    ASSERT_EQ(Count(base, Primitive::Box), 1u);
    EXPECT_FLOAT_EQ(base.meshes[static_cast<size_t>(Primitive::Box)][0].melt, 0.4f);
    EXPECT_FLOAT_EQ(base.meshes[static_cast<size_t>(Primitive::Box)][0].fire, 0.7f);
    // Both bodies use the same mesh; their parents differ, one tagged Player and the other
    // Untagged. That makes the single blob below a check of who counts as a character, not of the
    // mesh.
    EXPECT_EQ(Count(base, Primitive::Sphere), 2u);
    ASSERT_EQ(base.shadows.size(), 1u) << "only the character gets a blob";
    EXPECT_NEAR(base.shadows[0].position.x, 0, 1e-5f);
    EXPECT_NEAR(base.shadows[0].position.y, 0, 1e-5f) << "on the ground";
    EXPECT_GT(base.shadows[0].radius, 0.5f) << "wider than the body";
    EXPECT_EQ(base.particles.size(), 5u);

    // A character in the air casts a fainter blob, and none from far up.
    world.Find("/Player")->transform()->localPosition.y = 1.0f;
    // The height was written straight to the parent's transform and no world step runs in between:
    // Collect picks it up from there, with the body lifted from 0.5 to 1.5.
    Collect();
    ASSERT_EQ(frame.passes[0].shadows.size(), 1u);
    EXPECT_LT(frame.passes[0].shadows[0].strength, 0.45f);
    world.Find("/Player")->transform()->localPosition.y = 10.0f;
    Collect();
    EXPECT_TRUE(frame.passes[0].shadows.empty());
}

// The gathering works each transform's world matrix out once a frame and shares it with the
// children: every renderer must still sit where its whole chain of parents puts it, in the frame
// after its parent moved too.
TEST_F(SceneCollectorTest, RenderersSitWhereTheirParentsPutThemEveryFrame) {
    auto* player = world.Find("/Player")->transform();
    auto* body = world.Find("/Player/Body")->transform();
    // Collects again and picks the body's instance by place, because the list also holds the
    // crate's sphere. Column 3 of a model matrix is its translation. The matrix is returned by
    // value, as the next Collect refills the list it came from.
    auto modelOf = [&](const eng::Transform* t) {
        Collect();
        const auto& spheres = frame.passes[0].meshes[static_cast<size_t>(Primitive::Sphere)];
        const eng::Vec3 want = t->position();
        for (const MeshInstance& m : spheres)
            if (glm::length(eng::Vec3(m.model[3]) - want) < 1e-4f) return m.model;
        ADD_FAILURE() << "no sphere where the body is";
        return eng::Mat4(1);
    };
    const eng::Mat4 first = modelOf(body);
    // The parent's position, rotation and scale all change, and the child's scale too, so a matrix
    // kept from the first Collect or a skipped parent would show. The body's offset of 0.5 up
    // doubles to 1 and the turn about y leaves it alone, which puts the body at (2, 1, -1).
    player->localPosition = {2, 0, -1};
    player->localRotation = eng::Euler({0, 90, 0});
    player->localScale = {2, 2, 2};
    body->localScale = {1, 3, 1};
    const eng::Mat4 moved = modelOf(body);
    EXPECT_NE(first, moved);
    // The transform's own matrix is the reference for all sixteen elements. Column 1, for example,
    // has length 6: the parent's scale of 2 times the body's 3.
    const eng::Mat4 want = body->localToWorldMatrix();
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) EXPECT_NEAR(moved[c][r], want[c][r], 1e-5f) << "column " << c << " row " << r;

    // A hidden object and a switched-off renderer are not drawn.
    world.Find("/Crate")->SetActive(false);
    world.Find("/Block")->GetComponent<eng::MeshRenderer>()->SetEnabled(false);
    Collect();
    // The crate was switched off at the parent while its renderer sits on the child, so an
    // inactive ancestor has to hide it. The sphere that remains is the player's.
    EXPECT_EQ(Count(frame.passes[0], Primitive::Sphere), 1u);
    EXPECT_EQ(Count(frame.passes[0], Primitive::Box), 0u);
}

TEST_F(SceneCollectorTest, UiElementsBecomeCommandsWithTheirGroupsAlpha) {
    Collect();
    ASSERT_GE(frame.ui.size(), 2u);
    const UiCommand& bar = frame.ui[0];
    ASSERT_EQ(bar.kind, UiCommand::Kind::Rect);
    EXPECT_EQ(bar.rect.fill, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(bar.rect.fillAmount, 0.25f);
    EXPECT_EQ(bar.rect.fillOrigin, 2);
    // 0.8 from the image times 0.5 from the CanvasGroup on its parent gives 0.4.
    EXPECT_NEAR(bar.rect.color.a, 0.4f, 1e-5f) << "image alpha times the canvas group's";
    EXPECT_NEAR(bar.rect.rect.w, 200, 1e-3f) << "540 x 960 is the reference size: one unit, one pixel";
    const UiCommand& label = frame.ui[1];
    ASSERT_EQ(label.kind, UiCommand::Kind::Text);
    // The sprite tag splits the string: the 7 before it becomes a text run, and the tag a run of
    // its own that carries the sprite's index.
    ASSERT_EQ(label.text.runs.size(), 2u);
    EXPECT_EQ(label.text.runs[0].text, "7");
    EXPECT_EQ(label.text.runs[1].sprite, 0);
    EXPECT_EQ(label.text.align, TextAlign::Right);
    EXPECT_EQ(label.text.valign, TextVAlign::Top);
    EXPECT_FLOAT_EQ(label.text.fontSize, 20);
    EXPECT_EQ(label.text.outline, 0) << "screen-space labels have no outline";
}

TEST_F(SceneCollectorTest, ASceneWithoutAJoystickDrawsNoRingUnderAHeldPointer) {
    // Input is static state that outlives a test, so it is cleared before the press and again
    // after the Collect; otherwise the held button would reach later tests.
    eng::Input::Reset();
    eng::Input::BeginFrame();
    eng::Input::SetMousePosition(Vec2(270, 300));
    eng::Input::SetMouseButton(0, true);
    Collect();
    eng::Input::Reset();
    for (const UiCommand& c : frame.ui) EXPECT_FALSE(c.kind == UiCommand::Kind::Rect && c.rect.ring) << "no joystick ring";
    EXPECT_EQ(frame.ui.size(), 2u) << "only the HUD's bar and label";
}

// Poses are written when something reads a limb; the collector reads the local fields of the whole
// tree, so it writes every waiting pose first.
TEST(SceneCollectorPoseTest, AFiguresLimbsAreDrawnWhereTheirPosePutsThem) {
    eng::PoseSet set;
    set.limbs = {"Leg"};
    set.states.push_back({"Base", "Idle", 0, {{0, eng::LimbMotion{.turn = {60, 0, 0}, .swing = {10, 0, 0}}}}});
    // The AnimatorPose in the scene names the set by this string in its poses field. The set is
    // moved in, so it must not be used afterwards.
    eng::PoseLibrary::Register("collector-test", std::move(set));
    eng::World world;
    eng::SceneLoader::LoadText(world, R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
       "components": [{"type": "Camera"}]},
      {"name": "Figure", "position": [1, 0, 2], "components": [
         {"type": "Animator", "controller": {"layers": [{"name": "Base", "defaultState": "Idle",
           "states": [{"name": "Idle", "clip": {"length": 1}}]}]}},
         {"type": "AnimatorPose", "animator": ".", "poses": "collector-test"}],
       "children": [{"name": "Leg", "position": [0, 0.5, 0], "children": [
         {"name": "Mesh", "position": [0, -0.25, 0], "scale": [0.2, 0.5, 0.2],
          "components": [{"type": "MeshRenderer", "mesh": "box"}]}]}]}
    ]})", "collector-pose-test.json");
    SceneCollector collector;
    RenderFrame frame;
    const eng::Transform* mesh = world.Find("/Figure/Leg/Mesh")->transform();
    // Twenty steps of 1/60 cover a third of the clip's length of 1, so the leg is checked along
    // its motion and not at one pose only.
    for (int f = 0; f < 20; f++) {
        world.Frame(1 / 60.0f);
        // Collect has to run before mesh->localToWorldMatrix() is read below. Reading a limb
        // writes a waiting pose, so asking for the reference first would put the leg in place and
        // hide a collector that had not done so itself.
        collector.Collect(world, Vec2(540, 960), frame);
        const auto& boxes = frame.passes.at(0).meshes[static_cast<size_t>(Primitive::Box)];
        ASSERT_EQ(boxes.size(), 1u);
        const eng::Mat4 want = mesh->localToWorldMatrix();
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++)
                ASSERT_NEAR(boxes[0].model[c][r], want[c][r], 1e-5f) << "frame " << f << ", column " << c << " row " << r;
    }
}
