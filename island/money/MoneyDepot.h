// A building's money depot: notes pile up in a grid under the spawn point, layer on layer, and fly
// to the player one by one, newest first and ever faster, while the player's body stands in its zone.
//
// The depot also keeps the count the building's save record must hold: the notes in the pile plus
// those on their way to the wallet that have not paid yet. A dropped note raises it and tells
// `onNoteDropped`; a paying note lowers it and tells `onNotePaid` as the wallet takes its value. The
// registry marks the record at each, and the frame's one write carries it with the wallet.
#pragma once
#include <vector>

#include "engine/Collider.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Task.h"

class Money;
class PlayerTrigger;

class MoneyDepot : public eng::Component {
public:
    // Collection pace: seconds waited after each note, by how many have left since the player came.
    static constexpr float kSlowDelay = 0.1f;    // notes 1-10
    static constexpr float kMediumDelay = 0.05f; // notes 11-20
    static constexpr float kFastDelay = 0.01f;   // notes 21-30; later ones one a frame

    // Optional: without it the pile starts at the depot's own place.
    eng::Ref<eng::Transform> spawnPoint;
    // The pile, oldest first.
    std::vector<eng::Ref<Money>> moneys;
    // Notes per line (spawn point's x axis) and lines per layer (its -z axis); both positive.
    int rows = 1;
    int columns = 1;
    eng::Ref<PlayerTrigger> player;
    eng::Ref<Money> moneyToSpawn;
    eng::TaskHandle _sendMoneyUpdateRoutine;

    // Not scene data: bound by the building's registry at start-up.
    eng::Event onNoteDropped;
    eng::Event onNotePaid;

    void SpawnMoney();
    void SpawnMultipleMoney(int count);
    // Lays out `count` saved notes as that many drops would, without telling anyone (the record
    // already holds them).
    void RestoreMoney(int count);
    // Layers a saved pile may be laid out in at start-up: a pile left hours uncollected fits; notes
    // past it are paid into the wallet instead, so a count of millions never makes millions of notes.
    static constexpr int kMaxLayers = 40;
    int MaxRestored() const;

    // What the save record holds: the pile plus the notes in flight that have not paid.
    int NoteCount() const { return static_cast<int>(moneys.size()) + notesInFlight_; }
    int NotesInFlight() const { return notesInFlight_; }
    // A note of this depot is about to pay its 6 into the wallet.
    void OnNotePaid();
    // The wait after the `counter`-th note of one collection.
    static float CollectDelay(int counter);
    // Scene check at load: a grid of at least one cell and a note to copy. Throws eng::SceneError.
    void CheckScene() const;

    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f("spawnPoint", &MoneyDepot::spawnPoint);
        f("moneys", &MoneyDepot::moneys);
        f("rows", &MoneyDepot::rows);
        f("columns", &MoneyDepot::columns);
        f("player", &MoneyDepot::player);
        f("moneyToSpawn", &MoneyDepot::moneyToSpawn);
        f.Method("SpawnMoney", &MoneyDepot::SpawnMoney);
    }

private:
    friend class Money;
    Money* AddNote();
    void StartCollecting();
    void StopCollecting();
    eng::Task SendMoneyUpdate();
    int notesInFlight_ = 0;
};
