// Camera projection (world to screen and back), the main camera, overlay cameras from a scene.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace eng;

namespace {
// Places cameras in a fresh World and checks projection, the choice of main camera and scene
// loading against values worked out by hand. MakeCamera sets up the object and its Camera; each
// test then changes the camera's public fields and compares screen points, rays or clip
// coordinates. SetUp gives Input a 540 by 960 screen, the size that calls without an explicit
// screen are measured against. Camera::main and Camera::allCameras are static, so the tests that
// read them rely on no camera from elsewhere being left over.
constexpr Vec2 kScreen{540, 960};
// Width over height, 0.5625. With a vertical field of 90 degrees the view at depth 10 reaches 10
// units up and 10 * 0.5625 = 5.625 units to the side.
constexpr float kAspect = 540.0f / 960.0f;

struct CameraTest : ::testing::Test {
    World world;
    // Tag, position and rotation are set before the Camera is added, so they are in place when the
    // component starts up. MainCameraChoice depends on this: it expects a tagged camera to be the
    // main one as soon as this returns. The world keeps the object; callers destroy it through the
    // world.
    Camera* MakeCamera(const Vec3& pos, const Vec3& euler, const char* tag = "") {
        GameObject* go = world.CreateGameObject("Camera");
        go->tag = tag;
        go->transform()->localPosition = pos;
        go->transform()->localRotation = Euler(euler);
        return go->AddComponent<Camera>();
    }
    void SetUp() override { Input::SetScreenSize(kScreen); }
};

// One absolute tolerance serves all three axes. For a screen point that means pixels in x and y
// but world units of depth in z. The checks are not fatal, so a wrong point reports every axis
// that is off.
void ExpectNear(Vec3 got, Vec3 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}
}  // namespace

TEST_F(CameraTest, PerspectiveWorldToScreen) {
    Camera* cam = MakeCamera(Vec3(0), Vec3(0));
    cam->fieldOfView = 90;  // tan(45) = 1: at depth 10 the view is 20 units tall
    struct Case {
        Vec3 world;
        Vec3 screen;
    };
    // For the third row, -5 / (10 * tan 45) = -0.5 of the half height, and (-0.5 * 0.5 + 0.5) *
    // 960 = 240. Screen y grows upwards, and z carries the depth along the view.
    const Case cases[] = {
        {{0, 0, 10}, {270, 480, 10}},                  // on the axis: the centre
        {{0, 10, 10}, {270, 960, 10}},                 // top edge
        {{0, -5, 10}, {270, 240, 10}},                 // a quarter up
        {{10 * kAspect, 0, 10}, {540, 480, 10}},       // right edge: +x is right
        {{-10 * kAspect, -10, 10}, {0, 0, 10}},        // bottom-left corner, the screen origin
        {{0, 5, 5}, {270, 960, 5}},                    // nearer, same angle
    };
    for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f, "perspective");
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(0, 0, -3)).z, 0) << "behind the camera";
}

TEST_F(CameraTest, TurnedAndMovedCamera) {
    // A camera 10 above the ground looking straight down: screen up is world +z.
    Camera* cam = MakeCamera(Vec3(2, 10, 0), Vec3(90, 0, 0));
    cam->fieldOfView = 90;
    // The camera stands at height 10, so the ground point under it has depth 10. A point 10
    // further along z is then at 45 degrees, exactly on the top edge.
    ExpectNear(cam->WorldToScreenPoint(Vec3(2, 0, 0)), Vec3(270, 480, 10), 1e-3f, "below");
    ExpectNear(cam->WorldToScreenPoint(Vec3(2, 0, 10)), Vec3(270, 960, 10), 1e-3f, "ahead");
    ExpectNear(cam->WorldToScreenPoint(Vec3(2 + 10 * kAspect, 0, 0)), Vec3(540, 480, 10), 1e-3f, "right");
    // A screen of another size, given explicitly.
    ExpectNear(cam->WorldToScreenPoint(Vec3(2, 0, 10), Vec2(1080, 1920)), Vec3(540, 1920, 10), 1e-3f, "hi-res");
}

// On screens narrower than 9:16 the vertical field grows so that the horizontal one stays put, but
// only up to 9:22. Wider screens keep fieldOfView as the vertical angle.
TEST_F(CameraTest, TallScreensKeepTheWidthOfNineBySixteen) {
    Camera* cam = MakeCamera(Vec3(0), Vec3(0));
    cam->fieldOfView = 90;
    // At depth 10 a 9:16 screen spans x in [-10 * 9/16, 10 * 9/16] and y in [-10, 10].
    const Vec3 rightEdge(10 * kAspect, 0, 10), topEdge(0, 10, 10);
    struct Case {
        const char* what;
        Vec2 screen;
        float rightX;  // where the 9:16 right edge lands, as a share of the width
        float topY;    // where the 9:16 top edge lands, as a share of the height
    };
    // At 9:22 the view is 22/16 as tall, so the old top edge lands at 16/22 = 0.727 of the half
    // height. At 900x2600 the height stays at that limit and the width shrinks: the old right edge
    // lies 26/22 = 1.18 half widths out, a share of 1.09 and thus off the screen.
    const Case cases[] = {
        {"9:16", {540, 960}, 1, 1},
        {"9:19.5, a 390x844 phone", {390, 844}, 1, (960.0f / 540) / (844.0f / 390)},
        {"9:22", {900, 2200}, 1, 16.0f / 22},
        {"past 9:22 the sides are cut", {900, 2600}, 26.0f / 22 * 0.5f + 0.5f, 16.0f / 22},
        {"3:4 tablet keeps the vertical field", {768, 1024}, (kAspect / 0.75f) * 0.5f + 0.5f, 1},
        {"landscape keeps the vertical field", {844, 390}, (kAspect / (844.0f / 390)) * 0.5f + 0.5f, 1},
    };
    for (const Case& c : cases) {
        const Vec3 r = cam->WorldToScreenPoint(rightEdge, c.screen), t = cam->WorldToScreenPoint(topEdge, c.screen);
        EXPECT_NEAR(r.x / c.screen.x, c.rightX, 1e-4f) << c.what;
        // topY is measured from the centre in half heights, so it is turned into a share of the
        // full height here: 0.727 becomes 0.864. rightX already is such a share.
        EXPECT_NEAR(t.y / c.screen.y, c.topY * 0.5f + 0.5f, 1e-4f) << c.what;
        // The renderer's matrix and the screen projection agree on every shape.
        const Vec4 clip = cam->viewProjection(c.screen) * Vec4(rightEdge, 1);
        EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * c.screen.x, r.x, 1e-2f) << c.what;
    }
    // Zero switches the width rule off. With the rule on, this point would land near y = 769 on
    // the same screen instead of at the top, 844.
    cam->widthAspect = 0;
    EXPECT_NEAR(cam->WorldToScreenPoint(topEdge, Vec2(390, 844)).y, 844, 1e-2f) << "rule off: the vertical field is fixed";
}

TEST_F(CameraTest, OrthographicWorldToScreen) {
    Camera* cam = MakeCamera(Vec3(0, 0, -20), Vec3(0));
    cam->orthographic = true;
    // This is half the view height: 5 units above the axis reaches the top edge, whatever the
    // depth.
    cam->orthographicSize = 5;
    ExpectNear(cam->WorldToScreenPoint(Vec3(0, 5, 0)), Vec3(270, 960, 20), 1e-3f, "top");
    ExpectNear(cam->WorldToScreenPoint(Vec3(5 * kAspect, -5, 40)), Vec3(540, 0, 60), 1e-3f, "depth does not shrink");
}

TEST_F(CameraTest, ScreenPointsBackToTheWorld) {
    for (bool ortho : {false, true}) {
        // Turned about two axes and moved off the origin, so a wrong rotation order or a forgotten
        // translation cannot cancel out.
        Camera* cam = MakeCamera(Vec3(3, 8, -6), Vec3(35, -20, 0));
        cam->orthographic = ortho;
        for (Vec3 p : {Vec3(0, 0, 0), Vec3(4, 1, 5), Vec3(-3, 0.5f, 2)}) {
            const Vec3 s = cam->WorldToScreenPoint(p);
            const Ray ray = cam->ScreenToWorldRay(Vec2(s));
            // p lies on the ray through its own screen point.
            const Vec3 toP = p - ray.origin;
            // Taking away the part along the ray leaves the distance from p to the ray. This holds
            // only for a direction of length 1, which is checked below.
            const Vec3 off = toP - ray.direction * glm::dot(toP, ray.direction);
            EXPECT_LT(glm::length(off), 1e-3f) << (ortho ? "ortho" : "perspective");
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
            // Here s keeps its z, since the depth picks the one point along the ray.
            ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f, ortho ? "ortho point" : "perspective point");
        }
        world.DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ClipMatrixMatchesTheScreenProjection) {
    // The renderer draws with viewProjection; it must put points where WorldToScreenPoint says.
    Camera* cam = MakeCamera(Vec3(1, 6, -9), Vec3(30, 10, 0));
    const Vec3 p(2, 0, 3);
    const Vec4 clip = cam->viewProjection(kScreen) * Vec4(p, 1);
    const Vec3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * kScreen.x, s.x, 1e-3);
    EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * kScreen.y, s.y, 1e-3);
    // Strict bounds: the point must fall between the near and far planes and not be clipped.
    EXPECT_GT(clip.z / clip.w, -1);
    EXPECT_LT(clip.z / clip.w, 1);
}

TEST_F(CameraTest, MainCameraChoice) {
    Camera* first = MakeCamera(Vec3(0), Vec3(0));
    EXPECT_EQ(Camera::main.Get(), first) << "the only camera";
    Camera* overlay = MakeCamera(Vec3(0), Vec3(0), "MainCamera");
    overlay->isOverlay = true;
    // The flag was set after the tagged camera had been added, so switching it off and on brings
    // it in again with isOverlay already true.
    overlay->SetEnabled(false);
    overlay->SetEnabled(true);
    EXPECT_EQ(Camera::main.Get(), first) << "an overlay camera is never the main one";
    Camera* tagged = MakeCamera(Vec3(0), Vec3(0), "MainCamera");
    EXPECT_EQ(Camera::main.Get(), tagged) << "the tagged camera wins";
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main.Get(), first);
    tagged->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main.Get(), tagged);
    world.DestroyImmediate(tagged->gameObject());
    EXPECT_EQ(Camera::main.Get(), first);
    world.DestroyImmediate(first->gameObject());
    // The overlay camera is still alive and enabled, yet it does not step in as the main camera;
    // the list of all cameras still counts it.
    EXPECT_FALSE(Camera::main);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraTest, OverlayCamerasFromAScene) {
    // The main camera names "/FX Camera" before that object appears in the text, so the reference
    // can be resolved only once both exist. No frame is run: loading alone must set up the
    // cameras.
    auto roots = SceneLoader::LoadText(world, R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 12, -10], "rotation": [45, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 50, "clearColor": "#8AC8F0", "overlayCameras": ["/FX Camera"]}]},
        {"name": "FX Camera", "position": [0, -5000, -10],
         "components": [{"type": "Camera", "isOverlay": true, "depth": 1}]}]})",
                                       "cams.json");
    ASSERT_TRUE(Camera::main);
    EXPECT_EQ(Camera::main->gameObject()->name, "Main Camera");
    ASSERT_EQ(Camera::main->overlayCameras.size(), 1u);
    EXPECT_EQ(Camera::main->overlayCameras[0]->gameObject()->name, "FX Camera");
    EXPECT_EQ(Camera::main->fieldOfView, 50);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->gameObject()->name, "FX Camera") << "by depth";
}
