// How penguins move: a rock's penguins waddle in place and balance with their flippers; the logo's
// penguin waddles and waves at the player.
#include "engine/Pose.h"
#include "island/IslandTypes.h"

namespace {
using eng::LimbMotion;

enum Limb { Figure, FlipperL, FlipperR, FootL, FootR };

eng::PoseSet Poses() {
    eng::PoseSet set;
    set.limbs = {"Figure", "Figure/FlipperL", "Figure/FlipperR", "FootL", "FootR"};
    // Each penguin's animator may hold its own "offset", so a troop does not waddle in step.
    set.phaseParameter = "offset";
    // Weight from foot to foot: the body rocks over the foot that stays down while the other lifts.
    set.states.push_back({"Base", "Idle", 0, {
        {Figure, LimbMotion{.swing = {0, 0, 7}}},
        {Figure, LimbMotion{.sway = {0, 0.015f, 0}, .cycles = 2, .phase = 0.25f}},
        {FlipperL, LimbMotion{.turn = {0, 0, -14}, .swing = {0, 0, -10}, .cycles = 2}},
        {FlipperR, LimbMotion{.turn = {0, 0, 14}, .swing = {0, 0, 10}, .cycles = 2}},
        {FootL, LimbMotion{.offset = {0, 0.025f, 0}, .sway = {0, 0.025f, 0}}},
        {FootR, LimbMotion{.offset = {0, 0.025f, 0}, .sway = {0, 0.025f, 0}, .phase = 0.5f}}}});
    // Hello: the same waddle, one flipper up and waving.
    set.states.push_back({"Base", "Hello", 0, {
        {Figure, LimbMotion{.swing = {0, 0, 8}}},
        {Figure, LimbMotion{.turn = {-4, 0, 0}, .sway = {0, 0.04f, 0}, .cycles = 2, .phase = 0.25f}},
        {FlipperL, LimbMotion{.turn = {0, 0, -18}, .swing = {0, 0, -8}, .cycles = 2}},
        {FlipperR, LimbMotion{.turn = {0, 0, 130}, .swing = {0, 0, 22}, .cycles = 3}},
        {FootL, LimbMotion{.offset = {0, 0.05f, 0}, .sway = {0, 0.05f, 0}}},
        {FootR, LimbMotion{.offset = {0, 0.05f, 0}, .sway = {0, 0.05f, 0}, .phase = 0.5f}}}});
    return set;
}
}  // namespace

void RegisterPenguinPoses() { eng::PoseLibrary::Register("penguin", Poses()); }
