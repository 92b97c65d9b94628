#include "island/buildings/Purchasable.h"

#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"

void Purchasable::TakeCostOnce() {
    if (costTaken_) return;
    costTaken_ = true;
    remainingCost = Price();
}

void Purchasable::Initialize() {
    costTaken_ = true;
    BeforeRestore();
    // Nothing to pay is paid: a free thing serves from the start, and its record says so (a payment
    // past the price stays as it was, below 0).
    if (Price() <= 0 && remainingCost > 0) {
        remainingCost = 0;
        MarkDirty();
    }
    const bool bought = remainingCost <= 0;
    SettleState(bought);
    // What was paid so far shows in the zone's bar after a restart mid-purchase (a bought thing's
    // zone closes right after, full).
    if (_unlocker) _unlocker->UpdateBuyFillBar();
    EnterRestoredState(bought);
    if (!KeepsZoneOpenAtStart()) CheckUnlocker(true);
    AfterRestore();
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
    AfterReveal();
}

void Purchasable::CheckUnlocker(bool isOnStart) {
    if (remainingCost > 0) return;
    if (_unlocker) _unlocker->CloseUnlocker(isOnStart);
    OnZoneClosed();
}

// The payment and the wallet's matching change are made in the same frame, whose end writes both
// in one file: a restart mid-purchase neither loses nor duplicates money.
void Purchasable::SpendMoney(int amount) {
    remainingCost -= amount;
    if (remainingCost <= 0) {
        CheckUnlocker(false);
        if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
        OnPaidOff();
    }
    // After the purchase's changes: the record holds the bought thing.
    MarkDirty();
}
