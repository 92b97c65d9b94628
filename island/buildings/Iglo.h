// An igloo: sold by its unlock zone, in service at once when bought. Its levels (igloo types) are
// separate ice structures of which one is shown; visitors lie by its fire while the shown level melts.
// The igloo registry restores the saved fields, then calls Initialize.
#pragma once
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "island/buildings/IUnlocker.h"
#include "island/buildings/IgloTypes.h"
#include "island/save/BuildingStates.h"

class IgloManager;
class ObjectOpener;
class IgloAiManager;
class MoneyDepot;
class Unlocker;
class BuildingAdderToCustomerManager;
class UpgradeManagerSelecter;
class IgloBuildScript;

class Iglo : public eng::Component, public IUnlocker {
public:
    eng::Ref<IgloManager> parentManager;
    eng::Ref<ObjectOpener> thisObjectOpener;
    int currentLevel = 0;
    eng::Ref<IgloAiManager> igloAiManager;
    eng::Ref<MoneyDepot> moneyDepotRef;
    eng::Ref<Unlocker> _unlocker;
    eng::Ref<BuildingAdderToCustomerManager> buildingAdder;
    eng::Ref<UpgradeManagerSelecter> _upgradeManagerSelecter;
    std::vector<IgloTypes> igloTypes;
    int igloOpenCost = 0;
    int remainingCost = 0;
    std::vector<eng::Ref<IgloBuildScript>> iglos;
    E_IgloStates currentState = E_IgloStates::UnBuildable;
    eng::Ref<eng::GameObject> igloMesh;
    eng::Ref<eng::GameObject> fireRoot;
    eng::Ref<eng::Image> buildProgressBarImage;
    eng::Ref<eng::Image> inServiceProgressBarImage;
    std::string ID;
    int savedMoneyAmountOnMoneyDepot = 0;

    // Notes an igloo drops into its depot when it melts.
    static constexpr int kMeltedNotes = 5;

    // Start-up, after the registry copied remainingCost, the note count, the state and the level in.
    void Initialize();
    // Sets the state and runs its entry actions.
    void ChangeState(E_IgloStates newState);
    void OnStateUnBuildable();
    void OnStateBuilding();
    void OnStateInService();
    void OnStateMelted();

    // Shows only the level at currentLevel; a visit in progress moves over to it.
    void CheckCurrentLevelIglo();
    void SetCurrentLevel(int level, bool buy);
    void CheckUnlocker(bool isOnStart);

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return igloOpenCost; }
    void SpendMoney(int amount) override;
    void OnBuy() override;

    bool CanIgloTakeCubesFromDepot() const;
    void IgniteFire();
    void ExtinguishFire();
    bool IsFireIgnited() const;

    // The level in use (at currentLevel), or null.
    IgloBuildScript* CurrentLevel() const;

    template <class F> static void Reflect(F& f) {
        f("parentManager", &Iglo::parentManager);
        f("thisObjectOpener", &Iglo::thisObjectOpener);
        f("currentLevel", &Iglo::currentLevel);
        f("igloAiManager", &Iglo::igloAiManager);
        f("moneyDepotRef", &Iglo::moneyDepotRef);
        f("_unlocker", &Iglo::_unlocker);
        f("buildingAdder", &Iglo::buildingAdder);
        f("_upgradeManagerSelecter", &Iglo::_upgradeManagerSelecter);
        f("igloTypes", &Iglo::igloTypes);
        f("igloOpenCost", &Iglo::igloOpenCost);
        f("remainingCost", &Iglo::remainingCost);
        f("iglos", &Iglo::iglos);
        f("currentState", &Iglo::currentState);
        f("igloMesh", &Iglo::igloMesh);
        f("fireRoot", &Iglo::fireRoot);
        f("buildProgressBarImage", &Iglo::buildProgressBarImage);
        f("inServiceProgressBarImage", &Iglo::inServiceProgressBarImage);
        f("ID", &Iglo::ID);
        f("savedMoneyAmountOnMoneyDepot", &Iglo::savedMoneyAmountOnMoneyDepot);
        f.Method("OnBuy", &Iglo::OnBuy);
        f.Method("IgniteFire", &Iglo::IgniteFire);
        f.Method("ExtinguishFire", &Iglo::ExtinguishFire);
        f.Method("CheckCurrentLevelIglo", &Iglo::CheckCurrentLevelIglo);
    }

private:
    // The restored state's entry actions at start-up (no notes for a restored Melted: the saved
    // count already holds them).
    void RestoreState(E_IgloStates restored);
    void EnterState(E_IgloStates state, bool restoring);
    // Its record is written at the frame's end, with the frame's other changes (a payment's wallet).
    void MarkDirty();
    // The level shown last, so a level switch knows where a visit in progress comes from.
    eng::Ref<IgloBuildScript> shownLevel_;
};
