// The shipped island drawn in a real window, as a new player sees it: the guide's arrow and edge
// marker show in the picture, and no world label ever shows through the wallet's panel. Each check
// draws the frame twice, with and without the thing it is about, and compares the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Display.h"
#include "engine/Camera.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "island/autoplay/AutoPlayer.h"
#include "island/guide/Guide.h"
#include "island/level/CameraFollow.h"
#include "island/level/IslandStats.h"
#include "platform/gl/GlUtil.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/sdl/Window.h"
#include "tests/guide/GuideFixture.h"

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr int kW = 270, kH = 480;  // half the phone size: the same picture, four times fewer pixels

class IslandPicture : public guidetest::GuideIsland {
protected:
    static void SetUpTestSuite() {
        if (!testing_display::Available()) return;
        plat::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        window_ = std::make_unique<plat::Window>(o);
        renderer_ = std::make_unique<plat::Renderer>(plat::FindUiFont());
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        window_.reset();
    }
    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(window_);
        ASSERT_EQ(window_->drawableSize(), Vec2(kW, kH)) << "Xvfb has no high-DPI scale";
        GuideIsland::SetUp();
        eng::Input::SetScreenSize({kW, kH});
    }
    void TearDown() override {
        bot.reset();
        GuideIsland::TearDown();
    }

    // The island with the game's own player at the stick.
    void LaunchPlayed() {
        Launch();
        bot = std::make_unique<autoplay::AutoPlayer>(1);
        w->onInput = [this] {
            eng::Input::BeginFrame();
            bot->Apply(*w);
        };
    }

    std::vector<uint8_t> Draw() {
        plat::RenderFrame f;
        f.screen = {kW, kH};
        collector_.Collect(*w, f.screen, f);
        renderer_->Draw(f);
        std::vector<uint8_t> px = plat::ReadPixels(kW, kH);
        // ICE_TEST_PICTURES=dir keeps every picture for a look by eye.
        if (const char* dir = std::getenv("ICE_TEST_PICTURES"))
            plat::WritePng(std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                               std::to_string(picture_++) + ".png",
                           kW, kH, px);
        window_->Swap();
        return px;
    }
    // The frame drawn as it is and with `hide` applied (undone after).
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> DrawWithAndWithout(const std::function<void(bool)>& hide) {
        std::vector<uint8_t> with = Draw();
        hide(true);
        std::vector<uint8_t> without = Draw();
        hide(false);
        return {std::move(with), std::move(without)};
    }
    // Pixels inside `r` (screen pixels, y up) that differ between two pictures, and how many of
    // those are in the guide's amber in the first.
    struct Diff {
        int changed = 0, amber = 0;
        Vec2 low{1e9f}, high{-1e9f};
    };
    static Diff Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, eng::Rect r) {
        Diff d;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(kH, static_cast<int>(r.max().y)); y++)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(kW, static_cast<int>(r.max().x)); x++) {
                const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4;
                if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) <= 24) continue;
                d.changed++;
                d.low = glm::min(d.low, Vec2(x, y));
                d.high = glm::max(d.high, Vec2(x, y));
                // #FFB300 under the scene's light and shading: strong red, middling green, little blue.
                if (a[i] > 170 && a[i + 1] > 90 && a[i + 1] < 215 && a[i + 2] < 90) d.amber++;
            }
        return d;
    }
    static constexpr eng::Rect kWholeScreen{0, 0, kW, kH};

    std::unique_ptr<autoplay::AutoPlayer> bot;
    plat::SceneCollector collector_;
    int picture_ = 0;
    static inline std::unique_ptr<plat::Window> window_;
    static inline std::unique_ptr<plat::Renderer> renderer_;
};

TEST_F(IslandPicture, TheGuideArrowShowsAtThePlayersFeetOnceTheFirstMineIsBought) {
    LaunchPlayed();
    const int limit = 60 * 30;
    ASSERT_LT(FramesUntil([] {
        const IslandStats* s = IslandStats::Find();
        return s && !s->purchases().empty() && s->purchases().front().what == "mine-1";
    }, limit), limit);
    Guide* guide = Guide::instance.Get();
    ASSERT_TRUE(guide);
    ASSERT_LT(FramesUntil([&] { return guide->arrowShown(); }, 120), 120);
    Frames(20);
    ASSERT_TRUE(guide->arrowShown());
    eng::GameObject* arrow = guide->arrow->gameObject();
    const auto [with, without] = DrawWithAndWithout([&](bool hide) { arrow->SetActive(!hide); });
    // Where the arrow stands on the screen, with room for its length either way.
    eng::Camera* cam = eng::Camera::main.Get();
    const Vec3 at = cam->WorldToScreenPoint(guide->arrow->position(), {kW, kH});
    const Diff d = Compare(with, without, {at.x - 30, at.y - 30, 60, 60});
    EXPECT_GT(d.changed, 60) << "the arrow is drawn where it stands";
    EXPECT_GT(d.amber, d.changed / 2) << "in its amber";
    EXPECT_EQ(Compare(with, without, kWholeScreen).changed, d.changed) << "and nowhere else";
}

TEST_F(IslandPicture, TheEdgeMarkerShowsAtTheScreensEdgeWhileTheGoalIsOffIt) {
    Launch();
    auto* follow = Get<CameraFollow>("/Main Camera");
    ASSERT_LT(FramesUntil([&] { return follow->following; }, 60 * 20), 60 * 20);
    Guide* guide = Guide::instance.Get();
    ASSERT_TRUE(guide && guide->goal());
    struct Case {
        const char* what;
        Vec3 goalFromPlayer;
        bool left;  // the marker on the left half of the screen
    } cases[] = {
        {"the goal far to the left", {-20, 0, 0}, true},
        {"the goal far to the right", {20, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Go("/Player")->transform()->SetPosition(guide->goal()->position - c.goalFromPlayer);
        Frames(90);
        ASSERT_TRUE(guide->markerShown());
        eng::GameObject* marker = guide->marker->gameObject();
        const auto [with, without] = DrawWithAndWithout([&](bool hide) { marker->SetActive(!hide); });
        const Diff d = Compare(with, without, kWholeScreen);
        EXPECT_GT(d.changed, 300) << "the marker is drawn";
        EXPECT_GT(d.amber, d.changed / 2) << "in the guide's amber";
        // Whole, near the edge on the goal's side.
        const float nearEdge = kW * 0.3f;
        if (c.left) {
            EXPECT_GE(d.low.x, 1);
            EXPECT_LT(d.high.x, nearEdge);
        } else {
            EXPECT_LE(d.high.x, kW - 2);
            EXPECT_GT(d.low.x, kW - nearEdge);
        }
    }
}

TEST_F(IslandPicture, NoWorldLabelShowsThroughTheWalletAcrossTheFirstTwoMinutes) {
    LaunchPlayed();
    auto* ui = w->FindSystem<eng::UISystem>();
    auto* wallet = Get<eng::RectTransform>("/UI/Money");
    ASSERT_TRUE(ui && wallet);
    int labelsNear = 0;
    for (int f = 0; f < 60 * 120; f += 30) {
        Frames(30);
        const eng::Rect panel = wallet->GetScreenRect({kW, kH});
        // The boards drawn now, and whether any stands near the panel (else this frame proves little).
        std::vector<eng::Canvas*> boards;
        for (eng::Canvas* c : w->FindObjectsOfType<eng::Canvas>())
            if (c->renderMode == eng::RenderMode::WorldSpace && c->isRootCanvas() && c->isActiveAndEnabled())
                boards.push_back(c);
        for (const eng::UIElement& e : ui->Elements({kW, kH}))
            if (e.canvas && e.canvas->renderMode == eng::RenderMode::WorldSpace && e.bounds.y < panel.max().y + 40 &&
                e.bounds.max().y > panel.y - 40 && e.bounds.x < panel.max().x + 40)
                labelsNear++;
        const auto [with, without] = DrawWithAndWithout([&](bool hide) {
            for (eng::Canvas* c : boards) c->SetEnabled(!hide);
        });
        const eng::Rect inside{panel.x + 1, panel.y + 1, panel.width - 2, panel.height - 2};
        EXPECT_EQ(Compare(with, without, inside).changed, 0) << "a world label shows in the wallet at " << eng::Time::time() << " s";
    }
    EXPECT_GT(labelsNear, 0) << "some label came near the wallet, and kept out of it";
}

}  // namespace
