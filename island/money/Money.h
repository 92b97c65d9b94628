// One money note: placed in its depot's grid, then flown into the player's hands, where it becomes a
// screen-space note that pays 6 into the wallet on arrival.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"

class MoneyDepot;
class MoneyUiMovement;

class Money : public eng::Component {
public:
    static constexpr float kFlightDuration = 0.5f;
    static constexpr float kScaleUpDuration = 0.3f;
    // Height and pace of the bob on the way to the player.
    static constexpr float kBobHeight = 5;
    static constexpr float kBobRate = 8;

    float spacing = 0.5f;
    float additiveHeight = 0.1f;
    // Optional: without it a note pays the wallet as it reaches the player, with no flight to the label.
    eng::Ref<MoneyUiMovement> moneyUiToSpawn;
    // Optional: a small effect (hidden template) where a freshly dropped note lands.
    eng::Ref<eng::GameObject> landParticle;
    float x = 0;
    float y = 0;
    float z = 0;
    eng::TaskHandle LerpToPlayerCorRef;

    // The depot the note counts against until it pays.
    eng::Ref<MoneyDepot> depot;

    // The offset of the k-th note (1-based) of a pile from its spawn point.
    static eng::Vec3 GridOffset(int k, int rows, int columns, float spacing, float additiveHeight);

    // Places a freshly added note (the last of the depot's pile) in the depot's grid.
    void StartSpawnMovement(MoneyDepot* depot);
    // The pop and sound of a note dropped on its depot (not of one restored from the save).
    void PlayLandEffect();
    // Starts, or restarts, the flight to the player.
    void LerpToPlayer();
    // Hands the note over to a screen-space note flying to the wallet.
    void SendMoneyUI();

    template <class F> static void Reflect(F& f) {
        f("spacing", &Money::spacing);
        f("additiveHeight", &Money::additiveHeight);
        f("moneyUiToSpawn", &Money::moneyUiToSpawn);
        f("landParticle", &Money::landParticle);
        f("x", &Money::x);
        f("y", &Money::y);
        f("z", &Money::z);
        f.Method("LerpToPlayer", &Money::LerpToPlayer);
        f.Method("SendMoneyUI", &Money::SendMoneyUI);
    }

private:
    eng::Task LerpToPlayerCor();
};
