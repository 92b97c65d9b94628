/*
 * Makes notes, keeps them in a pile and hands them to the player on a timer. Drops and restored
 * notes both go through AddNote, but only a drop plays the effect, fires the event and may start
 * collecting. Entering the trigger starts the SendMoneyUpdate coroutine, which takes notes off the
 * back of the pile; leaving stops it. A note sent off moves from `moneys` to `notesInFlight_`, so
 * NoteCount stays the same until OnNotePaid.
 */
#include "island/money/MoneyDepot.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/Reflect.h"
#include "engine/World.h"
#include "island/level/IslandStats.h"
#include "island/money/Money.h"
#include "island/player/PlayerTrigger.h"

float MoneyDepot::CollectDelay(int counter) {
    // Tested from the highest threshold down: note 10 still waits 0.1 s, note 11 waits 0.05 s.
    if (counter > 30) return 0;
    if (counter > 20) return kFastDelay;
    if (counter > 10) return kMediumDelay;
    return kSlowDelay;
}

void MoneyDepot::CheckScene() const {
    const std::string name = "money depot \"" + gameObject()->Path() + "\"";
    if (rows < 1 || columns < 1)
        throw eng::SceneError(name + " has rows " + std::to_string(rows) + " and columns " + std::to_string(columns) +
                              ": expected both at least 1");
    // Without a note to copy, every note dropped here would be lost.
    if (!moneyToSpawn) throw eng::SceneError(name + " has no moneyToSpawn: expected the path of a Money note template");
}

Money* MoneyDepot::AddNote() {
    Money* tmpl = moneyToSpawn.Get();
    eng::Transform* at = spawnPoint ? spawnPoint.Get() : transform();
    eng::GameObject* go = eng::World::Current().Instantiate(*tmpl->gameObject(), at->position(), at->rotation(), at);
    // The template waits hidden in the scene; its copies lie in the pile.
    go->SetActive(true);
    Money* note = go->GetComponent<Money>();
    if (!note) {
        eng::World::Current().DestroyImmediate(go);
        return nullptr;
    }
    // Added before it is placed, because StartSpawnMovement takes the pile's size as this note's
    // 1-based index.
    moneys.emplace_back(note);
    note->StartSpawnMovement(this);
    return note;
}

void MoneyDepot::SpawnMoney() {
    Money* note = AddNote();
    if (!note) return;
    note->PlayLandEffect();
    IslandStats::NoteDropped();
    onNoteDropped.Invoke();
    // The player may already stand in the zone after the pile ran empty and the coroutine ended;
    // no new trigger entry would restart it.
    if (player && !_sendMoneyUpdateRoutine.IsRunning()) StartCollecting();
}

void MoneyDepot::SpawnMultipleMoney(int count) {
    for (int i = 0; i < count; i++) SpawnMoney();
}

int MoneyDepot::MaxRestored() const {
    // Worked out in 64 bits: a 10000 by 10000 grid gives 4,000,000,000, which is then capped at
    // the largest int.
    const int64_t cells = int64_t{std::max(1, rows)} * std::max(1, columns) * kMaxLayers;
    return static_cast<int>(std::min<int64_t>(cells, std::numeric_limits<int>::max()));
}

void MoneyDepot::RestoreMoney(int count) {
    for (int i = 0; i < count; i++)
        if (AddNote()) IslandStats::NoteRestored();
}

void MoneyDepot::OnNotePaid() {
    // Held at 0 or above, so NoteCount never falls below the pile's size.
    notesInFlight_ = std::max(0, notesInFlight_ - 1);
    onNotePaid.Invoke();
}

void MoneyDepot::StartCollecting() {
    StopTask(_sendMoneyUpdateRoutine);
    _sendMoneyUpdateRoutine = StartTask(SendMoneyUpdate());
}

void MoneyDepot::StopCollecting() {
    StopTask(_sendMoneyUpdateRoutine);
    _sendMoneyUpdateRoutine = {};
}

eng::Task MoneyDepot::SendMoneyUpdate() {
    int counter = 0;
    for (;;) {
        // A note something else removed leaves no gap in the pile.
        std::erase_if(moneys, [](const eng::Ref<Money>& m) { return !m; });
        if (moneys.empty()) {
            // Cleared so that the next drop or entry starts a new run, with the pace back at its
            // slowest.
            _sendMoneyUpdateRoutine = {};
            co_return;
        }
        counter++;
        const float delay = CollectDelay(counter);
        Money* last = moneys.back().Get();
        // Still owed until its screen-space note pays.
        notesInFlight_++;
        // StartSpawnMovement has set this for notes made by AddNote; one that got into `moneys`
        // another way needs it for its payment to reach OnNotePaid.
        last->depot = this;
        last->LerpToPlayer();
        moneys.pop_back();
        // A wait of 0 resumes next frame: one note a frame at full pace.
        co_await eng::Seconds(delay);
    }
}

void MoneyDepot::OnTriggerEnter(eng::Collider* other) {
    if (!other) return;
    PlayerTrigger* body = other->GetComponent<PlayerTrigger>();
    if (!body) return;
    player = body;
    if (!_sendMoneyUpdateRoutine.IsRunning()) StartCollecting();
}

void MoneyDepot::OnTriggerExit(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>()) return;
    // With no player set, SpawnMoney leaves later drops in the pile.
    player = nullptr;
    // Notes already flying keep flying, and still pay.
    StopCollecting();
}

void MoneyDepot::OnDestroy() {
    onNoteDropped.Clear();
    onNotePaid.Clear();
}
