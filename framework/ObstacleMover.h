// Moves an obstacle back and forth between two marked poses for ever: stay at A with a short warning
// shake, move to B, stay and shake there, move back, start over.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"

class ObstacleMover : public eng::Component {
public:
    eng::Ref<eng::Transform> MovingObstacle;
    eng::Ref<eng::Transform> PointA;
    eng::Ref<eng::Transform> PointB;
    float STARTDELAY = 1;
    float MotionTime = 1;
    bool EffectRotation = true;
    bool ShakeBeforeMove = true;
    float ShakeTime = 0.25f;
    float ShakeAmount = 0.1f;
    float ShakeRot_Amount = 0.01f;
    float Point_A_StayDelay = 3;
    float Point_B_StayDelay = 3;
    // The markers' world poses, taken when the scene starts.
    eng::Vec3 Point_A_Pos{0}, Point_B_Pos{0};
    eng::Quat Point_A_Rot = eng::Identity(), Point_B_Rot = eng::Identity();

    void Start() override;
    void MoveAnim();
    eng::Task MoveAnimation();

    template <class F> static void Reflect(F& f) {
        f.Required("MovingObstacle", &ObstacleMover::MovingObstacle);
        f.Required("PointA", &ObstacleMover::PointA);
        f.Required("PointB", &ObstacleMover::PointB);
        f("STARTDELAY", &ObstacleMover::STARTDELAY);
        f("MotionTime", &ObstacleMover::MotionTime);
        f("EffectRotation", &ObstacleMover::EffectRotation);
        f("ShakeBeforeMove", &ObstacleMover::ShakeBeforeMove);
        f("ShakeTime", &ObstacleMover::ShakeTime);
        f("ShakeAmount", &ObstacleMover::ShakeAmount);
        f("ShakeRot_Amount", &ObstacleMover::ShakeRot_Amount);
        f("Point_A_StayDelay", &ObstacleMover::Point_A_StayDelay);
        f("Point_B_StayDelay", &ObstacleMover::Point_B_StayDelay);
        f("Point_A_Pos", &ObstacleMover::Point_A_Pos);
        f("Point_B_Pos", &ObstacleMover::Point_B_Pos);
        f("Point_A_Rot", &ObstacleMover::Point_A_Rot);
        f("Point_B_Rot", &ObstacleMover::Point_B_Rot);
        f.Method("MoveAnim", &ObstacleMover::MoveAnim);
    }

private:
    eng::Task Stay(eng::Vec3 pos, eng::Quat rot, const float& stayDelay, eng::Vec3 shakeOffset, eng::Quat shakeRot);
    eng::Task Move(eng::Vec3 fromPos, eng::Quat fromRot, eng::Vec3 toPos, eng::Quat toRot, float moveTime);
};
