// An igloo: sold by its unlock zone, in service at once when bought. Its levels (igloo types) are
// separate ice structures of which one is shown; visitors lie by its fire while the shown level melts.
// The igloo registry restores the saved fields, then calls Initialize.
#pragma once
#include <vector>

#include "engine/UI.h"
#include "island/buildings/IgloTypes.h"
#include "island/buildings/PaidBuilding.h"

class IgloManager;
class IgloAiManager;
class UpgradeManagerSelecter;
class IgloBuildScript;

class Iglo : public PaidBuilding {
public:
    eng::Ref<IgloManager> parentManager;
    int currentLevel = 0;
    eng::Ref<IgloAiManager> igloAiManager;
    // Optional: the station that sells the igloo's types (an igloo with one type needs none).
    eng::Ref<UpgradeManagerSelecter> _upgradeManagerSelecter;
    std::vector<IgloTypes> igloTypes;
    int igloOpenCost = 0;
    std::vector<eng::Ref<IgloBuildScript>> iglos;
    // Optional: the body, the fire and the two bars.
    eng::Ref<eng::GameObject> igloMesh;
    eng::Ref<eng::GameObject> fireRoot;
    eng::Ref<eng::Image> buildProgressBarImage;
    eng::Ref<eng::Image> inServiceProgressBarImage;

    // Shows only the level at currentLevel; a visit in progress moves over to it.
    void CheckCurrentLevelIglo();
    void SetCurrentLevel(int level, bool buy);

    bool CanIgloTakeCubesFromDepot() const { return CanTakeCubesFromDepot(); }
    void IgniteFire();
    void ExtinguishFire();
    bool IsFireIgnited() const;

    // The level in use (at currentLevel), or null.
    IgloBuildScript* CurrentLevel() const;

    Visitors VisitorsInside() const override;
    const char* Kind() const override { return "igloo"; }

    template <class F> static void Reflect(F& f) {
        f.Required("parentManager", &Iglo::parentManager);
        f("thisObjectOpener", &Iglo::thisObjectOpener);
        f("currentLevel", &Iglo::currentLevel);
        f.Required("igloAiManager", &Iglo::igloAiManager);
        f.Required("moneyDepotRef", &Iglo::moneyDepotRef);
        f.Required("_unlocker", &Iglo::_unlocker);
        f.Required("buildingAdder", &Iglo::buildingAdder);
        f("_upgradeManagerSelecter", &Iglo::_upgradeManagerSelecter);
        f("igloTypes", &Iglo::igloTypes);
        f("igloOpenCost", &Iglo::igloOpenCost);
        f("remainingCost", &Iglo::remainingCost);
        f.Required("iglos", &Iglo::iglos);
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

protected:
    int Price() const override { return igloOpenCost; }
    void ShowState(E_BuildingStates state) override;
    void QuitVisitors() override;
    void MarkDirty() override;
    void BeforeRestore() override;
    void AfterRestore() override;
    void OnPaidOff() override;

private:
    // The level shown last, so a level switch knows where a visit in progress comes from.
    eng::Ref<IgloBuildScript> shownLevel_;
};
