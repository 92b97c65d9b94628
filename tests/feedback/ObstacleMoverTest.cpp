// The obstacle's cycle: stays with a warning shake, moves between the markers, timing and numeric guards.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Time.h"
#include "engine/World.h"
#include "framework/ObstacleMover.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60;

struct Sample {
    int64_t frame;
    Vec3 pos;
    Quat rot;
};

float AngleDeg(const Quat& a, const Quat& b) {
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

struct ObstacleTest : ::testing::Test {
    World world;
    Transform* obstacle = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    ObstacleMover* mover = nullptr;
    std::vector<Sample> samples;  // the obstacle's pose at the end of every frame
    const Quat bRot = Euler(Vec3(0, 90, 0));

    void SetUp() override {
        obstacle = world.CreateGameObject("Obstacle")->transform();
        obstacle->SetPosition(Vec3(10, 10, 10));
        a = world.CreateGameObject("A")->transform();
        b = world.CreateGameObject("B")->transform();
        b->SetPosition(Vec3(4, 0, 0));
        b->SetRotation(bRot);
        mover = world.CreateGameObject("Mover")->AddComponent<ObstacleMover>();
        mover->MovingObstacle = obstacle;
        mover->PointA = a;
        mover->PointB = b;
        world.onFrameEnd = [this] {
            samples.push_back({Time::frameCount(), obstacle->position(), obstacle->rotation()});
        };
    }
    // Frames whose pose differs from the one before.
    std::vector<int64_t> FramesMovingAwayFrom(float x0, float x1) {
        std::vector<int64_t> out;
        for (size_t i = 1; i < samples.size(); i++)
            if (samples[i - 1].pos.x <= x0 && samples[i].pos.x > x1) out.push_back(samples[i].frame);
        return out;
    }
};

}  // namespace

// With the defaults a cycle is 3 + 1 + 3 + 1 = 8 s; each phase may round up or down by a frame.
TEST_F(ObstacleTest, DefaultCycleLastsEightSecondsPlusFrameRounding) {
    world.RunSeconds(30, kDt);
    // The moves to B begin where x leaves the shake band [0, 0.1] at A.
    std::vector<int64_t> starts = FramesMovingAwayFrom(0.1001f, 0.1001f);
    ASSERT_GE(starts.size(), 3u);
    const double first = starts[0] * kDt;
    EXPECT_NEAR(first, 1 + 3, 3 * kDt) << "start delay plus the stay at A";
    for (size_t i = 1; i < starts.size(); i++) {
        int64_t cycle = starts[i] - starts[i - 1];
        EXPECT_GE(cycle, 480 - 4) << "cycle " << i;
        EXPECT_LE(cycle, 480 + 4) << "cycle " << i;
    }
}

TEST_F(ObstacleTest, MovesEndExactlyOnTheMarkersAndLaterMarkerMovesAreIgnored) {
    world.Frame(kDt);  // scene start: the marker poses are taken here
    b->SetPosition(Vec3(-50, 0, 0));
    world.RunFrames(569, kDt);  // to 9.5 s
    // Just after the move to B (about 5 s), before B's shake: exactly at B.
    const Sample& atB = samples[static_cast<size_t>(5.6 / kDt)];
    EXPECT_EQ(atB.pos, Vec3(4, 0, 0));
    EXPECT_LT(AngleDeg(atB.rot, bRot), 0.01f);
    // Back at A after the return move (about 9 s), before the next shake.
    const Sample& atA = samples.back();
    EXPECT_EQ(atA.pos, Vec3(0, 0, 0));
    EXPECT_LT(AngleDeg(atA.rot, Identity()), 0.01f);
}

TEST_F(ObstacleTest, StayWithoutShakeIsStill) {
    mover->ShakeBeforeMove = false;
    world.RunSeconds(12, kDt);
    // Stays: A before ~4 s (the object is untouched until then), B ~5–8 s, A ~9–12 s.
    for (const Sample& s : samples) {
        double t = s.frame * kDt;
        if (t < 3.9) {
            EXPECT_EQ(s.pos, Vec3(10, 10, 10)) << "frame " << s.frame;
        }
        if (t > 5.1 && t < 7.9) {
            EXPECT_EQ(s.pos, Vec3(4, 0, 0)) << "frame " << s.frame;
        }
        if (t > 9.1 && t < 11.9) {
            EXPECT_EQ(s.pos, Vec3(0, 0, 0)) << "frame " << s.frame;
        }
    }
}

TEST_F(ObstacleTest, ShakeStaysInItsBandAndPointsFromAToB) {
    world.RunSeconds(12, kDt);
    float minA = 1e9f, maxA = -1e9f, minB = 1e9f, maxB = -1e9f;
    float maxAngleA = 0;
    for (const Sample& s : samples) {
        double t = s.frame * kDt;
        if (t > 3.8 && t < 3.97) {  // last 0.25 s of the stay at A
            minA = std::min(minA, s.pos.x), maxA = std::max(maxA, s.pos.x);
            maxAngleA = std::max(maxAngleA, AngleDeg(s.rot, Identity()));
            EXPECT_EQ(s.pos.y, 0);
            EXPECT_EQ(s.pos.z, 0);
        }
        if (t > 7.8 && t < 7.97) minB = std::min(minB, s.pos.x), maxB = std::max(maxB, s.pos.x);
    }
    EXPECT_GE(minA, 0.0f);
    EXPECT_LE(maxA, 0.1f + 1e-6f);
    EXPECT_GT(maxA - minA, 0.05f) << "the shake oscillates across most of its reach";
    EXPECT_LE(maxAngleA, 90 * 0.01f + 0.01f) << "the shake turns at most 1% of the way to B";
    EXPECT_GT(maxAngleA, 0.3f);
    EXPECT_GE(minB, 4.0f) << "at B the shake reaches further along A-to-B";
    EXPECT_LE(maxB, 4.1f + 1e-5f);
}

TEST_F(ObstacleTest, WithoutEffectRotationTheRotationIsNeverWritten) {
    const Quat own = Euler(Vec3(10, 20, 30));
    obstacle->SetRotation(own);
    mover->EffectRotation = false;
    world.RunSeconds(10, kDt);
    for (const Sample& s : samples) ASSERT_EQ(s.rot, own) << "frame " << s.frame;
    EXPECT_EQ(samples[static_cast<size_t>(5.6 / kDt)].pos, Vec3(4, 0, 0));
}

TEST_F(ObstacleTest, ShakeLongerThanTheStayShakesTheWholeStay) {
    mover->ShakeTime = 5;
    world.RunSeconds(3.9, kDt);
    // The cycle begins at 1 s; from its first frame on the object is in A's shake band.
    int touched = 0;
    for (const Sample& s : samples) {
        double t = s.frame * kDt;
        if (t < 0.99) {
            EXPECT_EQ(s.pos, Vec3(10, 10, 10));
        }
        if (t > 1.02) {
            EXPECT_LE(glm::length(s.pos), 0.1f + 1e-6f) << "frame " << s.frame;
            touched++;
        }
    }
    EXPECT_GT(touched, 150);
}

TEST_F(ObstacleTest, RotationBlendTakesTheShortWay) {
    // The same 90° turn written as the negated quaternion; a plain blend would go 270° round.
    b->localRotation = -bRot;
    world.RunSeconds(5.2, kDt);
    float worst = 0;
    for (const Sample& s : samples) {
        double t = s.frame * kDt;
        if (t > 4.05 && t < 4.95) worst = std::max(worst, AngleDeg(s.rot, Identity()));
    }
    EXPECT_GT(worst, 45.0f);
    EXPECT_LE(worst, 90.01f) << "the turn never passes beyond B's rotation";
}

struct GuardCase {
    const char* name;
    bool samePoints;
    float motionTime;
    float stay;
    float shakeTime;
    bool shake;
};

class ObstacleGuards : public ObstacleTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ObstacleGuards, NoNaNAndTheFrameGoesOn) {
    const GuardCase& c = GetParam();
    if (c.samePoints) b->SetPosition(Vec3(0, 0, 0));
    mover->MotionTime = c.motionTime;
    mover->Point_A_StayDelay = mover->Point_B_StayDelay = c.stay;
    mover->ShakeTime = c.shakeTime;
    mover->ShakeBeforeMove = c.shake;
    world.RunSeconds(10, kDt);
    ASSERT_EQ(samples.size(), 600u);
    for (const Sample& s : samples) {
        ASSERT_TRUE(IsFinite(s.pos)) << "frame " << s.frame;
        ASSERT_TRUE(IsFinite(s.rot)) << "frame " << s.frame;
    }
    EXPECT_NE(samples.back().pos, Vec3(10, 10, 10)) << "the obstacle was driven";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObstacleGuards,
    ::testing::Values(GuardCase{"EqualPoints", true, 1, 3, 0.25f, true},
                      GuardCase{"ZeroMotionTime", false, 0, 3, 0.25f, true},
                      GuardCase{"NegativeMotionTime", false, -1, 3, 0.25f, true},
                      GuardCase{"EverythingZero", true, 0, 0, 0, true},
                      GuardCase{"EverythingZeroNoShake", false, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObstacleTest, ZeroMotionTimeJumpsBetweenTheMarkers) {
    mover->MotionTime = 0;
    world.RunSeconds(6, kDt);
    // No frame lies between the markers: the pose is in A's band, at B or in B's band.
    for (const Sample& s : samples) {
        if (s.pos == Vec3(10, 10, 10)) continue;
        bool nearA = s.pos.x >= 0 && s.pos.x <= 0.1001f;
        bool nearB = s.pos.x >= 4 && s.pos.x <= 4.1001f;
        EXPECT_TRUE(nearA || nearB) << "frame " << s.frame << " x " << s.pos.x;
    }
}
