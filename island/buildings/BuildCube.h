// One block of a melting ice structure: its own health, how fast it melts, and the look its
// material shows ("_Melt" from the health, "_Fire" faded in while the structure melts).
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Render.h"

class BuildCube : public eng::Component {
public:
    // Decorations: shown while the block is full, hidden once it starts melting.
    std::vector<eng::Ref<eng::GameObject>> OnStartMeltingDisableObjects;
    // The renderer whose own material this block drives; taken when the block comes up.
    eng::Ref<eng::MeshRenderer> _myMaterial;
    float _maxHealth = 0;
    float health = 0;
    float _meltSpeed = 1;
    bool amIButtom = false;
    bool _disableGameObjectOnMelt = true;
    eng::Vec3 startLocalPos{0, 0, 0};
    bool playingRefillAnim = false;

    static inline int Melt = eng::Material::PropertyToID("_Melt");
    static inline int Fire = eng::Material::PropertyToID("_Fire");

    static constexpr float kFireFade = 0.5f;
    static constexpr float kBottomMeltFloor = 0.1f;
    static constexpr float kWobbleDistance = 0.5f;
    static constexpr float kWobbleDuration = 0.15f;

    float cubeHealth() const { return health; }

    void Build(float MaxHealth, bool buttom, bool disableGO);
    void SetMaxHealth(float val);
    void SetMeltSpeed(float speed) { _meltSpeed = speed; }
    // Adds up to the room left; `addHealth` becomes what did not fit. False when the block was full.
    bool AddHealth(float& addHealth);
    void PlayRefillAnim(float delay);
    void StartMelt();
    void StopMelting();
    void MeltUpdate();
    void UpdateMesh();

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f("OnStartMeltingDisableObjects", &BuildCube::OnStartMeltingDisableObjects);
        f("_maxHealth", &BuildCube::_maxHealth);
        f("health", &BuildCube::health);
        f("_meltSpeed", &BuildCube::_meltSpeed);
        f("amIButtom", &BuildCube::amIButtom);
        f("_disableGameObjectOnMelt", &BuildCube::_disableGameObjectOnMelt);
        f.Method("UpdateMesh", &BuildCube::UpdateMesh);
        f.Method("StartMelt", &BuildCube::StartMelt);
        f.Method("StopMelting", &BuildCube::StopMelting);
    }

private:
    eng::MeshRenderer* Renderer();
    void FadeFire(float to);
    eng::Tween fireTween_;
};
