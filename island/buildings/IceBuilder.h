// The melting ice structure of a building: its blocks in layers, highest first, with a health
// counted in delivered cubes. It melts from the top layer down and refills from the bottom up.
#pragma once
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "island/buildings/BuildCube.h"
#include "island/buildings/IceCubeGroups.h"

class CollectibleIce;

class IceBuilder : public eng::Component {
public:
    using IceCubeGroups = ::IceCubeGroups;

    float _currentHealth = 0;
    bool DisableGameObjectOnMelt = true;
    // Set in the scene; Build reorders it, highest block first.
    std::vector<eng::Ref<BuildCube>> buildCubes;
    std::vector<IceCubeGroups> _iceCubeGroups;
    bool _melting = false;
    float totalHealth = 100;
    float TotalMeltTime = 10;

    // Blocks whose local heights differ by less than this share a layer.
    static constexpr float kLayerTolerance = 0.13f;
    static constexpr float kMinWeight = 0.5f;
    static constexpr float kMaxWeight = 1.0f;
    // At or above this share of full health the structure takes no cube.
    static constexpr float kNeedBelow = 0.99f;
    static constexpr float kCubeJumpPower = 3;
    static constexpr float kCubeJumpDuration = 0.5f;
    static constexpr float kRefillStagger = 0.01f;
    static constexpr float kRevealMove = 0.25f;
    static constexpr float kRevealMoveDelay = 0.15f;
    static constexpr float kRevealScale = 0.15f;
    static constexpr float kRevealStagger = 0.01f;

    // A ratio 0..1.
    float CurrentHealthPercent() const { return totalHealth != 0 ? _currentHealth / totalHealth : 0.0f; }
    float currentHealth() const { return _currentHealth; }

    // Lays the blocks out in layers and fills every one.
    void Build(float totCubeCount, float tmeltTime);
    // `totalMeltTime` is a rate in health per second, shared by the blocks of each layer.
    void UpdateMeltSpeeds(float totalMeltTime);
    void StartMelt();
    void StopMelt();
    // One frame of melting: the highest layer with ice left.
    void MeltUpdate();
    void CalculateCurrentHealth();
    // One delivered cube: 1 health at once, from the bottom up; the cube jumps onto the structure and
    // `onCubereachDestination` (may be empty) runs when it lands.
    void AddHealth(CollectibleIce* ice, std::function<void()> onCubereachDestination);
    bool NeedIceCube() const { return !_melting && CurrentHealthPercent() < kNeedBelow; }
    // The blocks rise out of the ground; the health is not touched.
    void PlayRevealAnim();

    template <class F> static void Reflect(F& f) {
        f("_currentHealth", &IceBuilder::_currentHealth);
        f("DisableGameObjectOnMelt", &IceBuilder::DisableGameObjectOnMelt);
        f("buildCubes", &IceBuilder::buildCubes);
        f("_iceCubeGroups", &IceBuilder::_iceCubeGroups);
        f("_melting", &IceBuilder::_melting);
        f("totalHealth", &IceBuilder::totalHealth);
        f("TotalMeltTime", &IceBuilder::TotalMeltTime);
        f.Method("StartMelt", &IceBuilder::StartMelt);
        f.Method("StopMelt", &IceBuilder::StopMelt);
        f.Method("PlayRevealAnim", &IceBuilder::PlayRevealAnim);
    }

private:
    eng::Task RevealRoutine();
};
