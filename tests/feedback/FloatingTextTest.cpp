// Jumping and floating texts: their flights, colours, end actions and clean-up.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/FloatingText.h"

using namespace eng;
using Quarn::Genericsystems::FloatingText;
using Quarn::Genericsystems::FloatingTextSpawner;

namespace {

// Spawns texts through the static FloatingTextSpawner calls and steps a World at 60 frames per
// second to see where they fly, how they are coloured and when they vanish. The fixture gives the
// spawner a template, and each test fetches the resulting copy with Spawned(). A Ref to that copy
// turns false once it is destroyed, which is how the loops measure lifetime. End actions capture
// test locals by reference and run during later frames, so the Ref must be filled before any frame
// is stepped.
constexpr float kDt = 1.0f / 60;

bool Near(const Color& a, const Color& b, float eps = 1e-4f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

struct FloatingTextTest : ::testing::Test {
    World world;
    FloatingTextSpawner* spawner = nullptr;

    void SetUp() override {
        // The template waits under a hidden parent; its copies are shown.
        GameObject* templates = world.CreateGameObject("Templates");
        templates->SetActive(false);
        GameObject* tmpl = world.CreateGameObject("FloatingText", templates->transform());
        auto* ft = tmpl->AddComponent<FloatingText>();
        ft->text = world.CreateGameObject("Label", tmpl->transform())->AddComponent<Text>();
        spawner = world.CreateGameObject("Spawner")->AddComponent<FloatingTextSpawner>();
        spawner->_floatingTextTemplate = ft;
    }
    // The one spawned copy (not the template), or null.
    FloatingText* Spawned() {
        // The template is excluded by pointer, so the result is right whether or not the search
        // also returns inactive objects. With several copies alive, the first one found wins.
        for (FloatingText* f : world.FindObjectsOfType<FloatingText>())
            if (f != spawner->floatingTextTemplate()) return f;
        return nullptr;
    }
};

}  // namespace

TEST_F(FloatingTextTest, ShortFormGlidesForOneSecondAndStaysWhite) {
    FloatingTextSpawner::SpawnFloatingText(Vec3(0, 1, 0), Vec3(2, 3, 0), "+6");
    Ref<FloatingText> ft = Spawned();
    ASSERT_TRUE(ft);
    EXPECT_EQ(ft->transform()->position(), Vec3(0, 1, 0));
    EXPECT_EQ(ft->transform()->rotation(), Identity());
    EXPECT_EQ(ft->text->text, "+6");
    // Held apart from the text so that the label's own destruction can still be checked once ft is
    // gone.
    Ref<Text> label = ft->text.Get();
    EXPECT_NE(label.Get(), spawner->floatingTextTemplate()->text.Get()) << "the copy has its own label";

    int frames = 0;
    // The cap of 100 ends the loop if the text is never destroyed. The colour is read before each
    // step, so the spawn state is covered too.
    while (ft && frames < 100) {
        EXPECT_EQ(label->color, Color::White()) << "frame " << frames;
        world.Frame(kDt);
        frames++;
    }
    EXPECT_EQ(frames, 60) << "destroyed at the end of the frame its 1 s move completes";
    EXPECT_FALSE(label);
}

TEST_F(FloatingTextTest, FullFormReachesItsColourAsItArrivesAndEndsAfterTheEndAction) {
    const Color from(1, 0, 0, 1), to(0, 0, 1, 0);
    int calls = 0;
    std::optional<Vec3> posAtEnd;
    std::optional<Color> colourAtEnd;
    std::string textAtEnd;
    Ref<FloatingText> ft;
    // The lambda sees ft through its reference, although ft is assigned only after this call
    // returns. A failed ASSERT inside leaves just the lambda, which is why the optionals are
    // checked again outside before being dereferenced.
    FloatingTextSpawner::SpawnFloatingText(Vec3(0, 0, 0), Vec3(0, 4, 0), "Level up", from, to, 0.5f, [&] {
        calls++;
        ASSERT_TRUE(ft) << "the text still exists while its end action runs";
        posAtEnd = ft->transform()->position();
        colourAtEnd = ft->text->color;
        textAtEnd = ft->text->text;
    });
    ft = Spawned();
    ASSERT_TRUE(ft);
    EXPECT_EQ(ft->text->color, from);

    // Half of the 0.5 s flight: 15 of 30 frames. The loose bounds on red only require a blend
    // under way, not a particular easing curve.
    world.RunFrames(15, kDt);
    ASSERT_TRUE(ft);
    Color mid = ft->text->color;
    EXPECT_GT(mid.r, 0.01f);
    EXPECT_LT(mid.r, 0.99f);
    EXPECT_EQ(calls, 0);

    world.RunFrames(15, kDt);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(posAtEnd && colourAtEnd);
    EXPECT_NEAR(glm::distance(*posAtEnd, Vec3(0, 4, 0)), 0, 1e-5f);
    EXPECT_TRUE(Near(*colourAtEnd, to));
    EXPECT_EQ(textAtEnd, "Level up");
    EXPECT_FALSE(ft);
    world.RunFrames(5, kDt);
    EXPECT_EQ(calls, 1);
}

TEST_F(FloatingTextTest, JumpingTextLandsOnItsMovingTarget) {
    Transform* target = world.CreateGameObject("Target")->transform();
    target->SetPosition(Vec3(5, 0, 0));
    struct Mover : Component {
        // The step is per frame, not per second: 30 frames carry the target about 3 units along z,
        // hence the 2.9 bound below.
        void Update() override { transform()->SetPosition(transform()->position() + Vec3(0, 0, 0.1f)); }
    };
    target->gameObject()->AddComponent<Mover>();

    std::optional<Vec3> landed, targetAtEnd;
    Ref<FloatingText> ft;
    FloatingTextSpawner::SpawnJumpingText(Vec3(0, 0, 0), target, "+1", Color(0, 1, 0, 1), 2, [&] {
        // Both positions are taken in the same callback, because the target keeps moving and a
        // later reading would no longer match the landing point.
        landed = ft->transform()->position();
        targetAtEnd = target->position();
    });
    ft = Spawned();
    ASSERT_TRUE(ft);
    EXPECT_EQ(ft->transform()->parent(), target);
    EXPECT_EQ(ft->transform()->position(), Vec3(0, 0, 0)) << "the world position is kept when parented";
    EXPECT_EQ(ft->text->color, Color(0, 1, 0, 1));

    float highest = 0;
    int frames = 0;
    while (ft && frames < 100) {
        world.Frame(kDt);
        frames++;
        // The frame just run may have destroyed the text, so it is tested again before reading.
        // The target stays at y = 0, so world y is the height of the arc; sampling once per frame
        // can miss the exact peak, hence the 0.1 tolerance.
        if (ft) highest = std::max(highest, ft->transform()->position().y);
    }
    EXPECT_EQ(frames, 30) << "a jump lasts 0.5 s";
    ASSERT_TRUE(landed && targetAtEnd);
    EXPECT_NEAR(glm::distance(*landed, *targetAtEnd), 0, 1e-4f);
    EXPECT_GT(targetAtEnd->z, 2.9f) << "the target did move during the jump";
    EXPECT_NEAR(highest, 2, 0.1f) << "the arc rises about jumpPower";
    EXPECT_EQ(target->childCount(), 0);
}

TEST_F(FloatingTextTest, NothingIsSpawnedWithoutASpawner) {
    world.Destroy(spawner->gameObject());
    world.Frame(kDt);
    ASSERT_FALSE(FloatingTextSpawner::instance);
    Transform* target = world.CreateGameObject("Target")->transform();
    // Counted after the target is created, so that only objects added by the spawn calls could
    // change the number.
    const size_t before = world.ObjectCount();

    bool ran = false;
    FloatingTextSpawner::SpawnJumpingText(Vec3(0), target, "x", Color::White(), 1, [&] { ran = true; });
    FloatingTextSpawner::SpawnFloatingText(Vec3(0), Vec3(1), "x", Color::White(), Color::Black(), 0.2f,
                                           [&] { ran = true; });
    FloatingTextSpawner::SpawnFloatingText(Vec3(0), Vec3(1), "x");
    // Longer than the 0.5 s jump, the 0.2 s flight and the 1 s short form, so an end action that
    // had been scheduled would have run by now.
    world.RunSeconds(1.5, kDt);
    EXPECT_EQ(world.ObjectCount(), before);
    EXPECT_FALSE(ran);
}

TEST_F(FloatingTextTest, JumpWithoutATargetSpawnsNothing) {
    const size_t before = world.ObjectCount();
    bool ran = false;
    // The spawner exists here, so the null target alone must stop the spawn, and the end action is
    // dropped with it.
    FloatingTextSpawner::SpawnJumpingText(Vec3(0), nullptr, "x", Color::White(), 1, [&] { ran = true; });
    world.RunSeconds(1, kDt);
    EXPECT_EQ(world.ObjectCount(), before);
    EXPECT_FALSE(ran);
}
