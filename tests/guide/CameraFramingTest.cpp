// The camera pulls back, within its limit, just enough to frame what matters clear of the HUD, and
// looks briefly at a zone a purchase opened out of view.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Camera.h"
#include "engine/LabelLayout.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "island/autoplay/AutoPlayer.h"
#include "island/buildings/IUnlocker.h"
#include "island/buildings/Unlocker.h"
#include "island/level/CameraFollow.h"
#include "island/level/IslandStats.h"
#include "tests/guide/GuideFixture.h"

namespace {

using eng::Vec3;

constexpr const char* kCameraScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "rotation": [65, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 58}, {"type": "CameraFollow", "offset": [0, 18, -11.5]}]}]})";

// A following camera alone in a scene, looking down at the angle the island uses.
struct CameraAlone {
    eng::World world;
    eng::GameObject* go = nullptr;
    eng::Camera* cam = nullptr;
    CameraFollow* follow = nullptr;
    CameraAlone() {
        eng::SceneLoader::LoadText(world, kCameraScene, "camera.json");
        go = world.Find("/Main Camera");
        cam = go->GetComponent<eng::Camera>();
        follow = go->GetComponent<CameraFollow>();
    }
};

TEST(CameraFraming, PullsBackJustEnoughToFrameEveryPointClearOfTheMargins) {
    CameraAlone scene;
    eng::GameObject* go = scene.go;
    eng::Camera* cam = scene.cam;
    CameraFollow* follow = scene.follow;
    const eng::Vec2 screen{540, 960};
    const float most = 1.45f;
    // A HUD across the top of the screen, short or tall (shares of the screen, y up).
    const CameraFollow::Margins plain{0.07f, 0.07f, 0.07f, {{0, 0.85f, 1, 0.15f}}},
        tallHud{0.07f, 0.07f, 0.07f, {{0, 0.78f, 1, 0.22f}}};
    // Where a point lands on the screen with the camera stretched by `s` (the engine's own
    // projection, not the one the framing works with).
    auto framed = [&](Vec3 p, float s, const CameraFollow::Margins& m) {
        go->transform()->SetPosition(follow->offset * s);
        const Vec3 sp = cam->WorldToScreenPoint(p, screen);
        const float tol = 1;
        for (const eng::Rect& r : m.blocked)
            if (sp.x > screen.x * r.x + tol && sp.x < screen.x * r.max().x - tol && sp.y > screen.y * r.y + tol &&
                sp.y < screen.y * r.max().y - tol)
                return false;
        return sp.z > 0 && sp.x >= screen.x * m.side - tol && sp.x <= screen.x * (1 - m.side) + tol &&
               sp.y >= screen.y * m.bottom - tol && sp.y <= screen.y * (1 - m.top) + tol;
    };
    enum Expect { None, Between };
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        CameraFollow::Margins margins;
        Expect expect;
    } cases[] = {
        {"nothing to frame", {}, plain, None},
        {"the player's own spot", {{0, 0, 0}}, plain, None},
        {"a building off to the side", {{0, 0, 0}, {8, 0, 2}}, plain, Between},
        {"a goal up under the HUD", {{0, 0, 9}}, plain, Between},
        {"a goal clear of a short HUD", {{0, 0, 5}}, plain, None},
        {"the same goal under a tall HUD", {{0, 0, 5}}, tallHud, Between},
        {"a zone behind the player, under the bottom edge", {{0, 0, -14}}, plain, Between},
        {"a zone across the water, beyond any pull-back", {{0, 0, 60}}, plain, None},
        {"a building near and a zone across the water", {{0, 0, 60}, {0, 0, 9}}, plain, Between},
        {"a zone near the edge of the widest view", {{0, 0, 10.5f}}, plain, Between},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float s = CameraFollow::PullBackFor(*cam, Vec3(0), follow->offset, c.points, screen.x / screen.y, most, c.margins);
        switch (c.expect) {
            case None: EXPECT_FLOAT_EQ(s, 1); break;
            case Between: {
                EXPECT_GT(s, 1);
                EXPECT_LT(s, most);
                // Every point the widest view shows is in the frame at the stretch chosen.
                bool allIn = true;
                for (const Vec3& p : c.points)
                    if (framed(p, most, c.margins)) {
                        EXPECT_TRUE(framed(p, s, c.margins)) << "in the frame at the stretch chosen";
                        allIn = allIn && framed(p, s - 0.03f, c.margins);
                    }
                EXPECT_FALSE(allIn) << "and no farther back than needed";
                break;
            }
        }
    }
    // A control in the middle of the way a point comes in: the stretch that fits lies past it, not
    // where the point is first under the control.
    const std::vector<Vec3> far{{0, 0, 9}};
    const CameraFollow::Margins gap{0.07f, 0.07f, 0.07f, {{0, 0.88f, 1, 0.12f}, {0.4f, 0.8f, 0.2f, 0.05f}}};
    const float s = CameraFollow::PullBackFor(*cam, Vec3(0), follow->offset, far, 0.5625f, most, gap);
    EXPECT_TRUE(framed(far[0], s, gap));
    EXPECT_LT(s, most);
}

// The search shares one projection per stretch among all the points; its answer must be the one
// the camera's own framing test gives point by point, for whatever way the camera is turned.
TEST(CameraFraming, TheStretchChosenAgreesWithFramingEachPointAtAnyTurn) {
    CameraAlone scene;
    eng::GameObject* go = scene.go;
    eng::Camera* cam = scene.cam;
    CameraFollow* follow = scene.follow;
    const float most = 1.45f, aspect = 0.5625f;
    const CameraFollow::Margins m{0.07f, 0.07f, 0.07f, {{0, 0.85f, 1, 0.15f}}};
    const std::vector<Vec3> points{{0, 0, 9}, {7, 0, 3}, {-6, 0, -12}, {0, 0, 60}};
    const Vec3 from(2, 0, -1);
    std::vector<float> chosen;
    for (const Vec3 turn : {Vec3(65, 0, 0), Vec3(58, 0, 0), Vec3(65, 12, 0), Vec3(70, -20, 3)}) {
        SCOPED_TRACE(turn.y);
        go->transform()->SetRotation(eng::Euler(turn));
        const float s = CameraFollow::PullBackFor(*cam, from, follow->offset, points, aspect, most, m);
        chosen.push_back(s);
        bool allBefore = true;
        for (const Vec3& p : points) {
            if (!CameraFollow::Frames(*cam, from + follow->offset * most, p, aspect, m)) continue;
            EXPECT_TRUE(CameraFollow::Frames(*cam, from + follow->offset * s, p, aspect, m));
            allBefore = allBefore && CameraFollow::Frames(*cam, from + follow->offset * (s - 0.005f), p, aspect, m);
        }
        if (s > 1 && s < most) {
            EXPECT_FALSE(allBefore) << "no farther back than needed";
        }
    }
    EXPECT_FLOAT_EQ(chosen[1], 1) << "looking flatter, everything is in the frame as set";
    EXPECT_NE(chosen.front(), chosen.back()) << "the turn changes what the frame needs";
}

class CameraOnIsland : public guidetest::GuideIsland {
protected:
    std::unique_ptr<autoplay::AutoPlayer> bot;
    void TearDown() override {
        bot.reset();
        GuideIsland::TearDown();
    }
    // The screen rects of the HUD's controls now.
    std::vector<eng::Rect> Controls() const {
        auto* ui = w->FindSystem<eng::UISystem>();
        const eng::Vec2 screen = eng::Input::screenSize();
        return ui ? eng::ScreenControls(ui->Elements(screen), screen) : std::vector<eng::Rect>{};
    }
};

TEST_F(CameraOnIsland, PullsBackSmoothlyAsTheIslandGrowsKeepsOpenZonesClearOfTheHudAndLooksAtWhatAPurchaseOpened) {
    Launch();
    bot = std::make_unique<autoplay::AutoPlayer>(1);
    w->onInput = [this] {
        eng::Input::BeginFrame();
        bot->Apply(*w);
    };
    auto* follow = Get<CameraFollow>("/Main Camera");
    auto* cam = Get<eng::Camera>("/Main Camera");
    ASSERT_TRUE(follow && cam);
    const eng::Vec2 screen = eng::Input::screenSize();
    float last = follow->pullBack, most = 1;
    int pans = 0, settledChecks = 0;
    double panStartedAt = -1, longestPan = 0, firstPurchaseAt = -1;
    bool wasPanning = false;
    for (int f = 0; f < 60 * 120; f++) {
        Frames(1);
        ASSERT_GE(follow->pullBack, 1);
        ASSERT_LE(follow->pullBack, follow->maxPullBack);
        ASSERT_LT(std::abs(follow->pullBack - last), 0.02f) << "frame " << f << ": smooth, never a jump";
        last = follow->pullBack;
        most = std::max(most, follow->pullBack);
        if (IslandStats* s = IslandStats::Find(); s && !s->purchases().empty() && firstPurchaseAt < 0)
            firstPurchaseAt = eng::Time::time();
        if (follow->panning() && !wasPanning) {
            pans++;
            panStartedAt = eng::Time::time();
            EXPECT_GE(firstPurchaseAt, 0) << "a look follows a purchase";
            // What it looks at is a zone for sale, and it was out of the frame.
            EXPECT_FALSE(CameraFollow::Frames(*cam, follow->transform()->position(), follow->panPoint(),
                                              screen.x / screen.y, follow->margins()));
        }
        if (!follow->panning() && wasPanning) longestPan = std::max(longestPan, eng::Time::time() - panStartedAt);
        wasPanning = follow->panning();
        // Once the camera has settled on a frame it can hold, no zone for sale near the player is
        // under the HUD's controls.
        const Vec3 over = follow->target->position() + follow->offset * follow->pullBack;
        const bool settled = !follow->panning() && follow->following && std::abs(follow->pullBack - follow->wantedPullBack()) < 0.005f &&
                             follow->wantedPullBack() < follow->maxPullBack && glm::distance(follow->transform()->position(), over) < 0.2f;
        if (!settled || f % 30) continue;
        const std::vector<eng::Rect> controls = Controls();
        for (Unlocker* u : w->FindObjectsOfType<Unlocker>()) {
            IUnlocker* t = u->Target();
            if (!t || t->GetCurrentMoneyAmount() <= 0) continue;
            const Vec3 p = u->transform()->position();
            const Vec3 d = p - follow->target->position();
            if (glm::length(eng::Vec2(d.x, d.z)) > follow->reachRadius) continue;
            const Vec3 sp = cam->WorldToScreenPoint(p, screen);
            settledChecks++;
            for (const eng::Rect& r : controls)
                EXPECT_FALSE(r.Contains({sp.x, sp.y})) << u->gameObject()->name << " under a control at frame " << f;
        }
    }
    EXPECT_GT(settledChecks, 0) << "the camera settled with zones near the player";
    EXPECT_GT(most, 1.05f) << "the growing island asks for a wider view";
    EXPECT_GT(pans, 0) << "a purchase that opens a zone out of view turns the camera to it";
    EXPECT_LT(longestPan, follow->panHold + 0.1) << "briefly";
    // And back over the player.
    Frames(120);
    ASSERT_FALSE(follow->panning());
    const Vec3 over = follow->target->position() + follow->offset * follow->pullBack;
    EXPECT_LT(glm::distance(follow->transform()->position(), over), 1.5f);
}

}  // namespace

namespace {

// A zone for sale placed, by moving the player, where the plain view would put it under a control
// along the top of the screen: the camera pulls back until it is clear.
TEST_F(CameraOnIsland, PullsBackUntilAZoneUnderTheHudIsClearOfIt) {
    Launch();
    auto* follow = Get<CameraFollow>("/Main Camera");
    auto* cam = Get<eng::Camera>("/Main Camera");
    ASSERT_TRUE(follow && cam);
    ASSERT_LT(FramesUntil([&] { return follow->following; }, 60 * 20), 60 * 20);
    Unlocker* zone = nullptr;
    for (Unlocker* u : w->FindObjectsOfType<Unlocker>())
        if (IUnlocker* t = u->Target(); t && t->GetCurrentMoneyAmount() > 0) zone = u;
    ASSERT_TRUE(zone);
    const auto* box = zone->GetComponent<eng::BoxCollider>();
    const Vec3 middle = box ? zone->transform()->TransformPoint(box->center) : zone->transform()->position();
    const eng::Vec2 screen = eng::Input::screenSize();
    struct Case {
        const char* what;
        eng::Vec2 at;  // where on the 540 x 960 screen the plain view shows the zone (y up)
    } cases[] = {
        {"under the wallet", {120, 905}},
        {"under the ride button", {462, 890}},
        {"under the settings button", {488, 788}},
    };
    eng::GameObject* player = Go("/Player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ground the plain view shows there, seen from the player.
        follow->transform()->SetPosition(follow->target->position() + follow->offset);
        const eng::Ray ray = cam->ScreenToWorldRay(c.at, screen);
        const Vec3 ground = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
        player->transform()->SetPosition(Vec3(middle.x, 0, middle.z) - (ground - follow->target->position()) * Vec3(1, 0, 1));
        Frames(1);
        auto underAControl = [&] {
            const Vec3 sp = cam->WorldToScreenPoint(middle, screen);
            for (const eng::Rect& r : Controls())
                if (r.Contains({sp.x, sp.y})) return true;
            return false;
        };
        // The plain view would hide it: that is the case.
        const Vec3 camAt = follow->transform()->position();
        follow->transform()->SetPosition(follow->target->position() + follow->offset);
        ASSERT_TRUE(underAControl()) << "the plain view hides the zone";
        follow->transform()->SetPosition(camAt);
        Frames(60 * 4);
        EXPECT_GT(follow->pullBack, 1.02f);
        EXPECT_FALSE(underAControl());
    }
}

}  // namespace

