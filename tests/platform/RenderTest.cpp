// The renderer under a real GL ES 3 context (Xvfb + Mesa when there is no desktop): what lands in
// the picture, by pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Display.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyStyle.h"
#include "island/upgrades/UpgradeCardIndividual.h"
#include "platform/gl/GlUtil.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/sdl/Window.h"

using namespace plat;
using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {

constexpr int kW = 270, kH = 480;  // half the phone size: the same picture, four times fewer pixels

// Ints rather than bytes, so that a failure message prints the channels as numbers and not as
// characters.
struct Pixel {
    int r, g, b;
};

// One window and one renderer serve the whole suite, while the pixels and the picture counter
// belong to the single test. A test fills a RenderFrame, hands it to Draw, then reads the result
// with At and the counters with Stats.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!testing_display::Available()) return;
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        // The window comes first because the renderer works in its GL context. TearDownTestSuite
        // lets them go in the opposite order, so the renderer is destroyed while that context
        // still exists.
        window_ = std::make_unique<Window>(o);
        renderer_ = std::make_unique<Renderer>(FindUiFont());
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        window_.reset();
    }
    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(window_);
        screen_ = window_->drawableSize();
        // At and ReadPixels index the picture by kW and kH, so a drawable of another size would
        // make each pixel position in these tests wrong.
        ASSERT_EQ(screen_, Vec2(kW, kH)) << "Xvfb has no high-DPI scale";
    }

    // A camera high above the origin looking down at 50 degrees, as the game's follow camera.
    WorldPass Pass() {
        // This world lives just for the call. The pass takes the camera's matrices, position and
        // background, and needs no camera object afterwards.
        eng::World world;
        auto* go = world.CreateGameObject("Camera");
        // The view's centre line meets the ground at the origin: from a height of 10, looking down
        // at 50 degrees, it travels 10 / tan 50° = 8.39 forward, which cancels the -8.4.
        go->transform()->localPosition = {0, 10, -8.4f};
        go->transform()->localRotation = eng::Euler({50, 0, 0});
        auto* cam = go->AddComponent<eng::Camera>();
        WorldPass p;
        p.view = cam->worldToCameraMatrix();
        p.projection = cam->projectionMatrix(screen_.x / screen_.y);
        p.cameraPosition = go->transform()->position();
        p.background = {0.1f, 0.1f, 0.4f};
        return p;
    }
    // Gives the screen position of a world point, y up, as At expects. Dividing by w gives -1..1
    // across the view, which is then stretched to pixels: 0, 0 lands on 135, 240. The point must
    // lie in front of the camera, or the division mirrors it.
    Vec2 Project(const WorldPass& p, Vec3 w) {
        eng::Vec4 c = p.projection * p.view * eng::Vec4(w, 1);
        return {(c.x / c.w * 0.5f + 0.5f) * screen_.x, (c.y / c.w * 0.5f + 0.5f) * screen_.y};
    }

    void Draw(const RenderFrame& f) {
        // Cleared for each picture, so the counts a test reads afterwards belong to its last Draw
        // alone.
        Stats().Reset();
        renderer_->Draw(f);
        // Read before the swap, because the back buffer's contents are not defined after it.
        pixels_ = ReadPixels(kW, kH);
        // ICE_TEST_PICTURES=dir keeps every picture for a look by eye.
        if (const char* dir = std::getenv("ICE_TEST_PICTURES"))
            WritePng(std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                         std::to_string(picture_++) + ".png",
                     kW, kH, pixels_);
        window_->Swap();
    }
    // y counted from the bottom, like the game's screen coordinates.
    Pixel At(Vec2 p) const {
        // The stored picture has its top row first, so y is turned over: y 0 reads row 479 and y
        // 477 reads row 2. Fractions are cut off, and the point must lie inside the picture.
        const int x = static_cast<int>(p.x), y = kH - 1 - static_cast<int>(p.y);
        const uint8_t* q = &pixels_[(static_cast<size_t>(y) * kW + x) * 4];
        return {q[0], q[1], q[2]};
    }
    RenderFrame Frame() {
        RenderFrame f;
        f.screen = screen_;
        return f;
    }

    static inline std::unique_ptr<Window> window_;
    static inline std::unique_ptr<Renderer> renderer_;
    Vec2 screen_{kW, kH};
    // The last picture drawn, four bytes to a pixel. The next Draw replaces it, so a test that
    // compares two pictures keeps its own copy or its own samples.
    std::vector<uint8_t> pixels_;
    int picture_ = 0;
};

// Scales first and moves second, so pos is the centre in world units whatever the scale, and the
// matrix's last column is pos itself.
MeshInstance Placed(Vec3 pos, Vec3 scale, Color c) {
    MeshInstance m;
    m.model = glm::scale(glm::translate(eng::Mat4(1), pos), scale);
    m.color = c;
    return m;
}

const Color kGround{0.45f, 0.75f, 0.35f};

void ExpectNear(Pixel p, Color c, float share, const char* what) {
    EXPECT_NEAR(p.r, c.r * 255, c.r * 255 * share + 4) << what;
    EXPECT_NEAR(p.g, c.g * 255, c.g * 255 * share + 4) << what;
    EXPECT_NEAR(p.b, c.b * 255, c.b * 255 * share + 4) << what;
}

}  // namespace

TEST_F(RenderTest, GroundShowsItsColourAndTheSkyAroundIt) {
    RenderFrame f = Frame();
    f.passes.push_back(Pass());
    f.passes[0].Of(Primitive::Plane).push_back(Placed({0, 0, 0}, {1, 1, 1}, kGround));
    Draw(f);
    // The plane spans 10 x 10 around the origin, which the camera looks at.
    ExpectNear(At(Project(f.passes[0], {0, 0, 0})), kGround, 0.12f, "a lit top face keeps about its colour");
    // A point in the top left corner, 2 pixels in, where the ground plane does not reach.
    ExpectNear(At({2, kH - 3.0f}), f.passes[0].background, 0.02f, "above the horizon: the camera's background");
}

TEST_F(RenderTest, MeltAndFireChangeHowABlockLooks) {
    struct Case {
        const char* name;
        float melt, fire;
    };
    // The order matters: the checks below read centre and top by index, 0 for solid, 1 for melting
    // and 2 for burning.
    const Case cases[] = {{"solid", 0, 0}, {"melting", 0.9f, 0}, {"burning", 0, 1}};
    const Color ice{0.75f, 0.9f, 1.0f};
    std::vector<Pixel> centre, top;
    for (const Case& c : cases) {
        RenderFrame f = Frame();
        f.passes.push_back(Pass());
        // Nearly black, about 25 of 255, so that whatever shows through or beside the bright ice
        // pulls the reading down clearly.
        f.passes[0].Of(Primitive::Plane).push_back(Placed({0, 0, 0}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}));
        // One unit tall with its centre at 0.5, so the solid block stands exactly on the ground.
        MeshInstance block = Placed({0, 0.5f, 0}, {1.6f, 1, 1.6f}, ice);
        block.melt = c.melt;
        block.fire = c.fire;
        f.passes[0].Of(Primitive::Box).push_back(block);
        Draw(f);
        centre.push_back(At(Project(f.passes[0], {0, 0.6f, 0})));
        // Chosen to notice lost height. The camera's ray through this point meets the solid
        // block's top just before the back edge at z 0.8, and crosses that edge at a height of
        // about 0.88. A block that has sunk lower than that is missed, and the ray goes on to the
        // dark ground.
        top.push_back(At(Project(f.passes[0], {0, 0.98f, 0.7f})));
    }
    // Solid ice over a dark ground is bright; melting lets the dark ground through.
    EXPECT_GT(centre[0].b, 200);
    EXPECT_LT(centre[1].b, centre[0].b - 60) << "a melting block turns see-through";
    // A melting block also shrinks: near its old back edge there is ground now.
    EXPECT_LT(top[1].b, 60) << "a melting block loses height";
    // The control for the check above: the same point is bright on the solid block, so the dark
    // reading comes from melting and not from a badly placed sample.
    EXPECT_GT(top[0].b, 200);
    // Fire adds orange: red rises over blue.
    EXPECT_GT(centre[2].r - centre[2].b, centre[0].r - centre[0].b + 30) << "a burning block glows orange";
    // Together with the check before it, this bounds the glow from both sides: enough red to
    // notice, but never more than the blue.
    EXPECT_GT(centre[2].b, centre[2].r) << "a fire inside warms the ice but it still reads as ice, not clay";
}

TEST_F(RenderTest, ManyObjectsTakeOneDrawCallPerPrimitiveKind) {
    RenderFrame f = Frame();
    f.passes.push_back(Pass());
    auto& p = f.passes[0];
    p.Of(Primitive::Plane).push_back(Placed({0, 0, 0}, {1, 1, 1}, kGround));
    // A grid of 20 by 20, 400 boxes, from -2.5 to 2.25 each way.
    for (int x = -10; x < 10; x++)
        for (int z = -10; z < 10; z++) p.Of(Primitive::Box).push_back(Placed({x * 0.25f, 0.1f, z * 0.25f}, {0.2f, 0.2f, 0.2f}, {1, 1, 1}));
    for (int i = 0; i < 50; i++) {
        // All within the portrait view: what the camera cannot see is not drawn.
        MeshInstance m = Placed({i * 0.06f - 1.5f, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, {1, 1, 1, 0.5f});  // see-through
        // Half transparent, so the spheres go through the see-through draw, one of the seven
        // counted below.
        p.Of(Primitive::Sphere).push_back(m);
        // All cones have one size on purpose. Round copies of mixed sizes are split between the
        // full and the small mesh, which would add a draw.
        p.Of(Primitive::Cone).push_back(Placed({i * 0.06f - 1.5f, 0.8f, 1}, {0.2f, 0.2f, 0.2f}, {1, 0.5f, 0}));
    }
    for (int i = 0; i < 30; i++) {
        p.shadows.push_back({{i * 0.2f - 3, 0, -1}, 0.3f, 0.5f});
        p.particles.push_back({{i * 0.2f - 3, 1, -1}, 0.2f, {1, 1, 1, 1}});
    }
    UiRectCommand r;
    r.rect = {10, 10, 50, 50};
    for (int i = 0; i < 20; i++) f.AddRect(r);
    Draw(f);
    // plane, boxes, cones, see-through spheres, shadows, particles, the whole UI.
    EXPECT_EQ(Stats().drawCalls, 7);
    // In the order of the list above: the plane, the boxes, 50 cones, 50 spheres, the shadows, the
    // particles, and a single 1 for the UI, since its 20 rects are counted as one instance. That
    // makes 562.
    EXPECT_EQ(Stats().instances, 1 + 400 + 50 + 50 + 30 + 30 + 1);
}

TEST_F(RenderTest, MoreCopiesThanOneDrawHoldsAreEachDrawnWhereTheyStandInTheirOwnColour) {
    // 576 boxes: more than one uniform block holds on any driver, so the kind takes two draws and
    // the second reads its copies from further on in the buffer. A copy read from the wrong place
    // shows its neighbour's colour, or nothing.
    RenderFrame f = Frame();
    f.passes.push_back(Pass());
    auto& p = f.passes[0];
    const int side = 24;
    // A scattered but repeatable choice of colour, so the check can work it out again from the
    // index alone. The product wraps at 32 bits and one bit of it decides: 0 and 1 come out green,
    // 2 comes out red. With a regular pattern, a copy read from the wrong place could still happen
    // to match.
    auto red = [](int i) { return ((static_cast<uint32_t>(i) * 2654435761u) >> 9) & 1; };
    for (int i = 0; i < side * side; i++) {
        // Centres the grid on the origin: columns 0 and 23 stand at -1.15 and 1.15. Boxes 0.09
        // wide every 0.1 leave a narrow gap between neighbours.
        const Vec3 at((i % side - side / 2) * 0.1f + 0.05f, 0.05f, (i / side - side / 2) * 0.1f + 0.05f);
        p.Of(Primitive::Box).push_back(Placed(at, Vec3(0.09f), red(i) ? Color{1, 0, 0} : Color{0, 1, 0}));
    }
    Draw(f);
    EXPECT_EQ(Stats().instances, side * side);
    // A lower bound, because how many copies fit in one uniform block depends on the driver.
    EXPECT_GE(Stats().drawCalls, 2);
    int wrong = 0;
    for (int i = 0; i < side * side; i++) {
        const MeshInstance& m = p.Of(Primitive::Box)[static_cast<size_t>(i)];
        // The last column of the model matrix is the box's centre, and 0.045 is half its height,
        // so the sample lies in the middle of the top face.
        const Pixel px = At(Project(p, Vec3(m.model[3]) + Vec3(0, 0.045f, 0)));
        const bool ok = red(i) ? px.r > px.g + 60 : px.g > px.r + 60;
        // Counts each wrong box but describes only the first five, so a broken offset does not
        // flood the log with hundreds of lines.
        if (!ok && wrong++ < 5) ADD_FAILURE() << "box " << i << " shows " << px.r << "," << px.g << "," << px.b;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RenderTest, RoundCopiesAFewPixelsAcrossTakeTheSmallMeshAndStillShowWhereTheyStand) {
    // Per round kind: a big solid copy (full mesh), two small solid ones (small mesh, their own draw
    // after the full one in the same buffer), and a small see-through one (full mesh: one draw keeps
    // see-through copies far to near). Each in its own colour, so a copy read from another draw's
    // place shows the wrong one.
    const Primitive kinds[] = {Primitive::Sphere, Primitive::Cylinder, Primitive::Cone, Primitive::Capsule};
    for (Primitive kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Taken from the meshes themselves, so the expected totals follow a change in how finely a
        // shape is divided.
        const int64_t full = static_cast<int64_t>(BuildPrimitive(kind, Detail::Full).indices.size() / 3);
        const int64_t small = static_cast<int64_t>(BuildPrimitive(kind, Detail::Small).indices.size() / 3);
        // The totals below can tell the two meshes apart only if their triangle counts differ.
        ASSERT_LT(small, full);
        RenderFrame f = Frame();
        f.passes.push_back(Pass());
        auto& p = f.passes[0];
        struct Copy {
            Vec3 at;
            float size;
            Color color;
        };
        // Each colour fills a single channel, so the strongest channel of a pixel names the copy
        // it came from. The first copy is ten times the size of the others.
        const Copy copies[] = {{{-1.2f, 1.5f, 0}, 3, {1, 0, 0}},
                               {{1.6f, 0.3f, 0}, 0.3f, {0, 1, 0}},
                               {{1.6f, 0.3f, -1.5f}, 0.3f, {0, 0, 1}}};
        for (const Copy& c : copies) p.Of(kind).push_back(Placed(c.at, Vec3(c.size), c.color));
        // Kept out of copies because its colour blends with what lies behind it. It takes part in
        // the counts only.
        p.Of(kind).push_back(Placed({1.6f, 0.3f, 1.5f}, Vec3(0.3f), {1, 1, 1, 0.5f}));
        Draw(f);
        // The full mesh is used twice, by the big copy and the see-through one, and the small mesh
        // twice, by the two small solid copies. If the see-through copy took the small mesh, the
        // sum would be full + 3 * small.
        EXPECT_EQ(Stats().triangles, 2 * full + 2 * small);
        // One draw for the solid full mesh, one for the solid small mesh and one for the
        // see-through copy.
        EXPECT_EQ(Stats().drawCalls, 3);
        for (const Copy& c : copies) {
            const Pixel px = At(Project(p, c.at));
            const int want = c.color.r > 0 ? px.r : c.color.g > 0 ? px.g : px.b;
            // In whole numbers this means the copy's own channel is at least as strong as the
            // other two; a tie passes, and the floor of 100 below rejects a tie in near darkness.
            EXPECT_GT(want, std::max({px.r, px.g, px.b}) - 1)
                << "copy at " << c.at.x << "," << c.at.z << " shows " << px.r << "," << px.g << "," << px.b;
            EXPECT_GT(want, 100);
        }
    }
}

TEST_F(RenderTest, OnlyWhatTheCameraCanSeeIsHandedToTheDriver) {
    struct Case {
        const char* name;
        Vec3 at;
        float size;
        bool drawn;
    };
    // The last two cases guard against culling by the centre alone. The box at x 3.2 is 2 wide, so
    // its near side stands at 2.2 and reaches into the picture though its centre does not.
    const Case cases[] = {
        {"in the middle of the view", {0, 0.5f, 0}, 0.5f, true},
        {"behind the camera", {0, 10, -20}, 0.5f, false},
        {"far to the side", {30, 0.5f, 0}, 0.5f, false},
        {"beyond the far side but large enough to reach into view", {0, 0.5f, -14}, 12, true},
        {"centre off screen, edge on it", {3.2f, 0.5f, 0}, 2, true},
    };
    for (const Case& c : cases) {
        RenderFrame f = Frame();
        f.passes.push_back(Pass());
        f.passes[0].Of(Primitive::Box).push_back(Placed(c.at, Vec3(c.size), {1, 1, 1}));
        Draw(f);
        // Checks the count and not the pixels, since a box outside the view leaves the same
        // picture whether or not it was handed over.
        EXPECT_EQ(Stats().instances, c.drawn ? 1 : 0) << c.name;
    }
}

TEST_F(RenderTest, ContactShadowDarkensTheGroundUnderItsCentreOnly) {
    RenderFrame f = Frame();
    f.passes.push_back(Pass());
    f.passes[0].Of(Primitive::Plane).push_back(Placed({0, 0, 0}, {1, 1, 1}, kGround));
    f.passes[0].shadows.push_back({{0, 0, 0}, 1.0f, 0.5f});
    Draw(f);
    const Pixel under = At(Project(f.passes[0], {0, 0, 0}));
    // Far outside the shadow but on the same plane in the same picture, so the light is alike at
    // both points and the comparison measures the shadow alone.
    const Pixel beside = At(Project(f.passes[0], {2.5f, 0, 0}));
    EXPECT_LT(under.g, beside.g * 0.7f);
    ExpectNear(beside, kGround, 0.12f, "outside the blob the ground is untouched");
}

TEST_F(RenderTest, FillsShowTheirShareOfTheRect) {
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
        int origin;
        Vec2 filled, empty;  // points as fractions of the rect
    };
    // The points keep well away from the edge of the fill. From the top, 0.3 fills everything
    // above 0.7 of the height, so 0.85 is in and 0.5 is out. Three quarters clockwise from the
    // bottom cover bottom left, top left and top right; the filled point lies in the last of these
    // and the empty one in the quarter left over.
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0.5f, 0, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"vertical from the top", FillMethod::Vertical, 0.3f, 1, {0.5f, 0.85f}, {0.5f, 0.5f}},
        // Clockwise from the bottom: a quarter covers the bottom-left sector.
        {"radial quarter", FillMethod::Radial360, 0.25f, 0, {0.3f, 0.2f}, {0.7f, 0.2f}},
        {"radial three quarters", FillMethod::Radial360, 0.75f, 0, {0.7f, 0.8f}, {0.7f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame f = Frame();
        UiRectCommand r;
        r.rect = {35, 140, 200, 200};
        r.color = {1, 0, 0, 1};
        r.fill = c.method;
        r.fillAmount = c.amount;
        r.fillOrigin = c.origin;
        f.AddRect(r);
        Draw(f);
        // Turns a fraction of the rect into a screen point: 0.25, 0.5 becomes 35 + 50, 140 + 100,
        // which is 85, 240.
        auto at = [&](Vec2 k) { return At({r.rect.x + k.x * r.rect.w, r.rect.y + k.y * r.rect.h}); };
        EXPECT_GT(at(c.filled).r, 200);
        EXPECT_LT(at(c.empty).r, 30);
    }
}

TEST_F(RenderTest, LabelDrawsItsDigitsAndTheCoin) {
    RenderFrame f = Frame();
    UiRectCommand panel;
    panel.rect = {20, 380, 230, 70};
    panel.color = {0.1f, 0.1f, 0.1f, 1};
    f.AddRect(panel);
    UiTextCommand t;
    t.rect = panel.rect;
    // Two runs: the digits, then an empty text whose second value is 0 instead of -1, which puts
    // the coin there.
    t.runs = {{"140", -1}, {"", 0}};
    t.fontSize = 44;
    t.color = {1, 1, 1, 1};
    // Starts the digits at the panel's left edge, so that 20 + w below is where they end and the
    // coin begins.
    t.align = TextAlign::Left;
    f.AddText(t);
    Draw(f);
    // Measured without the coin's run and at the label's own font size, otherwise the boundary
    // between digits and coin would be off.
    const float w = renderer_->font().Measure({{"140", -1}}, 44);
    int white = 0, gold = 0, whiteRightOfDigits = 0;
    for (int y = 380; y < 450; y++)
        for (int x = 20; x < 250; x++) {
            Pixel p = At({static_cast<float>(x), static_cast<float>(y)});
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                white++;
                // Four pixels of slack leave out the soft edge of the last digit.
                if (x > 20 + w + 4) whiteRightOfDigits++;
            }
            if (p.r > 200 && p.g > 120 && p.g < 220 && p.b < 110 && x > 20 + w) gold++;
        }
    EXPECT_GT(white, 300) << "the digits are drawn";
    EXPECT_LT(whiteRightOfDigits, 20) << "nothing white after the digits but the coin's shine";
    EXPECT_GT(gold, 400) << "the coin follows the digits";
}

// The shipped character walking, seen from the side by a camera that walks along with it: half a
// stride apart, the picture changes where the legs are, far more than at the head.
TEST_F(RenderTest, TwoFramesOfAWalkDifferAtTheLegs) {
    eng::World world;
    eng::SceneLoader::LoadText(world, R"({"objects": [
      {"name": "Sun", "rotation": [50, -30, 0], "components": [{"Light": {"type": "directional"}}]},
      {"name": "Templates", "active": false, "children": [{"name": "Dust"}]},
      {"name": "Player", "children": [
        {"include": "parts/player.json"},
        {"name": "Camera", "tag": "MainCamera", "position": [7, 1, 0], "rotation": [0, -90, 0],
         "components": [{"type": "Camera", "fieldOfView": 30, "clearColor": "#E8F4FF"}]}]}]})",
                               ICE_SOURCE_DIR "/assets/scenes/walk-picture-test.json");
    // The camera is a child of the player, so moving the player moves both, and the character
    // stays at the same place in the picture.
    eng::Transform* player = world.Find("/Player")->transform();
    auto* animator = world.Find("/Player/Char")->GetComponent<eng::Animator>();
    // Set before the first frame, so all the steps of both walks are taken in this state.
    animator->SetInteger("movementState", 1);
    SceneCollector collector;
    // Walks on from wherever the last call stopped, so the call for 0.55 has to come before the
    // one for 1.65.
    auto walkTo = [&](float z) {
        for (int f = 0; f < 20; f++) {
            // Dividing what is left by the frames left gives equal steps and ends on z: from 0 to
            // 0.55 each frame moves 0.0275, and the last one divides by 1.
            player->localPosition.z += (z - player->localPosition.z) / static_cast<float>(20 - f);
            world.Frame(1 / 60.0f);
        }
        RenderFrame f = Frame();
        collector.Collect(world, screen_, f);
        Draw(f);
        // Returns a copy, which the next Draw does not overwrite.
        return pixels_;
    };
    // The walk's loop is two steps over 2.2 units: a quarter and three quarters put each foot ahead once.
    const std::vector<uint8_t> a = walkTo(0.55f), b = walkTo(1.65f);
    eng::Camera* cam = eng::Camera::main.Get();
    ASSERT_NE(cam, nullptr);
    // Counts the pixels that differ in a band from y0 to y1 above the player's position and 0.7 to
    // either side. The position after the second walk serves both pictures, because the camera has
    // moved along with the player.
    auto changed = [&](float y0, float y1) {
        const Vec3 c = player->position();
        const Vec3 lo = cam->WorldToScreenPoint(c + Vec3(0, y0, 0.7f), screen_);
        const Vec3 hi = cam->WorldToScreenPoint(c + Vec3(0, y1, -0.7f), screen_);
        int n = 0;
        // The lower and higher of the two corners are sorted here, because which one lands further
        // left depends on the way the camera faces.
        for (int y = static_cast<int>(std::min(lo.y, hi.y)); y < static_cast<int>(std::max(lo.y, hi.y)); y++)
            for (int x = static_cast<int>(std::min(lo.x, hi.x)); x < static_cast<int>(std::max(lo.x, hi.x)); x++) {
                const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4;
                if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60) n++;
            }
        return n;
    };
    // Both bands are half a unit high and equally wide, so their counts can be compared directly.
    const int legs = changed(0, 0.5f), head = changed(1.5f, 2.0f);
    EXPECT_GT(legs, 300) << "the legs have changed places";
    EXPECT_GT(legs, 4 * head) << "the head stays about where it was (" << head << " pixels changed)";
}

// An upgrade card's price in the money style: drawn in the unaffordable colour while the wallet is
// short, in the plain one once it covers the price.
TEST_F(RenderTest, ACardPriceTheWalletCannotCoverIsDrawnInTheUnaffordableColour) {
    eng::World world;
    eng::SceneLoader::LoadText(world, R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "clearColor": "#2E6FD8"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Wallet", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}, {"type": "MoneyManager"}]},
        {"name": "Card", "components": [
          {"type": "RectTransform", "sizeDelta": [200, 200]},
          {"type": "UpgradeCardIndividual", "UIText": "./Price", "buttonImage": "./Icon", "levelText": "./Level",
           "maxValue": 5, "moneyStyle": true}],
         "children": [{"name": "Price", "components": [
           {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [180, 60]},
           {"type": "Text", "text": "", "fontSize": 48}]},
          {"name": "Icon", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "Level", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]}]})",
                               "card-price-test.json");
    // The wallet and the card stay in one world for both pictures, so the second also shows that
    // the colour changes back once the money suffices.
    auto* wallet = world.Find("/UI/Wallet")->GetComponent<MoneyManager>();
    auto* card = world.Find("/UI/Card")->GetComponent<UpgradeCardIndividual>();
    SceneCollector collector;
    // The money is set first, then the card is rebuilt at a price of 40 and a frame is run, so the
    // picture shows the colour chosen for this amount.
    auto countPrice = [&](int money) {
        wallet->money = money;
        card->Rebuild(1, 40);
        world.Frame(1 / 60.0f);
        RenderFrame f = Frame();
        collector.Collect(world, screen_, f);
        Draw(f);
        int red = 0, white = 0;
        const eng::Color bad = MoneyStyle::kUnaffordable;
        // The whole screen can be searched: the icon and the level are inactive, and the blue
        // clear colour falls in neither count.
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const Pixel p = At({static_cast<float>(x), static_cast<float>(y)});
                // Close to the colour in all three channels, which leaves out the blended pixels
                // at the letters' edges.
                if (std::abs(p.r - bad.r * 255) < 30 && std::abs(p.g - bad.g * 255) < 30 && std::abs(p.b - bad.b * 255) < 30) red++;
                if (p.r > 225 && p.g > 225 && p.b > 225) white++;
            }
        return std::pair{red, white};
    };
    const auto [shortRed, shortWhite] = countPrice(10);
    EXPECT_GT(shortRed, 150) << "40 with 10 in the wallet";
    // Compares the two counts with each other: at 200 red pixels, no more than 49 may be white.
    EXPECT_LT(shortWhite, shortRed / 4);
    const auto [paidRed, paidWhite] = countPrice(100);
    EXPECT_LT(paidRed, 20) << "40 with 100 in the wallet";
    EXPECT_GT(paidWhite, 150);
}
