// The whole windowed loop on a small scene: a screenshot of frame N, and in it the ground, the
// character's contact shadow, the HUD label with its coin, a world-space label over its object
// and the joystick under the pointer, found by pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "Display.h"
#include "engine/Camera.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/PlatformHost.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "platform/Runner.h"

namespace fs = std::filesystem;
using eng::Vec2;
using eng::Vec3;

namespace {

// Half the 540 x 960 reference in each direction, so a UI length in the scene covers half as many
// pixels in the shot: the joystick's 80 becomes 40.
constexpr int kW = 270, kH = 480;

// The pixel checks below depend on these numbers. The Count board hangs 1.5 above a depot at x =
// 2, so the world point {2, 1.5, 0} is its centre. The ground's #70C050 and the body's #202020 are
// far enough apart in green (192 against 32) to be told apart under lighting.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -8.4], "rotation": [50, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 50, "clearColor": "#102040"}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"Light": {"type": "directional"}}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "color": "#70C050"}]},
  {"name": "Player", "tag": "Player", "position": [0, 0, 0],
   "children": [{"name": "Body", "position": [0, 0.6, 0], "scale": [0.8, 1.2, 0.8],
                 "components": [{"type": "MeshRenderer", "mesh": "capsule", "color": "#202020"}]}]},
  {"name": "Depot", "position": [2, 0, 0],
   "children": [{"name": "Count", "position": [0, 1.5, 0],
                 "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform", "sizeDelta": [120, 60]}],
                 "children": [{"name": "Label", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Text", "text": "88", "fontSize": 48}]}]}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
     {"name": "Money", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [20, -20], "sizeDelta": [260, 70]},
        {"type": "Image", "sprite": "rounded", "color": [0, 0, 0, 0.6]}]},
     {"name": "MoneyText", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [30, -20], "sizeDelta": [240, 70]},
        {"type": "Text", "text": "140<sprite index=0>", "fontSize": 48, "alignment": "middleLeft"}]}]},
  {"name": "Stick", "components": [{"type": "Joystick", "radius": 80}]}
]})";

// The app's side of the seam, cut down: a world with the scene, frames until the limit, and a
// pointer pressed at frame 3 and dragged to the right.
class Host : public eng::PlatformHost {
public:
    explicit Host(std::string screenshot) : screenshot_(std::move(screenshot)) {
        // The hook captures this and reads frames_, so it works only while the Host stays where it
        // was built.
        world_.onInput = [this] {
            eng::Input::BeginFrame();
            // The loop's own polling goes first, so the scripted pointer below overwrites whatever
            // position the real window reported. The hook is empty outside a running loop, hence
            // the test before the call.
            if (pollInput) pollInput();
            // frames_ counts finished frames, so 3 here means the press comes in the fourth one.
            if (frames_ == 3) {
                eng::Input::SetMousePosition(press);
                eng::Input::SetMouseButton(0, true);
            } else if (frames_ > 3) {
                // The button is never released, so the joystick is still held when the last frame
                // is captured, with the pointer 30 pixels right of the press.
                eng::Input::SetMousePosition(press + Vec2(30, 0));
            }
        };
        eng::SceneLoader::LoadText(world_, kScene, "runner-test.json");
    }
    eng::World& world() override { return world_; }
    void Frame(float dt) override {
        // Records the step as well as the fact that a frame ran: the tests read both the length
        // and the values of this list.
        seenFrames.push_back(dt);
        world_.Frame(dt);
        frames_++;
    }
    // The same 12 as frameLimit() and as the count the first test expects; change the three
    // together.
    bool Finished() const override { return frames_ >= 12; }
    void RequestQuit() override {}
    int64_t frameLimit() const override { return 12; }
    const std::string& screenshotPath() const override { return screenshot_; }

    // In window pixels from the bottom left. Public because the joystick checks measure from this
    // point.
    Vec2 press{135, 100};
    std::vector<float> seenFrames;

private:
    eng::World world_;
    std::string screenshot_;
    int frames_ = 0;
};

// Four bytes a pixel, rows from the top as the image file has them. A default one is 0 x 0 with no
// pixels, and At needs at least one, so the size must be checked before sampling.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // y from the bottom, as the game counts.
    const uint8_t* At(Vec2 p) const {
        // Flips the row: with h = 480, y = 0 reads row 479 and y = 479 reads row 0. Points outside
        // land on the nearest edge pixel instead of past the buffer.
        const int x = std::clamp(static_cast<int>(p.x), 0, w - 1), y = std::clamp(h - 1 - static_cast<int>(p.y), 0, h - 1);
        return &px[(static_cast<size_t>(y) * w + x) * 4];
    }
    // Bounds are cut to whole pixels and the far edge is left out, so x = 10.4 with width 50
    // visits columns 10 to 59. Parts of the rect outside the picture count edge pixels again
    // through At's clamping, so the rect should lie on the screen.
    int Count(const eng::Rect& r, bool (*test)(const uint8_t*)) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); y++)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); x++)
                if (test(At({static_cast<float>(x), static_cast<float>(y)}))) n++;
        return n;
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    int n = 0;
    // Asks for four channels whatever the file holds, which is what At's stride relies on; n
    // receives the file's own count and is not used. If the file is missing, w and h stay 0 and
    // the caller's size assertion stops the test.
    unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 4);
    if (data) {
        p.px.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

bool White(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// The low blue keeps Gold and White apart: White needs blue above 200 and Gold needs it below 110,
// so no pixel counts as both digit and coin.
bool Gold(const uint8_t* p) { return p[0] > 200 && p[1] > 120 && p[1] < 225 && p[2] < 110; }

}  // namespace

TEST(Runner, ScreenshotOfFrameNShowsTheSceneWhereItShouldBe) {
    REQUIRE_DISPLAY();
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("ice-runner-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "frame.png";
    Host host(shot.string());
    plat::LoopOptions o;
    o.window.width = kW;
    o.window.height = kH;
    o.window.vsync = false;
    bool saved = false;
    o.saveNow = [&] { saved = true; };
    ASSERT_EQ(plat::RunWindowed(host, o), 0);

    EXPECT_TRUE(saved) << "quitting saves";
    EXPECT_FALSE(host.world().onRender) << "the loop leaves the world as it found it";
    EXPECT_FALSE(host.pollInput);
    EXPECT_NE(dynamic_cast<eng::RecordingSoundBackend*>(&eng::Sound::Backend()), nullptr);
    EXPECT_NE(dynamic_cast<eng::RecordingHapticsBackend*>(&eng::Haptics::Backend()), nullptr);
    ASSERT_EQ(host.seenFrames.size(), 12u);
    for (float dt : host.seenFrames) EXPECT_FLOAT_EQ(dt, 1 / 60.0f) << "a screenshot run steps fixed frames";

    Picture pic = Load(shot);
    ASSERT_EQ(pic.w, kW);
    ASSERT_EQ(pic.h, kH);
    const Vec2 screen(kW, kH);
    eng::Camera* cam = eng::Camera::main.Get();
    ASSERT_NE(cam, nullptr);
    // Uses the window's size and the camera as the run left it, so a world point maps to the pixel
    // where the last frame drew it. Depth is dropped.
    auto project = [&](Vec3 w) {
        Vec3 s = cam->WorldToScreenPoint(w, screen);
        return Vec2(s.x, s.y);
    };

    // Ground beside the player: its green; under the player's feet but outside the body, darker.
    const uint8_t* ground = pic.At(project({-2, 0, 2}));
    EXPECT_GT(ground[1], 150);
    EXPECT_GT(ground[1], ground[0] + 40);
    // Compared with the lit ground rather than a fixed value, so the check holds whatever the
    // light does: ground at 190 needs a shadow below 161.5.
    const uint8_t* shadow = pic.At(project({0, 0, -0.3f}));
    EXPECT_LT(shadow[1], ground[1] * 0.85f) << "a contact shadow under the character";
    const uint8_t* body = pic.At(project({0, 0.6f, 0}));
    EXPECT_LT(body[1], 80) << "the character stands at the origin";

    // The HUD money label: digits, then the coin, inside its rect.
    auto* money = host.world().Find("/HUD/MoneyText")->GetComponent<eng::RectTransform>();
    // In pixels from the bottom. At half size the label is 120 x 35 with its top 10 below the
    // screen's, so y is about 480 - 10 - 35 = 435, above the limit of 384.
    const eng::Rect label = money->GetScreenRect(screen);
    ASSERT_GT(label.width, 50);
    EXPECT_GT(label.y, kH * 0.8f) << "top left of the screen";
    EXPECT_GT(pic.Count(label, White), 150);
    EXPECT_GT(pic.Count(label, Gold), 150);

    // The world-space count sits over its depot (placed so the whole board fits on the screen).
    const Vec2 over = project({2, 1.5f, 0});
    // A 50 x 30 window centred on the board, 1500 pixels, of which the strokes of "88" need fill
    // only a small part.
    EXPECT_GT(pic.Count({over.x - 25, over.y - 15, 50, 30}, White), 60);

    // The joystick: a ring where the pointer went down, the knob where it is now.
    const float radius = 80 * 0.5f;  // the reference 540 x 960 at half size
    // 37 pixels above the press, just within the outer edge of 40, where the ring's band is. The
    // knob's 30 pixels of travel stay inside that radius, so it can sit right under the pointer.
    EXPECT_TRUE(White(pic.At(host.press + Vec2(0, radius - 3)))) << "ring above the press point";
    EXPECT_TRUE(White(pic.At(host.press + Vec2(30, 0)))) << "knob under the pointer";
    EXPECT_FALSE(White(pic.At(host.press - Vec2(radius * 0.7f, 0)))) << "inside the ring, left of the knob, no white";

    // A failed run keeps its picture for a look; so does a fatal assertion, which returns before
    // this line.
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(Runner, AScreenshotThatCannotBeWrittenIsAnError) {
    REQUIRE_DISPLAY();
    Host host("/nonexistent-folder/frame.png");
    plat::LoopOptions o;
    o.window.width = kW;
    o.window.height = kH;
    ::testing::internal::CaptureStderr();
    const int code = plat::RunWindowed(host, o);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("cannot write the screenshot /nonexistent-folder/frame.png"), std::string::npos) << err;
}

TEST(Runner, WithoutADisplayItSaysSoAndExitsWithOne) {
    const char* was = std::getenv("DISPLAY");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string previous = was ? was : "";
    setenv("DISPLAY", ":4091", 1);  // a display nobody serves
    Host host("");
    ::testing::internal::CaptureStderr();
    const int code = plat::RunWindowed(host, {});
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Restored before the expectations, so later tests in this process find their display again. A
    // variable that was set but empty comes back unset.
    if (previous.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", previous.c_str(), 1);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << "the message names the way out";
    // The failure has to come before the host is asked for its first frame.
    EXPECT_TRUE(host.seenFrames.empty());
}

TEST(Runner, TheDesktopBuildRunsTheGameInTheSdlWindowLoop) {
    EXPECT_STREQ(plat::LoopName(), "sdl2-gles3");
}
