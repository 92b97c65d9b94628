// A pose is written only when something could see a limb: whatever reads or writes the figure, and
// whenever, it finds the same bits as a figure whose limbs are written after every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Pose.h"
#include "engine/SceneLoader.h"
#include "engine/StateHash.h"
#include "engine/World.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60;

enum { Self, Leg, Arm };

const bool kSet = [] {
    PoseSet set;
    // "." is the posed object itself: its own place moves with the pose (a bob, a slide to lie).
    set.limbs = {".", "Leg", "Body/Arm"};
    set.states.push_back({"Base", "Walk", 1.5f, {{Self, LimbMotion{.sway = {0, 0.05f, 0}, .cycles = 2}},
                                                 {Leg, LimbMotion{.swing = {34, 0, 0}}},
                                                 {Arm, LimbMotion{.turn = {0, 0, 5}, .swing = {30, 0, 0}, .phase = 0.5f}}}});
    set.states.push_back({"Base", "Lie", 0, {{Self, LimbMotion{.turn = {-90, 0, 0}, .offset = {0, 0.3f, 0.8f}}},
                                             {Leg, LimbMotion{.turn = {-35, 0, 0}, .sway = {0, 0.01f, 0}}}}});
    set.states.push_back({"Wave", "Wave", 0, {{Arm, LimbMotion{.turn = {0, 0, 80}, .swing = {0, 0, 10}}}}});
    PoseLibrary::Register("pose-deferred-test", std::move(set));
    return true;
}();

// A walker carrying a posed figure; the shoe is no limb, but hangs below one.
const char* kScene = R"({"objects": [
  {"name": "Walker", "components": [], "children": [
    {"name": "Figure", "position": [0, 0.1, 0], "components": [
       {"type": "Animator", "controller": {
         "parameters": [{"name": "state", "type": "int"}],
         "layers": [
           {"name": "Base", "defaultState": "Idle", "states": [
             {"name": "Idle", "clip": {"length": 2}, "transitions": [
               {"to": "Walk", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 1}], "duration": 0.2}]},
             {"name": "Walk", "clip": {"length": 0.8}, "transitions": [
               {"to": "Lie", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 2}], "duration": 0.3},
               {"to": "Idle", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 0}], "duration": 0.2}]},
             {"name": "Lie", "clip": {"length": 3}, "transitions": [
               {"to": "Walk", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 1}], "duration": 0.3}]}]},
           {"name": "Wave", "weight": 0.5, "states": [{"name": "Wave", "clip": {"length": 1}}]}]}},
       {"type": "AnimatorPose", "animator": ".", "poses": "pose-deferred-test"}],
     "children": [
       {"name": "Leg", "position": [0, 0.5, 0], "rotation": [0, 10, 0], "children": [
         {"name": "Shoe", "position": [0, -0.5, 0.1], "scale": [0.2, 0.1, 0.3]}]},
       {"name": "Body", "position": [0, 1, 0], "children": [{"name": "Arm", "position": [0.4, 0.2, 0]}]}]}]}
]})";

struct Rig {
    World world;
    GameObject* walker = nullptr;
    Transform* figure = nullptr;
    Transform* leg = nullptr;
    Transform* arm = nullptr;
    Transform* shoe = nullptr;
    AnimatorPose* pose = nullptr;
    Ref<Animator> animator;  // gone once a case destroys the figure
    Rig() {
        SceneLoader::LoadText(world, kScene, "pose-deferred-test.json");
        walker = world.Find("/Walker");
        figure = world.Find("/Walker/Figure")->transform();
        leg = world.Find("/Walker/Figure/Leg")->transform();
        arm = world.Find("/Walker/Figure/Body/Arm")->transform();
        shoe = world.Find("/Walker/Figure/Leg/Shoe")->transform();
        pose = figure->GetComponent<AnimatorPose>();
        animator = figure->GetComponent<Animator>();
    }
    // Walks, lies down on the way (the pose slides the figure), gets up, walks on and stops.
    void Drive(int frame) {
        const int state = frame < 20 ? 0 : frame < 90 ? 1 : frame < 150 ? 2 : frame < 220 ? 1 : 0;
        if (Animator* a = animator.Get()) a->SetInteger("state", state);
        Transform* t = walker->transform();
        t->localRotation = Euler(Vec3(0, 0.7f * static_cast<float>(frame), 0));
        if (state == 1) t->localPosition += t->forward() * (2.5f * kDt);
    }
};

using Bits = std::vector<uint32_t>;
template <class T> void Put(Bits& out, const T& v) {
    static_assert(sizeof(T) % 4 == 0);
    const size_t at = out.size();
    out.resize(at + sizeof(T) / 4);
    std::memcpy(out.data() + at, &v, sizeof(T));
}
template <class T> Bits Of(const T& v) {
    Bits b;
    Put(b, v);
    return b;
}

struct Case {
    const char* what;
    // Runs after each frame; what it returns (if anything) must match the eager figure's bits.
    std::function<Bits(Rig&, int frame)> act;
};

// Runs the same frames on a figure left to itself and on one whose poses are written after every
// frame, and compares what the case reads of both.
void Compare(const Case& c, int frames = 260) {
    Rig lazy, eager;
    for (int f = 0; f < frames; f++) {
        lazy.Drive(f);
        eager.Drive(f);
        lazy.world.Frame(kDt);
        eager.world.Frame(kDt);
        eager.world.SettlePoses();
        const Bits want = c.act(eager, f);
        const Bits got = c.act(lazy, f);
        ASSERT_EQ(got, want) << c.what << ", frame " << f;
    }
    lazy.world.SettlePoses();
    EXPECT_EQ(StateHash(lazy.world), StateHash(eager.world)) << c.what;
}

// Reads now and then, so the pose is often left pending for several frames before one.
bool Now(int frame) { return frame % 11 == 4 || (frame >= 88 && frame <= 100); }

}  // namespace

TEST(PoseDeferredTest, EveryWorldReadSeesTheSameLimbsAsPosingEveryFrame) {
    ASSERT_TRUE(kSet);
    const Vec3 p(0.3f, -0.2f, 1.5f);
    const Case cases[] = {
        {"position below a limb", [](Rig& r, int f) { return Now(f) ? Of(r.shoe->position()) : Bits{}; }},
        {"position of the posed object", [](Rig& r, int f) { return Now(f) ? Of(r.figure->position()) : Bits{}; }},
        {"rotation", [](Rig& r, int f) { return Now(f) ? Of(r.shoe->rotation()) : Bits{}; }},
        {"forward", [](Rig& r, int f) { return Now(f) ? Of(r.arm->forward()) : Bits{}; }},
        {"eulerAngles", [](Rig& r, int f) { return Now(f) ? Of(r.leg->eulerAngles()) : Bits{}; }},
        {"localEulerAngles", [](Rig& r, int f) { return Now(f) ? Of(r.leg->localEulerAngles()) : Bits{}; }},
        {"TransformPoint", [p](Rig& r, int f) { return Now(f) ? Of(r.shoe->TransformPoint(p)) : Bits{}; }},
        {"InverseTransformPoint", [p](Rig& r, int f) { return Now(f) ? Of(r.shoe->InverseTransformPoint(p)) : Bits{}; }},
        {"localToWorldMatrix", [](Rig& r, int f) { return Now(f) ? Of(r.shoe->localToWorldMatrix()) : Bits{}; }},
        {"LimbAt", [](Rig& r, int f) { return Now(f) ? Of(r.pose->LimbAt(Arm)) : Bits{}; }},
        {"state hash", [](Rig& r, int f) { return Now(f) ? Of(StateHash(r.world)) : Bits{}; }},
        {"SetParent keeping the world pose",
         [](Rig& r, int f) {
             if (!Now(f)) return Bits{};
             Transform* probe = r.world.CreateGameObject("Probe")->transform();
             probe->SetParent(r.shoe, true);
             Bits b = Of(probe->localPosition);
             r.world.DestroyImmediate(probe->gameObject());
             return b;
         }},
        {"LookAt from a limb", [](Rig& r, int f) {
             if (!Now(f)) return Bits{};
             r.arm->LookAt(Vec3(5, 1, 5));
             return Of(r.arm->localRotation);
         }},
    };
    for (const Case& c : cases) Compare(c);
}

// A write to a limb's world pose while its pose waits sticks until the next frame's pose, as it
// would if the pose had been written already: it is not undone by the pose written after it.
TEST(PoseDeferredTest, AWriteToAPendingLimbIsNotUndoneByTheLaterPose) {
    const Case cases[] = {
        {"SetPosition", [](Rig& r, int f) {
             if (!Now(f)) return Bits{};
             r.figure->SetPosition(Vec3(1, 2, 3));  // the posed object is a limb of its own pose
             Bits b = Of(r.arm->position());        // writes the rest of the pose
             Put(b, r.figure->localPosition);
             return b;
         }},
        {"SetRotation", [](Rig& r, int f) {
             if (!Now(f)) return Bits{};
             r.figure->SetRotation(Euler(Vec3(0, 45, 0)));
             Bits b = Of(r.shoe->position());
             Put(b, r.figure->localRotation);
             return b;
         }},
        {"SetLocalEulerAngles", [](Rig& r, int f) {
             if (!Now(f)) return Bits{};
             r.arm->SetLocalEulerAngles(Vec3(10, 0, 0));
             Bits b = Of(r.leg->position());
             Put(b, r.arm->localRotation);
             return b;
         }},
    };
    for (const Case& c : cases) Compare(c);
}

// A pose left waiting when its figure hides, is copied, loses its pose or goes away is right when
// read later, and nothing keeps pointing at a pose that is gone.
TEST(PoseDeferredTest, APendingPoseSurvivesHidingCopyingAndDestroying) {
    const Case cases[] = {
        {"hidden for a while",
         [](Rig& r, int f) {
             if (f == 100) r.walker->SetActive(false);
             if (f == 130) r.walker->SetActive(true);
             return f == 129 || f == 131 ? Of(r.shoe->position()) : Bits{};
         }},
        {"copied while pending: the copy's rest is the pose it was copied in",
         [](Rig& r, int f) {
             if (f != 100) return Bits{};
             GameObject* copy = r.world.Instantiate(*r.walker);
             Bits b;
             for (const char* limb : {"Figure", "Figure/Leg", "Figure/Body/Arm"}) {
                 const Transform* t = copy->transform()->Find(limb);
                 Put(b, t->localPosition);
                 Put(b, t->localRotation);
             }
             return b;
         }},
        {"its pose component destroyed: the limbs keep the last pose",
         [](Rig& r, int f) {
             if (f == 100) r.world.Destroy(r.pose);
             if (f < 101) return Bits{};
             EXPECT_EQ(r.leg->pose(), nullptr) << "no limb points at a destroyed pose";
             return Of(r.shoe->position());
         }},
        {"the figure destroyed", [](Rig& r, int f) {
             if (f == 100) r.world.Destroy(r.figure->gameObject());
             if (f > 100) r.world.SettlePoses();  // finds no pose that is gone
             return Bits{};
         }},
    };
    for (const Case& c : cases) Compare(c);
}
