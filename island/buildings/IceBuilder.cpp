/*
 * Spreads a structure's health over its blocks in height layers, melts it from the top layer down
 * and refills it from the bottom layer up. Build must run first, because it sorts buildCubes and
 * fills the layers whose order the melt, refill and reveal steps rely on. The blocks own the
 * health; _currentHealth is only their sum, taken again after a build, a melt step or a refill.
 */
#include "island/buildings/IceBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/level/IslandStats.h"
#include "island/player/CollectibleIce.h"

void IceBuilder::Build(float totCubeCount, float tmeltTime) {
    totalHealth = totCubeCount;
    TotalMeltTime = tmeltTime;

    // Empty references must go before the sort, which dereferences every entry.
    std::erase_if(buildCubes, [](const eng::Ref<BuildCube>& c) { return !c; });
    // Highest first; blocks of equal height end up in the reverse of their scene order.
    std::stable_sort(buildCubes.begin(), buildCubes.end(), [](const eng::Ref<BuildCube>& a, const eng::Ref<BuildCube>& b) {
        return a->transform()->position().y < b->transform()->position().y;
    });
    std::reverse(buildCubes.begin(), buildCubes.end());

    _iceCubeGroups.clear();
    for (auto& cube : buildCubes) {
        const float y = cube->transform()->localPosition.y;
        // A block joins a layer when it is within the tolerance of that layer's first block.
        // Blocks arrive highest first, so new layers are appended from the top down.
        auto layer = std::find_if(_iceCubeGroups.begin(), _iceCubeGroups.end(),
                                  [y](const IceCubeGroups& g) { return std::fabs(g.height - y) < kLayerTolerance; });
        if (layer == _iceCubeGroups.end()) {
            _iceCubeGroups.push_back(IceCubeGroups{0, {}, y});
            layer = std::prev(_iceCubeGroups.end());
        }
        layer->cubes.push_back(cube);
    }

    const size_t layers = _iceCubeGroups.size();
    // Layers get equal health however many blocks they have: 30 over 3 layers is 10 each. With no
    // layers the share is 0, which avoids dividing by zero.
    const float share = layers ? totalHealth / static_cast<float>(layers) : 0.0f;
    for (size_t g = 0; g < layers; g++) {
        IceCubeGroups& layer = _iceCubeGroups[g];
        layer.GroupHealth = share;
        std::vector<float> weights;
        float sum = 0;
        for (size_t k = 0; k < layer.cubes.size(); k++) {
            weights.push_back(eng::Random::Range(kMinWeight, kMaxWeight));
            sum += weights.back();
        }
        const bool bottom = g + 1 == layers;
        // Dividing by the sum makes the blocks add up to the layer's share: with a share of 10,
        // weights of 1 and 3 would give 2.5 and 7.5.
        for (size_t k = 0; k < layer.cubes.size(); k++)
            layer.cubes[k]->Build(share * weights[k] / sum, bottom, DisableGameObjectOnMelt);
    }
    CalculateCurrentHealth();
    // Passes health lost per second, not a time. A melt time of 0 gives speed 0, so the structure
    // does not melt.
    UpdateMeltSpeeds(TotalMeltTime != 0 ? totalHealth / TotalMeltTime : 0.0f);
}

// The rate is split among a layer's blocks because they melt together: 20 health over 10 seconds
// is 2 per second, so each of four blocks loses 0.5.
void IceBuilder::UpdateMeltSpeeds(float totalMeltTime) {
    for (auto& layer : _iceCubeGroups) {
        const float n = static_cast<float>(layer.cubes.size());
        for (auto& cube : layer.cubes)
            if (cube) cube->SetMeltSpeed(totalMeltTime / n);
    }
}

// Changes only the blocks' fire look and the flag. Health drops only through MeltUpdate, which
// does not check the flag, so its caller decides when to melt.
void IceBuilder::StartMelt() {
    for (auto& cube : buildCubes)
        if (cube) cube->StartMelt();
    _melting = true;
}

void IceBuilder::StopMelt() {
    for (auto& cube : buildCubes)
        if (cube) cube->StopMelting();
    _melting = false;
}

void IceBuilder::MeltUpdate() {
    for (auto& layer : _iceCubeGroups) {
        // Only the first layer from the top that still has ice melts in a call. If it runs out
        // here, the next layer starts with the next call.
        const bool iceLeft = std::any_of(layer.cubes.begin(), layer.cubes.end(),
                                         [](const eng::Ref<BuildCube>& c) { return c && c->health > 0; });
        if (!iceLeft) continue;
        // The lower layers wait until this one is gone.
        for (auto& cube : layer.cubes)
            if (cube && cube->health > 0) cube->MeltUpdate();
        break;
    }
    CalculateCurrentHealth();
}

void IceBuilder::CalculateCurrentHealth() {
    float sum = 0;
    for (auto& cube : buildCubes)
        if (cube) sum += cube->health;
    _currentHealth = sum;
}

// The health goes in at once, while the cube is still in the air; only the callback waits for the
// landing. With a null ice one unit is still added, but there is no flight and the callback is not
// run.
void IceBuilder::AddHealth(CollectibleIce* ice, std::function<void()> onCubereachDestination) {
    float amount = 1;
    if (ice) {
        // A cube still on its way into the stack stops there: it belongs to the building now, and
        // the end of that flight would otherwise pull it back into the player's hands.
        ice->StopTask(ice->LerpToPlayerCorRef);
        eng::Tweens::Kill(ice->gameObject());
        ice->transform()->SetParent(transform(), true);
        IslandStats::CubeToBuilding(ice);
    }
    Quarn::Genericsystems::Heptic::PlayHeptic(eng::HapticPreset::SoftImpact);

    std::vector<BuildCube*> refilled;
    // Runs from the last layer, the lowest, upwards. Each block takes what it has room for and
    // leaves the rest in amount: a block at 2.6 of 3 takes 0.4 and passes 0.6 on. Full blocks take
    // nothing and do not wobble.
    for (auto layer = _iceCubeGroups.rbegin(); layer != _iceCubeGroups.rend() && amount > 0; ++layer)
        for (auto& cube : layer->cubes) {
            if (amount <= 0) break;
            if (cube && cube->AddHealth(amount)) refilled.push_back(cube.Get());
        }
    // Each further block starts its wobble a little later, so a cube shared by several blocks
    // shows as a ripple.
    for (size_t k = 0; k < refilled.size(); k++) refilled[k]->PlayRefillAnim(kRefillStagger * static_cast<float>(k));

    if (ice) {
        BuildCube* top = !_iceCubeGroups.empty() && !_iceCubeGroups[0].cubes.empty() ? _iceCubeGroups[0].cubes[0].Get()
                                                                                      : nullptr;
        // The cube flies to the first block of the top layer, wherever its health went, or to the
        // structure's own position when there is no such block.
        const eng::Vec3 to = top ? top->transform()->position() : transform()->position();
        eng::Ref<CollectibleIce> cube(ice);
        eng::Tweens::Jump(ice->transform(), to, kCubeJumpPower, 1, kCubeJumpDuration)
            .OnComplete([cube, done = std::move(onCubereachDestination)] {
                // The callback runs even if the cube object is gone by now; the effects and the
                // destroy below need it to exist.
                if (done) done();
                IslandStats::CubeLanded(cube.Get());
                if (cube) {
                    // A small pop where it lands, so each delivered cube is seen and heard.
                    cube->SpawnParticle();
                    eng::Sound::Play("cube_building", 0.7f);
                    eng::Destroy(cube->gameObject());
                }
            });
    }
    CalculateCurrentHealth();
}

void IceBuilder::PlayRevealAnim() { StartTask(RevealRoutine()); }

// Grows the blocks from flat at height 0 to their places, one after another in buildCubes order,
// so after Build the highest starts first.
eng::Task IceBuilder::RevealRoutine() {
    co_await eng::NextFrame{};
    for (size_t i = 0; i < buildCubes.size(); i++) {
        BuildCube* cube = buildCubes[i].Get();
        if (!cube) continue;
        eng::Transform* t = cube->transform();
        // A rise or wobble still running ends first, so the block goes back to its real place.
        eng::Tweens::Kill(t, true);
        // Read only after the kill above, since these values are where the block must end up.
        const eng::Vec3 p = t->position();
        const eng::Vec3 s = t->localScale;
        t->SetPosition(eng::Vec3(p.x, 0, p.z));
        t->localScale = eng::Vec3(s.x, 0, s.z);
        const float k = static_cast<float>(i);
        // Within a block the stretch starts first and the move follows kRevealMoveDelay later;
        // each next block is shifted by kRevealStagger.
        eng::Tweens::Move(t, p, kRevealMove).SetDelay(kRevealMoveDelay + kRevealStagger * k);
        eng::Tweens::Scale(t, s, kRevealScale).SetDelay(kRevealStagger * k);
    }
}
