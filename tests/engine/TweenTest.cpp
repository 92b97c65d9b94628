// Tween timing at 1/60 s frames, shapes (ease, jump arcs, yoyo), kill with and without completion,
// and tweens whose target dies.
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The tolerance for vector components. Checks on larger values or on quaternions state their own.
constexpr float kTol = 1e-4f;

// The object and its transform belong to the world and are borrowed here. One frame is run before
// a test begins, so the frame in which a tween is made is not also the object's first.
struct TweenTest : ::testing::Test {
    World world;
    GameObject* go = nullptr;
    Transform* t = nullptr;
    void SetUp() override {
        go = world.CreateGameObject("cube");
        t = go->transform();
        world.Frame(kDt);
    }
};

void ExpectVec(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

}  // namespace

// The wanted values can be redone by hand: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, InOutQuad
// at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875, and InOutSine at 0.25 is (1 - cos 45°) / 2 = 0.1464466.
TEST(EaseCurves, MatchHandComputedValues) {
    struct Case {
        Ease ease;
        float t, want;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::OutQuad, 0.25f, 0.4375f},   {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutBack, 0.5f, 1.0876975f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.want, 1e-5f) << int(c.ease) << " at " << c.t;
    // A curve that did not give 0 at 0 and 1 at 1 would make a tween jump at its start or miss its
    // end value.
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::InOutSine, Ease::OutBack}) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6f) << int(e);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6f) << int(e);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f) << "OutBack overshoots before settling";
}

// A move of 10 units along x; `probe` frames after the creating frame the fraction done is `fraction`,
// and OnComplete fires in frame `completes` (counted the same way), never earlier.
TEST_F(TweenTest, MoveTimingAtSixtyFrames) {
    struct Case {
        const char* name;
        float duration, delay;
        Ease ease;
        bool setEase;
        int probe;
        float fraction;
        int completes;
    };
    // Durations turn into frames at 60 a second: a delay of 0.25 s is 15 frames and a move of 0.5
    // s is 30, so that pair completes in frame 45 and is half done in frame 30. A probe of 0 lies
    // before the loop's first frame, so the zero-duration row is checked by its completion and its
    // end value.
    const Case cases[] = {
        {"default ease is OutQuad", 0.5f, 0, Ease::OutQuad, false, 15, 0.75f, 30},
        {"linear, one frame in", 1.0f, 0, Ease::Linear, true, 1, 1 / 60.0f, 60},
        {"linear half way", 1.0f, 0, Ease::Linear, true, 30, 0.5f, 60},
        {"still waiting out the delay", 0.5f, 0.25f, Ease::Linear, true, 15, 0.0f, 45},
        {"delay overshoot counts", 0.5f, 0.25f, Ease::Linear, true, 30, 0.5f, 45},
        {"zero duration ends next frame", 0.0f, 0, Ease::Linear, true, 0, 0.0f, 1},
        {"InOutSine half way", 0.4f, 0, Ease::InOutSine, true, 12, 0.5f, 24},
    };
    for (const Case& c : cases) {
        // Killed before the position is reset, so no tween left from an earlier row can write to
        // the transform during this one.
        Tweens::KillAll();
        t->localPosition = Vec3(0);
        int completedAt = -1, frame = 0;
        // The callback holds the loop counter by reference and so notes the frame being run when
        // it fires. The counter must stay the same variable for the whole loop.
        Tween tw = Tweens::Move(t, Vec3(10, 0, 0), c.duration).SetDelay(c.delay).OnComplete([&] { completedAt = frame; });
        // Skipped in the first row, so that its 0.75 at half time comes from the ease a tween has
        // when none is set.
        if (c.setEase) tw.SetEase(c.ease);
        EXPECT_FLOAT_EQ(t->position().x, 0) << c.name << ": nothing moves in the creating frame";
        // Five frames past the expected end, so a late completion is noted with its own frame and
        // a finished tween that kept moving would show in the end position.
        for (frame = 1; frame <= c.completes + 5; frame++) {
            world.Frame(kDt);
            if (frame == c.probe) {
                EXPECT_NEAR(t->position().x, 10 * c.fraction, 1e-3f) << c.name;
            }
            if (frame == c.completes - 1) {
                EXPECT_EQ(completedAt, -1) << c.name << ": completed early";
            }
        }
        EXPECT_EQ(completedAt, c.completes) << c.name;
        EXPECT_FLOAT_EQ(t->position().x, 10) << c.name;
        EXPECT_FALSE(tw.IsActive()) << c.name;
    }
}

// 0.02f is a little under 0.02: 25 such frames still complete a 0.5 s tween, not 26.
TEST_F(TweenTest, FrameLengthsJustShortInFloatStillLandOnTheExactFrame) {
    int completedAt = -1;
    Tweens::Move(t, Vec3(1, 0, 0), 0.3f).SetDelay(0.2f).OnComplete([&] { completedAt = int(Time::frameCount()); });
    const int f0 = int(Time::frameCount());
    // Added up exactly, 25 frames of 0.02f fall just short of 0.5 s, so a plain comparison in
    // seconds would need one frame more. The 30 frames run here leave room for that later
    // completion to be seen.
    for (int i = 0; i < 30; i++) world.Frame(0.02f);
    EXPECT_EQ(completedAt, f0 + 25);
}

// The start value is read when the tween first runs after its delay, not when it is made.
TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Tweens::Move(t, Vec3(10, 0, 0), 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
    world.RunFrames(10);
    t->localPosition = Vec3(4, 0, 0);  // something else moved it during the delay
    // The delay ends 15 frames after creation, and 15 more are half of the move: 4 + (10 - 4) / 2
    // = 7. A start value read at creation would give 5.
    world.RunFrames(5 + 15);           // delay over, half way
    EXPECT_NEAR(t->position().x, 7, 1e-3f);
}

// A tween made in Update advances first in the next frame's step 5, after that frame's Update.
TEST(TweenFrame, MadeDuringAFrameFirstMovesInTheNextFramesStepFive) {
    World world;
    // Notes the position twice a frame, on either side of step 5 where tweens advance, so the log
    // shows between which two phases the value changed.
    struct Mover : Component {
        std::vector<std::pair<std::string, float>> seen;
        bool made = false;
        void Update() override {
            seen.emplace_back("Update", transform()->position().x);
            if (!made) {
                made = true;
                // 60 units in 60 frames with a linear ease make one unit a frame, so each logged
                // position is also the number of steps the tween has taken.
                Tweens::Move(transform(), Vec3(60, 0, 0), 1.0f).SetEase(Ease::Linear);
            }
        }
        void LateUpdate() override { seen.emplace_back("LateUpdate", transform()->position().x); }
    };
    auto* m = world.CreateGameObject("m")->AddComponent<Mover>();
    world.RunFrames(3);
    // Frame 1: Start, Update (makes the tween), LateUpdate: still 0. Frame 2: Update sees 0, LateUpdate 1.
    const std::vector<std::pair<std::string, float>> want = {{"Update", 0},     {"LateUpdate", 0}, {"Update", 0},
                                                             {"LateUpdate", 1}, {"Update", 1},     {"LateUpdate", 2}};
    // Stops the test on a length mismatch, because the loop below indexes both lists by the wanted
    // length.
    ASSERT_EQ(m->seen.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(m->seen[i].first, want[i].first) << i;
        EXPECT_NEAR(m->seen[i].second, want[i].second, 1e-3f) << i;
    }
}

// The height within one jump is 4 * power * u * (1 - u), where u runs from 0 to 1 over that jump.
// At a quarter of a single jump this is 4 * 2 * 0.25 * 0.75 = 1.5. With two jumps in 60 frames
// each lasts 30, which puts the peaks at frames 15 and 45 and the landing between them at 30.
TEST_F(TweenTest, JumpArcsPeakAtJumpPowerAboveTheStraightLine) {
    struct Case {
        const char* name;
        int jumps;
        int frame;  // of 60 (1 s)
        Vec3 want;
    };
    // Linear from (0,0,0) to (6,0,0), power 2.
    const Case cases[] = {
        {"one jump: peak at half time", 1, 30, {3, 2, 0}},
        {"one jump: quarter time on the parabola", 1, 15, {1.5f, 1.5f, 0}},
        {"two jumps: first peak", 2, 15, {1.5f, 2, 0}},
        {"two jumps: down between them", 2, 30, {3, 0, 0}},
        {"two jumps: second peak", 2, 45, {4.5f, 2, 0}},
        {"lands exactly", 3, 60, {6, 0, 0}},
        {"no jumps is a straight move", 0, 30, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        Tweens::KillAll();
        t->localPosition = Vec3(0);
        Tweens::Jump(t, Vec3(6, 0, 0), 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
        world.RunFrames(c.frame);
        ExpectVec(t->position(), c.want, c.name);
    }
}

// The ease shapes the straight move; the arc keeps even time, so the peak stays at half time.
TEST_F(TweenTest, JumpWithDefaultEaseAndRisingEndPeaksAtHalfTime) {
    Tweens::Jump(t, Vec3(0, 4, 10), 1.5f, 1, 1.0f);
    world.RunFrames(30);
    // OutQuad gives 0.75 at half time, so the straight move has reached y = 3 and z = 7.5. The
    // full jump power of 1.5 comes on top for y = 4.5, although the straight move is already past
    // its middle.
    const float straight = Evaluate(Ease::OutQuad, 0.5f);
    ExpectVec(t->position(), Vec3(0, 4 * straight + 1.5f, 10 * straight), "half time");
    world.RunFrames(30);
    ExpectVec(t->position(), Vec3(0, 4, 10), "end");
}

// Half way, the local position is (0, 1, 2). The parent's quarter turn about z sends local y to
// world -x, giving (-1, 0, 2), and its position makes that (99, 50, 2). An arc along the world's
// up would fail both checks.
TEST_F(TweenTest, LocalJumpWorksInTheParentsSpace) {
    GameObject* parent = world.CreateGameObject("parent");
    parent->transform()->localPosition = Vec3(100, 50, 0);
    parent->transform()->localRotation = Euler(Vec3(0, 0, 90));  // the parent's up is world -x
    t->SetParent(parent->transform(), false);
    t->localPosition = Vec3(0);
    Tweens::LocalJump(t, Vec3(0, 0, 4), 1.0f, 1, 0.5f).SetEase(Ease::Linear);
    world.RunFrames(15);
    ExpectVec(t->localPosition, Vec3(0, 1, 2), "local");
    ExpectVec(t->position(), Vec3(99, 50, 2), "world");
}

// Each leg lasts 30 frames. In a yoyo, frame 40 is 10 frames into the way back, so x is 10 * (1 -
// 10 / 30) = 20 / 3. Frame 600 ends the twentieth leg, which is a backward one, hence 0. A restart
// runs each leg from 0 again, so frame 45 reads 5 on the way up.
TEST_F(TweenTest, LoopsYoyoAndRestart) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<std::pair<int, float>> probes;  // frame after creation, x
        int completes;                              // -1: never within the run
    };
    // Linear, 0 -> 10 over 0.5 s (30 frames).
    const Case cases[] = {
        {"yoyo twice comes back", 2, LoopType::Yoyo, {{15, 5}, {30, 10}, {40, 20.0f / 3}, {45, 5}, {60, 0}, {70, 0}}, 60},
        {"yoyo three times ends at the far end", 3, LoopType::Yoyo, {{45, 5}, {75, 5}, {90, 10}}, 90},
        {"restart twice", 2, LoopType::Restart, {{15, 5}, {45, 5}, {60, 10}}, 60},
        {"yoyo forever", -1, LoopType::Yoyo, {{15, 5}, {45, 5}, {600, 0}, {615, 5}, {630, 10}}, -1},
    };
    for (const Case& c : cases) {
        Tweens::KillAll();
        t->localPosition = Vec3(0);
        // Completions are counted as well as dated, because OnComplete belongs to the whole run of
        // loops: one call after the last leg, none per leg and none for an endless tween.
        int completedAt = -1, completions = 0, frame = 0;
        Tween tw = Tweens::Move(t, Vec3(10, 0, 0), 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
            completedAt = frame;
            completions++;
        });
        // A cursor into the probes, which must be listed in ascending frame order. One out of
        // order would never match, and the check after the loop catches any that were not reached.
        size_t p = 0;
        for (frame = 1; frame <= 640; frame++) {
            world.Frame(kDt);
            if (p < c.probes.size() && c.probes[p].first == frame) {
                EXPECT_NEAR(t->position().x, c.probes[p].second, 1e-3f) << c.name << " at frame " << frame;
                p++;
            }
        }
        EXPECT_EQ(p, c.probes.size()) << c.name;
        EXPECT_EQ(completedAt, c.completes) << c.name;
        EXPECT_EQ(completions, c.completes < 0 ? 0 : 1) << c.name;
        EXPECT_EQ(tw.IsActive(), c.completes < 0) << c.name;
    }
}

// Killing with completion puts the value where the full run would have left it: an even number of
// yoyo legs ends at the start, a single leg at the far end. An endless yoyo has no last leg, and
// the far end is what is expected for it.
TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    struct Case {
        const char* name;
        bool complete;
        float delay;
        int loops;
        bool byGameObject;
        float wantX;  // right after the kill
        int wantCompletions;
    };
    // Linear 0 -> 10 over 1 s, killed 30 frames in.
    const Case cases[] = {
        {"kill stops where it is", false, 0, 1, false, 5, 0},
        {"complete jumps to the end", true, 0, 1, false, 10, 1},
        {"complete during the delay", true, 1.0f, 1, false, 10, 1},
        {"kill during the delay leaves it", false, 1.0f, 1, false, 0, 0},
        {"complete an even yoyo ends at the start", true, 0, 2, false, 0, 1},
        {"complete a forever yoyo ends at the end", true, 0, -1, false, 10, 1},
        {"the object kills its transform's tweens", true, 0, 1, true, 10, 1},
    };
    for (const Case& c : cases) {
        Tweens::KillAll();
        t->localPosition = Vec3(0);
        // The scale is reset too, because a completed kill in an earlier row leaves it at 3.
        t->localScale = Vec3(1);
        int completions = 0;
        Tween tw = Tweens::Move(t, Vec3(10, 0, 0), 1.0f)
                       .SetEase(Ease::Linear)
                       .SetDelay(c.delay)
                       .SetLoops(c.loops, LoopType::Yoyo)
                       .OnComplete([&] { completions++; });
        // Adds 100 where the move adds 1, so one number tells which of the two completed: 101
        // means both did once, and 2 or 200 would give away a repeated call.
        Tweens::Scale(t, 3.0f, 1.0f).OnComplete([&] { completions += 100; });
        Tween other = Tweens::Move(world.CreateGameObject("other")->transform(), Vec3(1), 1.0f);
        world.RunFrames(30);
        // Both kinds of target are passed as Object pointers. The cast gives the two branches of
        // the conditional a common type, as GameObject and Transform pointers do not convert to
        // one another.
        const int killed = Tweens::Kill(c.byGameObject ? static_cast<Object*>(go) : t, c.complete);
        // The move and the scale are both counted, including a move that is still waiting out its
        // delay.
        EXPECT_EQ(killed, 2) << c.name;
        EXPECT_NEAR(t->position().x, c.wantX, 1e-3f) << c.name;
        EXPECT_EQ(completions, c.wantCompletions + (c.complete ? 100 : 0)) << c.name;
        EXPECT_FALSE(tw.IsActive()) << c.name;
        EXPECT_FALSE(Tweens::IsTweening(t)) << c.name;
        EXPECT_TRUE(other.IsActive()) << c.name << ": another target's tween goes on";
        // Carries the undelayed single-leg tweens past frame 60, where they would have ended by
        // themselves, so one that had survived the kill would move the object or complete again.
        world.RunFrames(60);
        EXPECT_NEAR(t->position().x, c.wantX, 1e-3f) << c.name << ": nothing moves after the kill";
        EXPECT_EQ(completions, c.wantCompletions + (c.complete ? 100 : 0)) << c.name << ": no second completion";
    }
}

// Each callback sets its own bit. Completing the move gives 1 and leaves the scale running, and
// killing the scale without completion keeps its bit clear. The handle of the finished move stays
// usable, and killing through it does nothing.
TEST_F(TweenTest, HandleKillAndCompleteAffectOnlyThatTween) {
    int done = 0;
    Tween a = Tweens::Move(t, Vec3(10, 0, 0), 1.0f).OnComplete([&] { done |= 1; });
    Tween b = Tweens::Scale(t, 2.0f, 1.0f).OnComplete([&] { done |= 2; });
    world.RunFrames(10);
    a.Complete();
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(t->position().x, 10);
    EXPECT_TRUE(b.IsActive());
    b.Kill();
    a.Kill(true);  // already gone: no second call
    world.RunFrames(70);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
    struct Holder : Component {
        float value = 0;
    };
    auto* h = go->AddComponent<Holder>();
    int completions = 0, sets = 0;
    Tween move = Tweens::Move(t, Vec3(10, 0, 0), 1.0f).OnComplete([&] { completions++; });
    // The getter and setter hold a raw pointer to the component. Passing that component as the
    // target ties the tween to its life, so the setter is not called once the component is gone.
    Tween value = Tweens::To(
        h, [h] { return h->value; }, [h, &sets](float v) {
            h->value = v;
            sets++;
        }, 1.0f, 1.0f);
    value.OnComplete([&] { completions++; });
    world.RunFrames(10);
    // The setter runs once a frame from the first frame on. This fixes the baseline against which
    // one further call is allowed below.
    ASSERT_EQ(sets, 10);
    world.Destroy(go);
    world.Frame(kDt);  // still there during this frame's step 5, gone at its end
    EXPECT_EQ(sets, 11);
    // Twice the tweens' full length, so a completion due at the normal end would have shown up by
    // now.
    world.RunFrames(120);
    EXPECT_EQ(sets, 11) << "the setter would touch a freed component";
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// Half way tells the two ways round apart. From 10 to 350 degrees the short way is 20 degrees back
// through 0, while blending the plain numbers would pass through 180. The row with the turned
// parent shows that the world rotation is what gets blended, not the local one.
TEST_F(TweenTest, RotationsTakeTheShortestWay) {
    struct Case {
        const char* name;
        bool local, underParent;
        Vec3 from, to;
        Vec3 halfWay;  // Euler degrees, in the space the tween works in
    };
    const Case cases[] = {
        {"across zero", false, false, {0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {"across 180", false, false, {0, 170, 0}, {0, -170, 0}, {0, 180, 0}},
        {"world rotation under a turned parent", false, true, {0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {"local, across zero", true, true, {0, -20, 0}, {0, 20, 0}, {0, 0, 0}},
    };
    GameObject* parent = world.CreateGameObject("parent");
    parent->transform()->localRotation = Euler(Vec3(0, 45, 0));
    for (const Case& c : cases) {
        Tweens::KillAll();
        t->SetParent(c.underParent ? parent->transform() : nullptr, false);
        // Reads the rotation in the space the tween works in, so the same checks serve both kinds.
        auto current = [&] { return c.local ? t->localRotation : t->rotation(); };
        if (c.local) {
            t->localRotation = Euler(c.from);
            Tweens::LocalRotate(t, c.to, 1.0f).SetEase(Ease::Linear);
        } else {
            t->SetRotation(Euler(c.from));
            Tweens::Rotate(t, c.to, 1.0f).SetEase(Ease::Linear);
        }
        world.RunFrames(30);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared, and 1 means equal whichever sign the blend produced.
        EXPECT_NEAR(std::abs(glm::dot(current(), Euler(c.halfWay))), 1.0f, 1e-5f) << c.name;
        world.RunFrames(30);
        EXPECT_NEAR(std::abs(glm::dot(current(), Euler(c.to))), 1.0f, 1e-5f) << c.name;
    }
}

// The same call is used for a float, a colour, a vector and a quaternion. At half time each must
// sit midway: fill goes from 0.5 to 1 and reads 0.75, green goes from 1 to 0.5 and reads 0.75, and
// the turn takes the 10 degrees backwards and reads -5.
TEST_F(TweenTest, GenericValuesThroughGetterAndSetter) {
    struct Paint : Component {
        float fill = 0;
        Color tint = Color::White();
        Vec3 offset{0};
        Quat turn = Identity();
    };
    auto* p = go->AddComponent<Paint>();
    Tweens::To(p, [p] { return p->fill; }, [p](float v) { p->fill = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::To(p, [p] { return p->tint; }, [p](Color c) { p->tint = c; }, Color(0, 0.5f, 1, 0), 0.5f).SetEase(Ease::Linear);
    Tweens::To(p, [p] { return p->offset; }, [p](const Vec3& v) { p->offset = v; }, Vec3(2, 4, 6), 0.5f)
        .SetEase(Ease::Linear);
    Tweens::To(p, [p] { return p->turn; }, [p](const Quat& q) { p->turn = q; }, Euler(Vec3(0, 350, 0)), 0.5f)
        .SetEase(Ease::Linear);
    p->fill = 0.5f;  // read when the tween first runs, not now
    world.RunFrames(15);
    EXPECT_NEAR(p->fill, 0.75f, kTol);
    EXPECT_NEAR(p->tint.r, 0.5f, kTol);
    EXPECT_NEAR(p->tint.g, 0.75f, kTol);
    EXPECT_NEAR(p->tint.a, 0.5f, kTol);
    ExpectVec(p->offset, Vec3(1, 2, 3), "offset");
    EXPECT_NEAR(std::abs(glm::dot(p->turn, Euler(Vec3(0, -5, 0)))), 1.0f, 1e-5f) << "shortest way";
    EXPECT_TRUE(Tweens::IsTweening(p));
    // Four tweens share the component as target and one call ends them all. Completion writes the
    // end values themselves, which is why the colour can be compared exactly.
    EXPECT_EQ(Tweens::Kill(p, true), 4);
    EXPECT_FLOAT_EQ(p->fill, 1);
    EXPECT_EQ(p->tint, Color(0, 0.5f, 1, 0));
    EXPECT_FALSE(Tweens::IsTweening(t)) << "the transform was never a target";
}

// Callbacks may chain tweens, kill their own, or kill others mid-pass.
TEST_F(TweenTest, CallbacksThatAddAndKillTweens) {
    std::vector<std::string> log;
    GameObject* b = world.CreateGameObject("b");
    Tween second;
    // A tween of 0.1 s completes in its sixth frame. Its callback changes the set of tweens while
    // that set is being advanced, once by adding to it and once by ending a later member.
    Tweens::Move(t, Vec3(1, 0, 0), 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        log.push_back("first done @" + std::to_string(Time::frameCount()));
        // Chained in a callback: starts from here and first moves next frame.
        second = Tweens::Move(t, Vec3(1, 5, 0), 0.1f).SetEase(Ease::Linear).OnComplete([&] {
            log.push_back("second done @" + std::to_string(Time::frameCount()));
        });
        // Completing the other tween runs its callback inside this one, so "b completed" must
        // follow "first done" in the log, and b must already stand at its end value although its
        // move had most of a second left.
        Tweens::Kill(b->transform(), true);  // a tween later in the same pass
    });
    Tweens::Move(b->transform(), Vec3(9, 0, 0), 1.0f).OnComplete([&] { log.push_back("b completed"); });
    int updates = 0;
    Tween self;
    // The handle is declared first and captured by reference, so the callback sees the value
    // assigned here. That works because a tween does not update while it is being created.
    self = Tweens::Scale(go->transform(), 2.0f, 1.0f).OnUpdate([&] {
        if (++updates == 3) self.Kill();
    });
    const int64_t f0 = Time::frameCount();
    world.RunFrames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"first done @" + std::to_string(f0 + 6), "b completed"}));
    EXPECT_FLOAT_EQ(b->transform()->position().x, 9);
    EXPECT_FLOAT_EQ(t->position().y, 0) << "the chained tween waits for the next frame";
    world.RunFrames(1);
    // The chained tween starts at y = 0 and has taken one of its six frames, hence 5 / 6. Its
    // completion is then due six frames after the first one, at f0 + 12.
    EXPECT_NEAR(t->position().y, 5 * 1 / 6.0f, 1e-3f);
    world.RunFrames(5);
    EXPECT_EQ(log.back(), "second done @" + std::to_string(f0 + 12));
    // Six frames or more have passed since the tween killed itself in its third update, so the
    // count shows that OnUpdate stops together with it.
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());
}

// Two runs in separate worlds are compared without a tolerance, so even a difference in the last
// bit fails.
TEST(TweenDeterminism, SameSetupGivesTheSameResult) {
    auto run = [] {
        World w;
        std::vector<Transform*> ts;
        for (int i = 0; i < 20; i++) {
            Transform* x = w.CreateGameObject("o")->transform();
            // The remainders mix one to three jumps, one to four loops, both loop types and five
            // eases, so the twenty tweens differ from each other in more than length.
            Tweens::Jump(x, Vec3(i, 0, -i), 1 + i * 0.1f, 1 + i % 3, 0.3f + i * 0.05f)
                .SetLoops(i % 4 + 1, i % 2 ? LoopType::Yoyo : LoopType::Restart)
                .SetEase(static_cast<Ease>(i % 5));
            ts.push_back(x);
        }
        // After 47 frames, about 0.78 s, the short tweens are finished (the first lasts 0.3 s)
        // while long ones are still in the air, so both states enter the comparison.
        w.RunFrames(47);
        std::vector<Vec3> out;
        // The positions are copied out because the transforms belong to the world, which is
        // destroyed when the lambda returns.
        for (Transform* x : ts) out.push_back(x->position());
        return out;
    };
    EXPECT_EQ(run(), run());
}
