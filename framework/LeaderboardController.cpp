/*
 * Makes a score table from a curve, works out the player's old and new place in it, and shows the
 * rows around both. Build has to fill Data::scores before Reveal; Reveal turns the result of Plan
 * into row objects and, when the player climbs, starts SlideAnim to carry the player's badge from
 * the old row to the new one. LateUpdate keeps the rows stacked and clipped meanwhile. Total and
 * level score come from the save separately, so Reveal belongs before GameManager::LoadNextLevel,
 * which adds one to the other and clears it.
 */
#include "framework/LeaderboardController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "framework/LeaderboardData.h"
#include "framework/SaveLoadSystem.h"
#include "framework/Show.h"

namespace Quarn::UI::Leaderboard {

using Quarn::Core::Show;

namespace {
constexpr int kZeroTail = 24;    // the table always ends in this many zero scores
constexpr int kRowsAbove = 4;    // rows shown above the player's new place
constexpr int kRowsBelow = 10;   // rows below a place that did not change
constexpr int kRowsAfterOld = 5; // rows from the old place on
constexpr int kMaxGapRows = 50;  // more rows between the places than this: only both ends
constexpr int kGapEndRows = 24;

int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// Gives the table indices left on the board once it has settled. The old player row is skipped in
// both cases: Reveal removes it at once, or SlideAnim does so at its end.
std::vector<int> BoardPlan::FinalIndices() const {
    std::vector<int> out;
    for (size_t i = 0; i < rows.size(); i++) {
        if ((dropOldUser || animate) && static_cast<int>(i) == oldUserRow) continue;
        out.push_back(rows[i].index);
    }
    return out;
}

// ---------------- properties ----------------

int LeaderboardController::_numberofUser() const {
    // Without a GameManager the fallback equals the value its NumberOfUser field starts with;
    // _MaxScore below does the same.
    const auto* gm = Quarn::Core::GameManager::instance.Get();
    return gm ? gm->NumberOfUser : 15000;
}
int LeaderboardController::_MaxScore() const {
    const auto* gm = Quarn::Core::GameManager::instance.Get();
    return gm ? gm->MaxScore : 35000;
}
int LeaderboardController::_UserTotalScore() const {
    return SaveLoadSystem::instance ? SaveLoadSystem::instance->TotalScore : 0;
}
int LeaderboardController::_UserIngameScore() const {
    return SaveLoadSystem::instance ? SaveLoadSystem::instance->IngameScore() : 0;
}
int LeaderboardController::_UserMaxScore() const {
    return SaveLoadSystem::instance ? SaveLoadSystem::instance->MaxScore : 0;
}

// ---------------- the algorithms ----------------

std::vector<int> LeaderboardController::ComputeScores(const eng::AnimationCurve& curve, int numberOfUsers,
                                                      int maxScore) {
    // A negative count gives an empty table, for which Plan shows the player alone.
    const int n = std::max(0, numberOfUsers);
    std::vector<int> scores(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        // The curve is read from 0 to just below 1, as i never reaches n. With 15000 users and a
        // maximum of 35000, row 7500 reads the curve at 0.5; a curve value of 0.5 there gives
        // 17500.
        const float v = curve.Evaluate(static_cast<float>(i) / static_cast<float>(n)) * static_cast<float>(maxScore);
        // Truncated toward zero; a curve far outside [0, 1] must not overflow the cast.
        const double clamped = std::isfinite(v) ? std::clamp<double>(v, std::numeric_limits<int>::min(),
                                                                     std::numeric_limits<int>::max())
                                                : 0.0;
        scores[static_cast<size_t>(i)] = static_cast<int>(clamped);
    }
    // A tail of zeros gives every non-negative total a place with rows below it.
    for (int i = n - 1; i >= std::max(0, n - kZeroTail); i--) scores[static_cast<size_t>(i)] = 0;
    return scores;
}

// Returns the first index whose score is not above the value, so a tie puts the player ahead of
// the equal entries. In {900, 500, 500, 0} the value 500 gives 1 and -5 gives -1. The result is a
// true rank only if the table descends.
int LeaderboardController::FindPlace(const std::vector<int>& scores, int64_t value) {
    for (size_t i = 0; i < scores.size(); i++)
        if (value >= scores[i]) return static_cast<int>(i);
    return -1;
}

// Decides the rows without touching the scene. Their order is the order on screen, because Reveal
// creates them one after another under the list.
BoardPlan LeaderboardController::Plan(const std::vector<int>& scores, int64_t totalScore, int64_t ingameScore) {
    BoardPlan p;
    const int n = static_cast<int>(scores.size());
    auto table = [&](int i) {
        // Indices past either end of the table are skipped.
        if (i < 0 || i >= n) return;
        p.rows.push_back({i, scores[static_cast<size_t>(i)], false});
    };
    // Returns the position in p.rows, not the table index; Reveal compares it with its loop
    // counter to recognise the player's rows.
    auto user = [&](int64_t score, int i) {
        p.rows.push_back({i, ClampToInt(score), true});
        return static_cast<int>(p.rows.size()) - 1;
    };
    if (n == 0) {
        p.newUserRow = user(totalScore, 0);
        return p;
    }
    // Summed in 64 bits, so two large int scores can't overflow; the user lambda clamps the value
    // for display.
    const int64_t newTotal = totalScore + ingameScore;
    int oldPlace = FindPlace(scores, totalScore);
    if (oldPlace < 0) oldPlace = n - 1;
    int newPlace = FindPlace(scores, newTotal);
    // Only a negative total misses every entry (the tail is zeros): it goes to the bottom.
    if (newPlace < 0) newPlace = n - 1;
    p.oldPlace = oldPlace;
    p.newPlace = newPlace;

    // Places 0 to 4 get no rows above, so the player's row heads the list; place 5 gets rows 1 to
    // 4.
    if (newPlace > kRowsAbove)
        for (int i = newPlace - kRowsAbove; i < newPlace; i++) table(i);
    // Index 0 is the top, so a climb gives a positive gap: from place 120 to place 40 it is 80.
    const int gap = oldPlace - newPlace;
    if (gap == 0) {
        p.newUserRow = user(totalScore, newPlace);
        p.oldUserRow = user(scores[static_cast<size_t>(oldPlace)], oldPlace);
        for (int i = oldPlace + 1; i <= oldPlace + kRowsBelow; i++) table(i);
        p.dropOldUser = true;
        return p;
    }
    if (gap < 0) {
        // A negative level score drops the player: the board stands still at the new place.
        p.newUserRow = user(newTotal, newPlace);
        for (int i = newPlace + 1; i <= newPlace + kRowsBelow; i++) table(i);
        return p;
    }
    // SlideAnim later replaces this row's content with the old row's badge, so the score given
    // here shows only until then.
    p.newUserRow = user(totalScore, newPlace);
    // For places 40 and 120 this adds rows 41 to 64 and 96 to 119 and leaves out those between.
    // The two ends can't overlap, since the gap is at least 51 and they take 24 rows each.
    if (gap > kMaxGapRows) {
        for (int i = newPlace + 1; i <= newPlace + kGapEndRows; i++) table(i);
        for (int i = oldPlace - kGapEndRows; i < oldPlace; i++) table(i);
    } else {
        for (int i = newPlace + 1; i < oldPlace; i++) table(i);
    }
    p.oldUserRow = user(scores[static_cast<size_t>(oldPlace)], oldPlace);
    // Starts at the old place itself: that table entry stays on the board when the player's old
    // row above it goes.
    for (int i = oldPlace; i < oldPlace + kRowsAfterOld; i++) table(i);
    p.animate = true;
    return p;
}

// Rounds halves away from zero, so 12.5 becomes "13".
std::string LeaderboardController::Format0(double v) {
    if (!std::isfinite(v)) return "0";
    return std::to_string(std::llround(v));
}

// Pads to at least two digits, with the sign added afterwards so that it doesn't count as one: 7
// gives "07", -7 gives "-07" and 123 stays "123".
std::string LeaderboardController::Format00(double v) {
    if (!std::isfinite(v)) return "00";
    const long long n = std::llround(v);
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return (n < 0 ? "-" : "") + digits;
}

// ---------------- the board ----------------

void LeaderboardController::Build() {
    Data::scores = ComputeScores(ScoreCurve, _numberofUser(), _MaxScore());
    Show(UpdatingPanel, true);
    ScoreText->text = "";
}

LeaderBoardUser* LeaderboardController::MakeRow(const BoardPlan::Row& row) {
    eng::GameObject* go =
        eng::World::Current().Instantiate(*LeaderBoardUserTemplate->gameObject(), ScrollPanel->transform());
    // Switched on explicitly so that the copy shows even if the template is kept inactive;
    // LayoutRows passes over inactive rows.
    go->SetActive(true);
    LeaderBoardUser* u = go->GetComponent<LeaderBoardUser>();
    if (!u) return nullptr;
    u->Build(row.score, row.index, row.user);
    _userspool.emplace_back(u);
    return u;
}

void LeaderboardController::LayoutRows() {
    int k = 0;
    for (eng::Transform* ch : ScrollPanel->transform()->children()) {
        eng::GameObject* g = ch->gameObject();
        // A row that is going away or hidden takes no slot, so the rows below it close up.
        if (g->IsDestroyPending() || !g->activeSelf()) continue;
        const float y = -static_cast<float>(k) * rowHeight;
        if (auto* rt = g->GetComponent<eng::RectTransform>())
            rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
        else
            ch->localPosition.y = y;
        k++;
    }
}

// Hides rows through their alpha alone, so they keep their slots. The row's centre decides: a row
// half outside the viewport still shows while its centre is inside.
void LeaderboardController::ClipRows() {
    const eng::Rect area = viewport->GetScreenRect();
    for (eng::Transform* ch : ScrollPanel->transform()->children()) {
        auto* group = ch->gameObject()->GetComponent<eng::CanvasGroup>();
        auto* rt = ch->gameObject()->GetComponent<eng::RectTransform>();
        if (!group || !rt) continue;
        const float y = rt->GetScreenRect().center().y;
        group->alpha = (y >= area.y && y <= area.y + area.height) ? 1.0f : 0.0f;
    }
}

// Layout comes first because clipping reads the positions it has just set.
void LeaderboardController::LateUpdate() {
    LayoutRows();
    ClipRows();
}

// Remembers where the list stood on the first call. Reveal and SlideAnim both scroll the list, so
// the resting position has to be read before either moves it.
eng::Vec2 LeaderboardController::ListOffset() {
    if (!haveListOffset_) {
        listOffset_ = ScrollPanel->anchoredPosition();
        haveListOffset_ = true;
    }
    return listOffset_;
}

void LeaderboardController::Reveal() {
    // A slide still running would move rows and badges of the board about to be replaced.
    StopTask(slideCorRef);
    std::vector<eng::GameObject*> doomed;
    auto doom = [&](eng::GameObject* g) {
        // Each leftover once: mid-slide the old and new badge are one and the same object.
        if (g && !g->IsDestroyPending() && std::find(doomed.begin(), doomed.end(), g) == doomed.end())
            doomed.push_back(g);
    };
    // During a slide the badge hangs under the board's node and not under its row, so destroying
    // the rows alone would leave it on screen.
    if (LeaderBoardUser* u = oldUser.Get())
        if (eng::RectTransform* p = u->Placer.Get()) doom(p->gameObject());
    if (LeaderBoardUser* u = newUser.Get())
        if (eng::RectTransform* p = u->Placer.Get()) doom(p->gameObject());

    gameObject()->SetActive(true);
    Show(UpdatingPanel, true);
    // A new board starts at the top, wherever the last scroll left the list.
    ScrollPanel->SetAnchoredPosition(ListOffset());
    ScoreText->text = std::to_string(_UserIngameScore());
    MaxScoreText->text = std::to_string(_UserMaxScore());

    OldUserRank = NewUserRank = -1;
    // A total of 10000 with a level score of 500 plans the move from the place of 10000 to the
    // place of 10500.
    const BoardPlan plan = Plan(Data::scores, _UserTotalScore(), _UserIngameScore());
    OldUserRank = plan.oldPlace;
    NewUserRank = plan.newPlace;

    for (auto& r : _userspool)
        if (LeaderBoardUser* u = r.Get()) doom(u->gameObject());
    // Emptied before MakeRow fills it again, or the next Reveal would meet these old rows once
    // more.
    _userspool.clear();
    for (eng::GameObject* g : doomed) eng::Destroy(g);
    oldUser = nullptr;
    newUser = nullptr;

    for (size_t i = 0; i < plan.rows.size(); i++) {
        LeaderBoardUser* u = MakeRow(plan.rows[i]);
        if (static_cast<int>(i) == plan.newUserRow) newUser = u;
        if (static_cast<int>(i) == plan.oldUserRow) oldUser = u;
    }

    if (plan.animate && oldUser && newUser) {
        // Done now so that the new rows don't all sit at the template's position until the next
        // LateUpdate. The updating panel stays on; SlideAnim switches it off.
        LayoutRows();
        slideCorRef = StartTask(SlideAnim());
        return;
    }
    if (plan.dropOldUser)
        if (LeaderBoardUser* u = oldUser.Get()) {
            // Leaves the pool first, so the pool lists only rows that stay.
            std::erase_if(_userspool, [u](const eng::Ref<LeaderBoardUser>& r) { return r.Get() == u; });
            eng::Destroy(u->gameObject());
        }
    Show(UpdatingPanel, false);
    LayoutRows();
}

void LeaderboardController::Hide() {
    StopTask(slideCorRef);
    gameObject()->SetActive(false);
}

// Plays in stages of about six seconds in all: scroll to the old row, lift the badge off, count
// the score up, scroll to the new row, and set the badge down there. The object references are
// fetched or tested again after waits, because rows may have gone in the meantime.
eng::Task LeaderboardController::SlideAnim() {
    using eng::Time;
    Show(UpdatingPanel, true);
    co_await eng::Seconds(0.25);

    LeaderBoardUser* old = oldUser.Get();
    if (!old || !newUser) co_return;
    // The row's place in the list, counted from the list's top (every row has the same anchors).
    auto rowPlace = [](LeaderBoardUser* u) {
        auto* rt = u->gameObject()->GetComponent<eng::RectTransform>();
        return rt ? rt->anchoredPosition().y : u->transform()->localPosition.y;
    };
    const eng::Vec2 offset = ListOffset();
    // Rows lie at negative heights, so subtracting one raises the list. With a row height of 100,
    // row 10 is at -1000 and the list moves up by 1000, which brings that row to where the first
    // one rested.
    ScrollPanel->SetAnchoredPosition({offset.x, offset.y - rowPlace(old)});
    co_await eng::Seconds(0.5);

    Show(UpdatingPanel, false);
    old = oldUser.Get();
    if (!old || !old->Placer || !newUser) co_return;
    eng::Ref<eng::RectTransform> placer = old->Placer;
    // Off the list: the badge stays put while the list scrolls beneath it. Stretched over its row,
    // it would stretch over the whole board under the board's node: it keeps its size and place.
    const eng::Vec2 anchorMin = placer->anchorMin(), anchorMax = placer->anchorMax(), badgeSize = placer->size();
    const eng::Vec3 badgeAt = placer->transform()->position();
    placer->transform()->SetParent(transform(), true);
    placer->SetAnchorMin(eng::Vec2(0.5f));
    placer->SetAnchorMax(eng::Vec2(0.5f));
    placer->SetSizeDelta(badgeSize);
    // New anchors and a new size can shift the badge, so its world position is written back last.
    placer->transform()->SetPosition(badgeAt);

    float t = 0;
    while (t <= 1) {
        t += 4 * Time::deltaTime();
        // Grows the badge to about 1.25 times its size in a quarter of a second.
        if (placer) placer->transform()->localScale = eng::Vec3(1) * (1 + 0.25f * t);
        co_await eng::EndOfFrame{};
    }

    LeaderBoardUser* nu = newUser.Get();
    old = oldUser.Get();
    if (!nu || !old || !placer) co_return;
    if (eng::RectTransform* own = nu->Placer.Get(); own && own != placer.Get()) eng::Destroy(own->gameObject());
    // From here both rows refer to the same badge and texts, so updates made through the old row
    // appear on the badge that ends up in the new one.
    nu->Placer = placer;
    nu->ID = old->ID;
    nu->Score = old->Score;
    nu->Name = old->Name;

    const float from = static_cast<float>(_UserTotalScore());
    const float to = static_cast<float>(_UserTotalScore()) + static_cast<float>(_UserIngameScore());
    float shown = 0;
    auto idText = [](LeaderBoardUser* u) { return u->ID->text; };
    t = 0;
    while (t <= 1) {
        t += Time::deltaTime();
        // The last step takes t past 1, so it is clamped. Going from 10000 to 10500, half a second
        // shows 10250.
        shown = eng::Lerp(from, to, eng::Clamp01(t));
        if (LeaderBoardUser* o = oldUser.Get()) o->UpdateValues(Format0(shown), idText(o));
        co_await eng::EndOfFrame{};
    }
    if (LeaderBoardUser* o = oldUser.Get()) o->UpdateValues(Format00(to), idText(o));
    co_await eng::Seconds(0.5);

    constexpr float T = 3;
    const eng::Vec2 start = ScrollPanel->anchoredPosition();
    eng::Vec2 target = start;
    // Measured only now, from the current layout, and relative to the resting position, so the new
    // row ends where the old one was shown.
    if (LeaderBoardUser* n = newUser.Get()) target.y = offset.y - rowPlace(n);
    t = 0;
    while (t < T) {
        t += Time::deltaTime();
        const float d = slideAnim.Evaluate(t / T);
        // Rank and scroll use the same clamped curve value and so move together: from place 120 to
        // 40, a value of 0.5 shows "#80". A curve that overshoots can't push either past its end.
        const float rank = eng::Lerp(static_cast<float>(OldUserRank), static_cast<float>(NewUserRank), eng::Clamp01(d));
        if (LeaderBoardUser* o = oldUser.Get()) o->UpdateValues(Format0(shown), "#" + Format0(rank));
        ScrollPanel->SetAnchoredPosition(glm::mix(start, target, eng::Clamp01(d)));
        co_await eng::EndOfFrame{};
    }
    // The curve need not end at exactly 1, so the final scroll position and rank are set outright.
    ScrollPanel->SetAnchoredPosition(target);
    if (LeaderBoardUser* o = oldUser.Get()) o->UpdateValues(Format0(shown), "#" + Format0(NewUserRank));
    co_await eng::Seconds(0.5);

    t = 1;
    while (t > 0) {
        t -= 4 * Time::deltaTime();
        if (placer) placer->transform()->localScale = eng::Vec3(1) * (1 + 0.25f * t);
        co_await eng::EndOfFrame{};
    }
    nu = newUser.Get();
    if (!placer || !nu) co_return;
    // The last step can take t below 0 and leave the scale slightly under 1.
    placer->transform()->localScale = eng::Vec3(1);
    placer->transform()->SetParent(nu->transform(), true);
    placer->SetAnchorMin(anchorMin);
    placer->SetAnchorMax(anchorMax);
    // Zero offsets put the badge's edges on its restored anchors, so it fits the new row as it did
    // the old one.
    placer->SetOffsetMin({0, 0});
    placer->SetOffsetMax({0, 0});
    // Comes last because the texts were updated through this row. The badge now belongs to the new
    // row and outlives it, and the next LateUpdate closes the empty slot.
    if (LeaderBoardUser* o = oldUser.Get()) eng::Destroy(o->gameObject());
}

void LeaderboardController::Update() { HandleDevelopmentKeys(); }

// Changes the level score in the save and shows the board again, which gives quick access to the
// different branches of Plan.
void LeaderboardController::HandleDevelopmentKeys() {
    using eng::Input;
    SaveLoadSystem* save = SaveLoadSystem::instance.get();
    if (!save) return;
    static constexpr struct {
        const char* key;
        int amount;
    } kSteps[] = {{"Keypad 1", 125}, {"Keypad 2", 250}, {"Keypad 3", 1850}, {"Keypad 4", 5000}};
    const bool subtract = Input::GetKey("A");
    bool reveal = Input::GetKeyDown("Keypad 0");
    for (const auto& s : kSteps)
        if (Input::GetKeyDown(s.key)) {
            // With "A" held the amount is subtracted: a level score of 1000 and "Keypad 3" give
            // -850, which can lead to the board for a dropped player.
            const int64_t v = static_cast<int64_t>(save->IngameScore()) + (subtract ? -s.amount : s.amount);
            save->IngameScore(ClampToInt(v));
            reveal = true;
        }
    if (Input::GetKeyDown("Keypad 5")) {
        // A level score above the table's maximum takes a player with a non-negative total to
        // place 0, as long as the curve stays within 1.
        save->IngameScore(ClampToInt(static_cast<int64_t>(_MaxScore()) + 100));
        reveal = true;
    }
    // Runs once after all keys are read, so several presses in one frame rebuild the board a
    // single time.
    if (reveal) Reveal();
}

}  // namespace Quarn::UI::Leaderboard
