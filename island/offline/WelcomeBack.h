// Earnings while away. The island keeps measuring what its buildings in service earn: the notes they
// dropped over the last ten minutes of play (carried across runs in the away file, so a short run
// does not forget a long one). When the game starts, or the window comes back from hidden, the time
// away since the last save (at most two hours) is paid at that rate: a "welcome back" panel offers
// the sum, and its collect button puts it in the wallet. A sum not collected yet stays in the away
// file, so quitting before the tap loses nothing; collecting clears it there first, so it is never
// paid twice.
#pragma once
#include <cstdint>
#include <deque>

#include "engine/GameObject.h"
#include "engine/PeriodTimer.h"
#include "engine/UI.h"

class WelcomeBack : public eng::Component {
public:
    static inline eng::Ref<WelcomeBack> instance;

    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::Text> sumLabel;
    eng::Ref<eng::Text> awayLabel;
    eng::Ref<eng::Button> collectButton;

    // The measured window and how often the away file is written, in seconds of play.
    static constexpr double kRateWindow = 600;
    static constexpr double kBucket = 10;
    static constexpr double kSaveEvery = 5;

    // Notes per second over the measured window (this run's play, topped up by the carried rate).
    double NotesPerSecond() const;
    // Coins on offer in the panel.
    int64_t pending() const { return pending_; }
    // Coins time away earned in this run (collected or not).
    int64_t earnedThisRun() const { return earnedRun_; }
    bool isOpen() const;

    // Puts the sum on offer in the wallet (as far as it holds) and closes the panel.
    void Collect();
    // Time away ended after `seconds`; pays them at the measured rate.
    void Returned(int64_t seconds);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("panel", &WelcomeBack::panel);
        f.Required("sumLabel", &WelcomeBack::sumLabel);
        f.Required("awayLabel", &WelcomeBack::awayLabel);
        f.Required("collectButton", &WelcomeBack::collectButton);
        f.Method("Collect", &WelcomeBack::Collect);
    }

private:
    void Open();
    void Measure();
    void SaveRecord();
    void WriteRecord();
    void Show();

    bool opened_ = false;
    int64_t pending_ = 0;
    int64_t earnedRun_ = 0;
    int64_t lastAway_ = 0;
    int64_t lastWall_ = 0;
    int64_t resumes_ = 0;
    // The carried rate, counted for whatever of the window this run has not filled yet.
    double carriedRate_ = 0;
    double carriedSeconds_ = 0;
    // This run: full buckets of kBucket seconds (newest last) and the one filling.
    std::deque<int64_t> buckets_;
    int64_t partialNotes_ = 0;
    eng::PeriodTimer partialSeconds_;
    int64_t notesSeen_ = -1;
    // Since the last write of the away file; any write starts it again.
    eng::PeriodTimer sinceSave_;
};
