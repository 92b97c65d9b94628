// How tourists move: a stride-paced walk, a stooped walk through an igloo's door, a breathing idle,
// lying on their back by the fire with their hands behind their head, sitting on a dock's edge with
// the rod bobbing and their legs swinging, and the camera raised to the eyes.
#include "engine/Pose.h"
#include "island/IslandTypes.h"

namespace {
using eng::LimbMotion;

enum Limb { Figure, LegL, LegR, ArmL, ArmR };

eng::PoseSet Poses() {
    eng::PoseSet set;
    // "." is the whole figure: the body, head and hats are its direct parts and move with it.
    set.limbs = {".", "LegL", "LegR", "ArmL", "ArmR"};
    // Each tourist walks from its own place in the cycle, so a line does not march in step.
    set.phaseParameter = "WalkOffset";
    // A loop is two steps; at 1.5 units a loop a walk at 2.5 units/s takes over three steps a second.
    constexpr float kStride = 1.5f;
    set.states.push_back({"Base", "Idle", 0, {
        {Figure, LimbMotion{.sway = {0, 0.012f, 0}}},
        {ArmL, LimbMotion{.turn = {0, 0, -4}, .swing = {0, 0, -3}}},
        {ArmR, LimbMotion{.turn = {0, 0, 4}, .swing = {0, 0, 3}}}}});
    // Legs and arms swing against each other; the body rises as a leg passes under it and turns a
    // little with the hips.
    set.states.push_back({"Base", "Walk", kStride, {
        {Figure, LimbMotion{.swing = {0, 5, 0}}},
        {Figure, LimbMotion{.sway = {0, 0.05f, 0}, .cycles = 2, .phase = 0.25f}},
        {LegL, LimbMotion{.swing = {34, 0, 0}}},
        {LegR, LimbMotion{.swing = {34, 0, 0}, .phase = 0.5f}},
        {ArmL, LimbMotion{.turn = {0, 0, -5}, .swing = {30, 0, 0}, .phase = 0.5f}},
        {ArmR, LimbMotion{.turn = {0, 0, 5}, .swing = {30, 0, 0}}}}});
    // Through the low door: stooped and a little sunk, shorter steps.
    set.states.push_back({"Base", "IgloWalk", kStride, {
        {Figure, LimbMotion{.turn = {25, 0, 0}, .offset = {0, -0.15f, 0}}},
        {Figure, LimbMotion{.sway = {0, 0.03f, 0}, .cycles = 2, .phase = 0.25f}},
        {LegL, LimbMotion{.swing = {24, 0, 0}}},
        {LegR, LimbMotion{.swing = {24, 0, 0}, .phase = 0.5f}},
        {ArmL, LimbMotion{.turn = {-20, 0, -8}, .swing = {12, 0, 0}, .phase = 0.5f}},
        {ArmR, LimbMotion{.turn = {-20, 0, 8}, .swing = {12, 0, 0}}}}});
    // On its back, lifted by half the body's depth and slid forward to lie centred on its spot;
    // hands behind the head, one knee up, breathing.
    set.states.push_back({"Base", "Lie", 0, {
        {Figure, LimbMotion{.turn = {-90, 0, 0}, .offset = {0, 0.3f, 0.8f}, .sway = {0, 0.01f, 0}}},
        {ArmL, LimbMotion{.turn = {-165, 0, -10}}},
        {ArmR, LimbMotion{.turn = {-165, 0, 10}}},
        {LegR, LimbMotion{.turn = {-35, 0, 0}}}}});
    // Seated on the deck, legs forward over the edge and swinging; the rod hand bobs, the other
    // holds the reel.
    set.states.push_back({"Base", "Fish", 0, {
        {Figure, LimbMotion{.offset = {0, -0.32f, 0}}},
        {LegL, LimbMotion{.turn = {-80, 0, -4}, .swing = {10, 0, 0}}},
        {LegR, LimbMotion{.turn = {-80, 0, 4}, .swing = {10, 0, 0}, .phase = 0.5f}},
        {ArmR, LimbMotion{.turn = {-55, 0, 0}, .swing = {6, 0, 0}, .cycles = 2}},
        {ArmL, LimbMotion{.turn = {-50, 20, 0}}}}});
    // The camera held up to the eyes with both hands, a small press of the shutter each clip.
    set.states.push_back({"Base", "Photo", 0, {
        {Figure, LimbMotion{.turn = {-4, 0, 0}}},
        {ArmL, LimbMotion{.turn = {-100, 25, 0}, .swing = {3, 0, 0}}},
        {ArmR, LimbMotion{.turn = {-100, -25, 0}, .swing = {3, 0, 0}}}}});
    return set;
}
}  // namespace

void RegisterTouristPoses() { eng::PoseLibrary::Register("tourist", Poses()); }
