// The feedback sample scenes load and do what they show, run headless as the game would run them.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/Camera.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "framework/FloatingText.h"
#include "framework/Heptic.h"

using namespace eng;

namespace {

// Loads the sample scenes from the assets folder into a real World and steps them at a fixed 60
// frames per second, checking positions, recorded haptic requests and object counts. Input goes in
// through world.onInput, which opens the input frame and then runs a one-shot callback left there
// by FrameWith. Tests watch the outcome after a given number of frames, or in every frame through
// world.onFrameEnd. Input is static, so the fixture resets it on both sides of a test.
constexpr float kDt = 1.0f / 60;

struct SampleScenes : ::testing::Test {
    World world;
    void SetUp() override {
        SetAssetsRoot(ICE_SOURCE_DIR "/assets");
        Input::Reset();
        Input::SetScreenSize(Vec2(540, 960));
        world.onInput = [this] {
            Input::BeginFrame();
            // The exchange empties next before the callback runs, so the input is written in one
            // frame and not repeated in the following ones.
            if (next) std::exchange(next, nullptr)();
        };
    }
    // Input written in the next frame's input step, as the platform would.
    std::function<void()> next;
    void FrameWith(std::function<void()> input) {
        next = std::move(input);
        world.Frame(kDt);
    }
    void TearDown() override { Input::Reset(); }
    void Load(const char* name) { SceneLoader::LoadFile(world, std::string("scenes/") + name + ".json"); }
    // EXPECT does not stop the test, so a missing path records a failure and returns null, which
    // the caller has to check before use.
    Transform* T(const char* path) {
        GameObject* go = world.Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->transform() : nullptr;
    }
};

}  // namespace

TEST_F(SampleScenes, ObstaclesReachTheirMarkers) {
    Load("sample-obstacle");
    Transform* block = T("/Gate/Block");
    Transform* ball = T("/Roller/Ball");
    ASSERT_TRUE(block && ball);
    bool blockAtB = false, ballAtB = false;
    world.onFrameEnd = [&] {
        ASSERT_TRUE(IsFinite(block->position()) && IsFinite(ball->position()));
        // The comparison is exact and the flag latches: the block has to land on the marker itself
        // in at least one frame, at whatever time that is.
        blockAtB |= block->position() == T("/Gate/B")->position();
        ballAtB |= ball->position() == T("/Roller/B")->position();
    };
    world.RunSeconds(9, kDt);
    EXPECT_TRUE(blockAtB);
    EXPECT_TRUE(ballAtB);
}

TEST_F(SampleScenes, SledFollowsADrag) {
    Load("sample-sidetoside");
    Transform* sled = T("/Lane/Sled");
    ASSERT_TRUE(sled);
    // One frame without input lets the scene start before the press arrives.
    world.Frame(kDt);
    FrameWith([] {
        Input::SetMousePosition(Vec2(270, 300));
        Input::SetMouseButton(0, true);
    });
    FrameWith([] { Input::SetMousePosition(Vec2(135, 300)); });
    // Half the 540 px width is worth 3 units, so 135 px to the left gives -3 * 135 / 270 = -1.5.
    EXPECT_NEAR(sled->localPosition.x, -1.5f, 1e-5f);
}

TEST_F(SampleScenes, HapticsKeysAndDemoPlayThroughTheFacade) {
    RecordingHapticsBackend& rec = Haptics::UseRecorder();
    Haptics::SetEnabled(true);
    // The flag is static and outlives the world, so a value left by an earlier test would carry
    // over into this one.
    Quarn::Genericsystems::Heptic::_contuniousIsActive = false;
    Load("sample-haptics");
    // Presets are expected at 1.5 s and 3.0 s; the extra 0.1 s keeps the second one clear of frame
    // rounding.
    world.RunSeconds(3.1, kDt);
    EXPECT_EQ(rec.Count(HapticRequest::Kind::Single), 2u) << "the demo plays a preset every 1.5 s";
    EXPECT_EQ(world.Find("/Heptic"), nullptr);

    FrameWith([] { Input::SetKey("C", true); });
    world.RunFrames(10, kDt);
    FrameWith([] { Input::SetKey("C", false); });
    EXPECT_EQ(rec.Count(HapticRequest::Kind::StartContinuous), 1u);
    // The key is down for eleven frames, the press and ten more; one start and ten updates account
    // for them.
    EXPECT_EQ(rec.Count(HapticRequest::Kind::UpdateContinuous), 10u);
    EXPECT_EQ(rec.Count(HapticRequest::Kind::StopContinuous), 1u);
    EXPECT_NE(world.Find("/Heptic"), nullptr);
}

TEST_F(SampleScenes, FloatingTextsComeAndGo) {
    Load("sample-floatingtext");
    auto copies = [&] { return world.FindObjectsOfType<Quarn::Genericsystems::FloatingText>().size(); };
    EXPECT_EQ(copies(), 0u) << "the template is hidden";
    world.RunSeconds(1.1, kDt);
    EXPECT_EQ(copies(), 2u) << "one floating and one jumping text after the first second";
    Transform* block = T("/Track/Block");
    ASSERT_TRUE(block);
    world.RunSeconds(0.5, kDt);
    EXPECT_EQ(block->childCount(), 1) << "the jumping text has landed and gone; only the mesh is left";
    world.RunSeconds(6, kDt);
    // The number alive depends on where the tweens stand, so it is bounded: the upper limit shows
    // that texts do not pile up, the lower that new ones still appear.
    EXPECT_LE(copies(), 4u) << "texts are destroyed when their tweens end";
    EXPECT_GE(copies(), 1u);
}

// A portrait phone shows every moving object of a sample whole, all the way through its motion:
// each mesh's box (the floor plane aside) stays inside 540 x 960.
TEST_F(SampleScenes, PortraitScreenFramesEveryObjectThroughItsMotion) {
    const Vec2 screen(540, 960);
    for (const char* name : {"sample-floatingtext", "sample-obstacle", "sample-sidetoside"}) {
        SCOPED_TRACE(name);
        // The world is shared by the three passes, so the previous scene is cleared or its meshes
        // would be measured too.
        world.ClearScene();
        Load(name);
        float worstOut = 0;
        std::string worst;
        world.onFrameEnd = [&] {
            Camera* cam = Camera::main.Get();
            // Inside a lambda the ASSERT leaves only the lambda: without a camera this frame goes
            // unmeasured and the test runs on.
            ASSERT_NE(cam, nullptr);
            for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
                if (r->mesh == PrimitiveType::Plane || !r->isActiveAndEnabled()) continue;
                const Mat4 m = r->transform()->localToWorldMatrix();
                for (int c = 0; c < 8; c++) {
                    // The three low bits of c choose the sign on each axis, so 0 to 7 covers the
                    // eight corners of a unit box; c = 5 gives (0.5, -0.5, 0.5).
                    const Vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
                    const Vec3 p = cam->WorldToScreenPoint(Vec3(m * Vec4(corner, 1)), screen);
                    // The largest overshoot past the four edges, or 0 when the corner is inside; x
                    // = 550 gives 10. A corner at or behind the camera plane has no meaningful
                    // screen position and counts as a huge miss.
                    const float out = std::max({-p.x, p.x - screen.x, -p.y, p.y - screen.y, p.z <= 0 ? 1e6f : 0.0f});
                    if (out > worstOut) {
                        worstOut = out;
                        worst = r->gameObject()->name;
                    }
                }
            }
        };
        // Drags across the whole screen take the sled to both ends of its lane.
        auto drag = [&](float from, float to) {
            FrameWith([from] {
                Input::SetMousePosition(Vec2(from, 300));
                Input::SetMouseButton(0, true);
            });
            FrameWith([to] { Input::SetMousePosition(Vec2(to, 300)); });
            world.RunSeconds(3, kDt);
            // The release makes the next call a new press, with its own drag start.
            FrameWith([] { Input::SetMouseButton(0, false); });
        };
        drag(0, 540);
        drag(540, 0);
        world.RunSeconds(3, kDt);
        // The hook holds references to worstOut and worst, which end with this pass, so it must go
        // before another frame runs.
        world.onFrameEnd = nullptr;
        EXPECT_EQ(worstOut, 0) << worst << " leaves the screen by " << worstOut << " px";
    }
}
