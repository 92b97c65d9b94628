// What every thing an unlock zone sells has, the mine as much as the igloo, the rock and the dock: its
// ID, its price and the amount still to pay, the payments and the zone the last one closes, the reveal
// the purchase opens, and the steps of its start-up restore. A kind adds its price field, its state,
// its record and what the purchase brings into play; what else differs is written where it lives.
#pragma once
#include <string>

#include "engine/GameObject.h"
#include "island/buildings/IUnlocker.h"

class ObjectOpener;
class Unlocker;

class Purchasable : public eng::Component, public IUnlocker {
public:
    // Optional: what the purchase reveals next.
    eng::Ref<ObjectOpener> thisObjectOpener;
    // The zone that sells it: required for every building (declared with f.Required, so the load
    // checks it); optional for a mine, which a scene may not sell yet.
    eng::Ref<Unlocker> _unlocker;
    int remainingCost = 0;
    std::string ID;

    // The price becomes the amount still to pay, once: when the thing comes up, or earlier if its
    // registry needs the figures first (one placed hidden in the scene). A record overrides it.
    void TakeCostOnce();
    // Start-up, after the registry copied the saved fields in.
    void Initialize();
    // Closes the zone once nothing remains to pay.
    void CheckUnlocker(bool isOnStart);

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return Price(); }
    void SpendMoney(int amount) override;

    void Awake() override { TakeCostOnce(); }

    // The kind's word in the purchase list, the report and the save's table of record lists
    // ("mine", "igloo", "rock", "dock").
    virtual const char* Kind() const = 0;

protected:
    virtual int Price() const = 0;
    // Its record is brought up to date and written at the frame's end.
    virtual void MarkDirty() = 0;
    // The start-up's steps, in this order: before anything is restored; the restored state settled
    // (`bought`: nothing remains to pay), before the zone's bar shows what was paid; the state
    // entered and what the record held laid out again; after the zone closed (for a bought thing);
    // after the reveal link.
    virtual void BeforeRestore() {}
    virtual void SettleState(bool /*bought*/) {}
    virtual void EnterRestoredState(bool bought) = 0;
    virtual void AfterRestore() {}
    virtual void AfterReveal() {}
    // A kind may keep its zone open at start-up although nothing remains to pay.
    virtual bool KeepsZoneOpenAtStart() const { return false; }
    // The zone just closed.
    virtual void OnZoneClosed() {}
    // The last payment, after the zone closed and the reveal link opened.
    virtual void OnPaidOff() {}

private:
    bool costTaken_ = false;
};
