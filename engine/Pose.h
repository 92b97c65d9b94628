// Procedural poses for models built of primitives. The renderer draws meshes only, so the motion a
// clip stands for is made here: a pose set, registered by the game under a name, says for some
// animator states how a model's limbs move away from the rest pose the scene gives them; an
// AnimatorPose on the model reads its Animator after every frame and places the limbs.
//
//   "AnimatorPose": {"animator": ".", "poses": "player"}
//
// Each limb of a state moves by a held turn and offset plus a swing that follows the state's
// phase: swing x sin(2 pi (cycles x phase + phase0)); a limb may be named twice, and its entries
// add up. The phase is the clip's (wrapped normalised
// time), or, for a state with a stride, the ground the posed object has covered divided by the
// stride, so feet keep pace with the body whatever its speed. The base layer's pose cross-fades
// as the animator's transitions do; a layer above it lays its state's pose over the limbs it
// names, by the layer's weight.
//
// The limbs are written late. After each frame the pose keeps only what it depends on (each
// layer's state, phase and weight, the ground covered) and is pending; it is written the moment
// something could see a limb: a world read or write through Transform on any level (position(),
// rotation(), TransformPoint, ...), the state hash, the renderer (World::SettlePoses), LimbAt, a
// copy or destroy of the figure. Code that reads or writes a limb's localPosition/localRotation
// fields directly calls Transform::SettlePose() on it first.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace eng {

// How one limb moves in one state (degrees for turns, units for offsets, in the limb's parent).
struct LimbMotion {
    Vec3 turn{0};
    Vec3 offset{0};
    Vec3 swing{0};    // turn added along the cycle
    Vec3 sway{0};     // offset added along the cycle
    float cycles = 1;  // swings per loop of the phase
    float phase = 0;   // where in its swing the limb starts, in loops
};

// A limb's place away from its rest pose.
struct LimbPose {
    Vec3 turn{0};
    Vec3 offset{0};
    static LimbPose At(const LimbMotion& m, float phase);
    static LimbPose Mix(const LimbPose& a, const LimbPose& b, float t) {
        return {Lerp(a.turn, b.turn, t), Lerp(a.offset, b.offset, t)};
    }
};

// The pose of one state of one layer: the limbs it moves, by their index in the set.
struct StatePose {
    std::string layer = "Base";
    std::string state;
    float stride = 0;  // units of ground per loop; 0 follows the clip's time
    std::vector<std::pair<int, LimbMotion>> limbs;
};

struct PoseSet {
    std::vector<std::string> limbs;  // paths below the posed object; "." is the object itself
    std::vector<StatePose> states;
    std::string phaseParameter;      // a float parameter added to every phase (figures out of step)
};

// The game's pose sets by name; registered from static initialisers, read while scenes load.
class PoseLibrary {
public:
    static void Register(std::string name, PoseSet set);
    static const PoseSet* Find(std::string_view name);
};

class AnimatorPose : public Component, public DeferredPose {
public:
    Ref<Animator> animator;
    std::string poses;  // the name of a registered pose set

    // Keeps this frame's pose and leaves it pending; the component calls it after each frame.
    void Keep();
    // Keeps this frame's pose and writes it into the limbs at once.
    void Apply() {
        Keep();
        Settle();
    }
    void Settle() override;
    // Limb i's current offset from rest (for tests and tools).
    LimbPose LimbAt(int i) {
        Settle();
        return i >= 0 && i < static_cast<int>(current_.size()) ? current_[i] : LimbPose{};
    }

    ~AnimatorPose() override;
    void Awake() override;
    void LateUpdate() override { Keep(); }
    void OnDestroy() override;
    // A pose set that is not registered, or a limb the model lacks, stops the scene at load.
    void CheckScene() const;

    template <class F> static void Reflect(F& f) {
        f("animator", &AnimatorPose::animator);
        f("poses", &AnimatorPose::poses);
    }

private:
    struct Limb {
        Ref<Transform> transform;
        Vec3 position{0};
        Quat rotation = Identity();
        // The rest rotation turned by the last turn applied.
        Vec3 lastTurn{0};
        Quat turnedRotation = Identity();
        bool turned = false;
    };
    // One state's share of the frame's pose: all a pending pose needs to be written later.
    struct Share {
        int layer = 0;
        int pose = -1;  // index in the set's states; -1: the base layer's rest
        float weight = 0;
        float phase = 0;
    };
    void Bind();
    void Unbind();
    float PhaseOf(const StatePose& p, const AnimatorStateInfo& info, float shift) const;
    void KeepState(const AnimatorStateInfo& info, int layer, float weight, float shift);
    // Works the kept shares into current_: every limb, or only limb `only`.
    void Compose(int only);
    void AddShare(const Share& s, int only);
    Vec3 PositionNow() const;

    const PoseSet* set_ = nullptr;
    std::vector<Limb> limbs_;
    std::vector<LimbPose> current_;
    std::vector<LimbPose> target_;  // scratch: one state's pose
    std::vector<char> named_;       // scratch: the limbs that state names
    std::vector<std::vector<int>> byLayer_;  // per animator layer: the set's poses for it
    std::vector<std::vector<char>> held_;    // per pose of the set, per entry: no swing or sway
    // The state a layer is in changes seldom: its pose is looked up by name only when it does
    // (two slots, for the two states of a cross-fade).
    struct LayerCache {
        const AnimatorState* state[2] = {nullptr, nullptr};
        int pose[2] = {-1, -1};
        int next = 0;
    };
    std::vector<LayerCache> cache_;
    std::vector<Share> shares_;    // the last kept frame
    int phaseId_ = -1;             // the set's phase parameter, looked up once
    bool measuresGround_ = false;  // some state has a stride
    // The ground is measured at the posed object; when that object is a limb itself ("."), its
    // place includes the pose's own offset, kept here so the measure needs no written pose.
    int self_ = -1;
    Vec3 selfLocal_{0};
    Vec3 lastPosition_{0};
    double travelled_ = 0;
    bool bound_ = false;
};

}  // namespace eng
