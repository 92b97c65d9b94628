/*
 * Measures how fast notes drop during play and pays that rate for time spent away. Update waits
 * until the save loader and the wallet both exist, calls Open once, and from then on checks for a
 * resume, measures, and writes the away file at intervals. Open and a resume both pass the absence
 * to Returned, which adds to pending_ and shows the panel; Collect moves pending_ to the wallet.
 * Each write stamps the current time as savedAt, so an absence must be in pending_ before the next
 * write or it is lost.
 */
#include "island/offline/WelcomeBack.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <numeric>

#include "engine/Reflect.h"
#include "engine/Report.h"
#include "engine/Time.h"
#include "island/IslandTypes.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/offline/AwayClock.h"
#include "island/offline/AwayRecord.h"
#include "island/save/MainSaveLoad.h"

namespace {
void ReportWelcomeBackPart(eng::Json& game) {
    if (WelcomeBack* w = WelcomeBack::instance.Get()) game["offlineEarned"] = w->earnedThisRun();
}

std::string Grouped(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with
        // 6 left and one with 3 left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Duration(int64_t seconds) {
    // Capped like the pay itself, so three hours away reads "2h 0m"; 3725 s reads "1h 2m".
    seconds = std::min(seconds, offline::kMaxAwaySeconds);
    const int64_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    if (h > 0) return std::to_string(h) + "h " + std::to_string(m) + "m";
    if (m > 0) return std::to_string(m) + "m " + std::to_string(s) + "s";
    return std::to_string(s) + "s";
}
}  // namespace

void RegisterWelcomeBackReport() { eng::Report::AddContributor(ReportWelcomeBackPart); }

void WelcomeBack::Awake() { instance = this; }

void WelcomeBack::OnDestroy() {
    // Until Open has read the file, pending_ is 0 and no rate is carried, so a write here would
    // wipe the stored sum.
    if (opened_) SaveRecord();
    if (instance.Get() == this) instance = nullptr;
}

bool WelcomeBack::isOpen() const {
    return panel->activeSelf();
}

double WelcomeBack::NotesPerSecond() const {
    const double own = partialSeconds_ + kBucket * static_cast<double>(buckets_.size());
    const int64_t notes = std::accumulate(buckets_.begin(), buckets_.end(), partialNotes_);
    // The carried rate fills only what this run leaves of the window: after 200 s of play with 600
    // s carried, it counts for 400 s, and after 600 s of play for none.
    const double carried = std::clamp(kRateWindow - own, 0.0, carriedSeconds_);
    const double seconds = own + carried;
    return seconds > 0 ? (static_cast<double>(notes) + carriedRate_ * carried) / seconds : 0;
}

void WelcomeBack::Open() {
    opened_ = true;
    const int64_t now = offline::AwayClock::Now();
    lastWall_ = now;
    resumes_ = eng::Application::resumes;
    if (const auto loaded = offline::AwayRecord::Load()) {
        const offline::AwayRecord& r = loaded->record;
        carriedRate_ = r.notesPerSecond;
        carriedSeconds_ = std::min(r.rateSeconds, kRateWindow);
        pending_ = r.pending;
        // A backup's savedAt can be older than the last save, and paying from it could pay the
        // same time twice; only its rate and uncollected sum are used.
        if (!loaded->fromBackup) {
            if (now < r.savedAt)
                std::cerr << "ice-island: the clock is " << (r.savedAt - now)
                          << " s behind the last save; no earnings while away this time\n";
            else
                Returned(now - r.savedAt);
        }
    }
    // Moves savedAt to now even when nothing was earned, so after a clock set back the next
    // absence counts from the new time.
    SaveRecord();
    if (pending_ > 0) Show();
}

void WelcomeBack::Returned(int64_t seconds) {
    const int64_t earned = offline::AwayEarnings(seconds, NotesPerSecond());
    if (earned <= 0) return;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    pending_ = std::min(kMax, pending_ + earned);
    earnedRun_ = std::min(kMax, earnedRun_ + earned);
    lastAway_ = seconds;
    SaveRecord();
    Show();
}

void WelcomeBack::Show() {
    sumLabel->SetText("<sprite index=0> " + Grouped(pending_));
    // lastAway_ is still 0 when the sum was left over from an earlier run, so no duration is
    // named.
    awayLabel->SetText(lastAway_ > 0 ? "Your island earned while you were away " + Duration(lastAway_) + ":"
                                     : "Your island earned while you were away:");
    panel->SetActive(true);
    // Show can run again while the panel is open; removing first keeps a single listener.
    collectButton->onClick.RemoveListener(this, "Collect");
    collectButton->onClick.AddListener(this, "Collect", [this] { Collect(); });
}

void WelcomeBack::Collect() {
    panel->SetActive(false);
    MoneyManager* wallet = MoneyManager::instance.Get();
    if (pending_ <= 0 || !wallet) return;
    // Widened to 64 bits for the comparison with pending_: a wallet at 2147483000 has room for
    // 647, so a sum of 1000 pays 647.
    const int64_t room = std::numeric_limits<int32_t>::max() - static_cast<int64_t>(std::max(0, wallet->money));
    const int amount = static_cast<int>(std::min(pending_, room));
    // The away file lets go of the sum before the wallet takes it: a crash between the two writes
    // can cost this sum, never pay it twice.
    pending_ = 0;
    SaveRecord();
    IslandStats::MoneyGiven(amount);
    wallet->AddMoney(amount);
}

void WelcomeBack::SaveRecord() {
    WriteRecord();
    sinceSave_ = 0;
}

void WelcomeBack::WriteRecord() {
    offline::AwayRecord r;
    r.savedAt = offline::AwayClock::Now();
    r.notesPerSecond = NotesPerSecond();
    // The same span NotesPerSecond divides by: 100 s of play on 300 s carried stores 400, and the
    // sum stops at 600.
    r.rateSeconds = std::min(kRateWindow, partialSeconds_ + kBucket * static_cast<double>(buckets_.size()) + carriedSeconds_);
    r.pending = pending_;
    r.Save();
}

void WelcomeBack::Measure() {
    const int64_t dropped = IslandStats::Find() ? IslandStats::Find()->ledger().notesDropped : 0;
    // The ledger starts again with each island start-up.
    if (notesSeen_ >= 0 && dropped >= notesSeen_) partialNotes_ += dropped - notesSeen_;
    // The first call only sets this baseline. So does a count that fell: 40 seen and then 3 adds
    // nothing, and counting goes on from 3.
    notesSeen_ = dropped;
    partialSeconds_.Count();
    if (partialSeconds_.Due(kBucket)) {
        // The filled bucket joins the window, and the loop below drops the oldest ones until the
        // rest fits in kRateWindow.
        buckets_.push_back(partialNotes_);
        partialNotes_ = 0;
        partialSeconds_.Restart(kBucket);
        while (kBucket * static_cast<double>(buckets_.size()) + partialSeconds_ > kRateWindow) buckets_.pop_front();
    }
}

void WelcomeBack::Update() {
    // After the island's start-up has read the save and filled the wallet.
    if (!opened_) {
        if (!MainSaveLoad::instance || !MoneyManager::instance) return;
        Open();
        return;
    }
    const int64_t now = offline::AwayClock::Now();
    if (eng::Application::resumes != resumes_) {
        resumes_ = eng::Application::resumes;
        // lastWall_ still holds the previous frame's time here, so the difference is the time
        // hidden; it must be updated only after this check.
        if (now > lastWall_) Returned(now - lastWall_);
    }
    lastWall_ = now;
    Measure();
    sinceSave_.Count();
    if (sinceSave_.Due(kSaveEvery)) {
        sinceSave_.Restart(kSaveEvery);
        WriteRecord();
    }
}
