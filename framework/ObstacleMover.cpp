#include "framework/ObstacleMover.h"

#include <cmath>

#include "engine/Reflect.h"
#include "engine/Time.h"

using namespace eng;

void ObstacleMover::Start() {
    Point_A_Pos = PointA->position();
    Point_A_Rot = PointA->rotation();
    Point_B_Pos = PointB->position();
    Point_B_Rot = PointB->rotation();
    Invoke("MoveAnim", STARTDELAY, [this] { MoveAnim(); });
}

void ObstacleMover::MoveAnim() { StartTask(MoveAnimation()); }

Task ObstacleMover::MoveAnimation() {
    // One cycle after another, for as long as the object lives.
    for (;;) {
        // Equal markers have no direction: no shake along it rather than a NaN pose.
        Vec3 aToB = Point_B_Pos - Point_A_Pos;
        float len = glm::length(aToB);
        Vec3 shakeOffset = len > 1e-5f ? aToB / len * ShakeAmount : Vec3(0);
        float moveTime = MotionTime;
        const int64_t startFrame = Time::frameCount();

        co_await Stay(Point_A_Pos, Point_A_Rot, Point_A_StayDelay, shakeOffset,
                      Nlerp(Point_A_Rot, Point_B_Rot, Clamp01(ShakeRot_Amount)));
        co_await Move(Point_A_Pos, Point_A_Rot, Point_B_Pos, Point_B_Rot, moveTime);
        // The offset keeps its A-to-B direction, so at B the shake reaches past the marker.
        co_await Stay(Point_B_Pos, Point_B_Rot, Point_B_StayDelay, shakeOffset,
                      Nlerp(Point_B_Rot, Point_A_Rot, Clamp01(ShakeRot_Amount)));
        co_await Move(Point_B_Pos, Point_B_Rot, Point_A_Pos, Point_A_Rot, moveTime);
        // With zero stays and move time a whole cycle fits in one frame; the next would follow in the
        // same frame without end, so it waits for the next one.
        if (Time::frameCount() == startFrame) co_await NextFrame{};
    }
}

// Sub-tasks run inline, so each phase goes on in the frame the one before it ended.
Task ObstacleMover::Stay(Vec3 pos, Quat rot, const float& stayDelay, Vec3 shakeOffset, Quat shakeRot) {
    if (!ShakeBeforeMove) {
        co_await Seconds(stayDelay);
        co_return;
    }
    float t = 0;
    while (true) {
        t += Time::deltaTime();
        if (t > stayDelay - ShakeTime) {
            float s = (std::sin(100 * t) + 1) / 2;
            MovingObstacle->SetPosition(Lerp(pos, pos + shakeOffset, s));
            if (EffectRotation) MovingObstacle->SetRotation(Nlerp(rot, shakeRot, s));
        }
        if (t > stayDelay) co_return;
        co_await EndOfFrame{};
    }
}

Task ObstacleMover::Move(Vec3 fromPos, Quat fromRot, Vec3 toPos, Quat toRot, float moveTime) {
    float t = 0;
    while (true) {
        t += Time::deltaTime();
        // A zero or negative move time jumps to the end instead of dividing by it.
        float f = moveTime > 0 ? Clamp01(t / moveTime) : 1.0f;
        MovingObstacle->SetPosition(Lerp(fromPos, toPos, f));
        if (EffectRotation) MovingObstacle->SetRotation(Nlerp(fromRot, toRot, f));
        if (t > moveTime) co_return;
        co_await EndOfFrame{};
    }
}

