// How the character moves: a stride-paced walk, a breathing idle, the arms forward while the
// stack is carried, and seated on the vehicle.
#include "engine/Pose.h"
#include "island/IslandTypes.h"

namespace {
using eng::LimbMotion;
using eng::Vec3;

enum Limb { Torso, LegL, LegR, ArmL, ArmR, Head };

eng::PoseSet Poses() {
    eng::PoseSet set;
    set.limbs = {"Torso", "LegL", "LegR", "Torso/ArmL", "Torso/ArmR", "Torso/Head"};
    // A loop is two steps; at 2.2 units a loop a walk at 5.6 units/s takes about five steps a second.
    constexpr float kStride = 2.2f;
    set.states.push_back({"Base", "Idle", 0, {
        {Torso, LimbMotion{.sway = {0, 0.015f, 0}}},
        {ArmL, LimbMotion{.turn = {0, 0, -4}, .swing = {0, 0, -3}}},
        {ArmR, LimbMotion{.turn = {0, 0, 4}, .swing = {0, 0, 3}}},
        {Head, LimbMotion{.swing = {0, 8, 0}, .phase = 0.1f}}}});
    // Legs and arms swing against each other; the body is highest as a leg passes under it.
    set.states.push_back({"Base", "Walk", kStride, {
        {Torso, LimbMotion{.turn = {8, 0, 0}, .swing = {0, 6, 0}}},
        {Torso, LimbMotion{.sway = {0, 0.06f, 0}, .cycles = 2, .phase = 0.25f}},
        {LegL, LimbMotion{.swing = {42, 0, 0}}},
        {LegR, LimbMotion{.swing = {42, 0, 0}, .phase = 0.5f}},
        {ArmL, LimbMotion{.turn = {0, 0, -6}, .swing = {36, 0, 0}, .phase = 0.5f}},
        {ArmR, LimbMotion{.turn = {0, 0, 6}, .swing = {36, 0, 0}}},
        {Head, LimbMotion{.swing = {0, -5, 0}}}}});
    // Carrying: both arms forward under the stack, hands drawn in; they no longer swing.
    set.states.push_back({"StackHold", "Hold", 0, {
        {ArmL, LimbMotion{.turn = {-78, 0, 14}}},
        {ArmR, LimbMotion{.turn = {-78, 0, -14}}}}});
    // Seated on the vehicle: hips on the seat, thighs forward, hands on the bar.
    set.states.push_back({"Vehicle", "Ride", 0, {
        {Torso, LimbMotion{.turn = {12, 0, 0}, .offset = {0, 0.3f, -0.28f}, .sway = {0, 0.015f, 0}, .cycles = 3}},
        {LegL, LimbMotion{.turn = {-80, 0, -8}, .offset = {0, 0.3f, -0.28f}}},
        {LegR, LimbMotion{.turn = {-80, 0, 8}, .offset = {0, 0.3f, -0.28f}}},
        {ArmL, LimbMotion{.turn = {-62, 0, 10}}},
        {ArmR, LimbMotion{.turn = {-62, 0, -10}}},
        {Head, LimbMotion{}}}});
    return set;
}
}  // namespace

void RegisterPlayerPoses() { eng::PoseLibrary::Register("player", Poses()); }
