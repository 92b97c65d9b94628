// The guide leads a new player through the first-time chain, then only when the player stalls; its
// progress outlives a restart in a file of its own, and a damaged one is kept aside.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "engine/Collider.h"
#include "engine/Report.h"
#include "engine/SaveWriter.h"
#include "engine/Time.h"
#include "island/autoplay/AutoPlayer.h"
#include "island/buildings/IUnlocker.h"
#include "island/buildings/Unlocker.h"
#include "island/guide/Guide.h"
#include "island/guide/GuideGoals.h"
#include "island/guide/GuideProgress.h"
#include "island/player/PlayerController.h"
#include "tests/guide/GuideFixture.h"

namespace {

using guide::IslandView;
using guide::Step;

// ---- choosing a goal from what the island holds ----

IslandView View(int wallet, int carried) {
    // Fields left unset here keep their defaults, so a caller adds just the lists and counts its
    // case is about.
    IslandView v;
    v.wallet = wallet;
    v.carried = carried;
    return v;
}

// Each kind of target gets its own x: zones sit at their index, pads at 10, cube depots at 20,
// note depots at 30. The expected position therefore shows which entry was picked as well as its
// kind. With prices {80, 40} and a wallet of 50, the answer must be at x = 1, the second zone,
// because 80 is out of reach.
TEST(GuideGoals, AfterTheChainTheGoalFollowsWhatTheIslandNeeds) {
    struct Case {
        const char* what;
        int wallet, carried;
        std::vector<int> zones;       // remaining prices of open zones
        std::vector<float> pads;      // ice shares of bought structures
        std::vector<int> depotCubes;  // bought mines' depots
        int notes;                    // notes lying in a depot
        const char* goal;             // nullptr: none
        eng::Vec3 at;
    } cases[] = {
        {"cubes in hand and a building low on ice", 500, 3, {40}, {0.2f}, {5}, 0, "needs-ice", {10, 0, 0}},
        {"no cubes: the zone the wallet pays first", 50, 0, {80, 40}, {0.2f}, {5}, 0, "zone", {1, 0, 0}},
        {"a price exactly the wallet is in reach", 40, 0, {40}, {}, {}, 0, "zone", {0, 0, 0}},
        {"nothing in reach, a building low: fetch cubes", 10, 0, {40}, {0.2f}, {5}, 0, "cubes", {20, 0, 0}},
        {"a building at half or more does not call", 10, 2, {40}, {0.5f}, {5}, 3, "notes", {30, 0, 0}},
        {"nothing to do", 10, 0, {40}, {0.9f}, {}, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IslandView v = View(c.wallet, c.carried);
        for (size_t i = 0; i < c.zones.size(); i++) v.zones.push_back({{}, {float(i), 0, 0}, c.zones[i], false, true});
        for (float h : c.pads) v.pads.push_back({{}, {10, 0, 0}, h, false, true});
        for (int n : c.depotCubes) v.cubeDepots.push_back({{}, {20, 0, 0}, n});
        // A note depot is added in every case, even with zero notes in it. The last case relies on
        // this: an empty depot must not become a goal.
        v.noteDepots.push_back({{}, {30, 0, 0}, c.notes});
        auto g = guide::FreeGoal(v);
        ASSERT_EQ(g.has_value(), c.goal != nullptr);
        // An empty result is right when the case names no goal, and reading its name or position
        // below would not be valid.
        if (!g) continue;
        EXPECT_EQ(g->name, c.goal);
        EXPECT_EQ(g->position, c.at);
    }
}

// A step is judged by comparing the view now with the one kept from its start. The changes pile up
// in `now`, so each later check also runs with the earlier ones in place.
TEST(GuideGoals, ChainStepsAreReachedByWhatChanged) {
    IslandView start = View(26, 0), now = start;
    EXPECT_FALSE(guide::Reached(Step::FirstMine, now, start));
    now.minesBought = 1;
    EXPECT_TRUE(guide::Reached(Step::FirstMine, now, start));
    EXPECT_FALSE(guide::Reached(Step::FirstCubes, now, start));
    now.carried = 2;
    EXPECT_TRUE(guide::Reached(Step::FirstCubes, now, start));
    EXPECT_FALSE(guide::Reached(Step::FirstIce, now, start)) << "carrying is not delivering";
    // The count is set relative to the start, one more than it was, since a delivery is recognised
    // by the total growing and not by the cubes in hand.
    now.cubesDelivered = start.cubesDelivered + 1;
    EXPECT_TRUE(guide::Reached(Step::FirstIce, now, start));
    // Both views hold 4, so nothing was credited during the step; 5 against 4 below is the first
    // credit that counts.
    start.notesCredited = 4;
    now.notesCredited = 4;
    EXPECT_FALSE(guide::Reached(Step::FirstNotes, now, start)) << "notes credited before the step do not count";
    now.notesCredited = 5;
    EXPECT_TRUE(guide::Reached(Step::FirstNotes, now, start));
    // The bound is inclusive: the value just past the last chain step needs a name that reads back
    // too.
    for (int i = 0; i <= guide::kChainSteps; i++)
        EXPECT_EQ(guide::StepFromName(guide::StepName(static_cast<Step>(i))), static_cast<Step>(i));
    EXPECT_FALSE(guide::StepFromName("first-rock"));
}

// ---- the progress file ----

TEST(GuideProgressFile, ReadsBackAndRejectsWhatItCannotTrust) {
    // Encoding and decoding must give back both the flag and the step names in their order.
    guide::GuideProgress p;
    p.moved = true;
    p.reached = {"first-mine", "first-cubes"};
    std::string error;
    auto back = guide::GuideProgress::Decode(p.Encode(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->moved);
    EXPECT_EQ(back->reached, p.reached);
    // In turn: no text, a cut-off object, a root that is not an object, a missing version, another
    // version, then fields of the wrong type, down to a number inside the list of names.
    for (const char* bad : {"", "{", "[]", R"({"moved": true})", R"({"version": 2})", R"({"version": 1, "moved": 1})",
                            R"({"version": 1, "reached": "first-mine"})", R"({"version": 1, "reached": [3]})"}) {
        SCOPED_TRACE(bad);
        // Both iterators handed to Decode must come from one string object, hence the named copy.
        const std::string s = bad;
        // Cleared for each case, so a message left by the one before cannot satisfy the check that
        // this one gave a reason.
        error.clear();
        EXPECT_FALSE(guide::GuideProgress::Decode({s.begin(), s.end()}, error));
        EXPECT_FALSE(error.empty());
    }
}

// ---- on the shipped island ----

class GuideOnIsland : public guidetest::GuideIsland {
protected:
    std::unique_ptr<autoplay::AutoPlayer> bot;

    void TearDown() override {
        // As a member the bot would otherwise live on until the fixture is destroyed, which is
        // after the base teardown has run.
        bot.reset();
        GuideIsland::TearDown();
    }
    // Looked up at each call and not kept, because a test may launch a second world.
    Guide* G() const { return Guide::instance.Get(); }
    // Launch runs its one frame with the stick alone; the bot takes part from the next frame on.
    // It is applied after the stick's axes are set, so setting them cannot overwrite what it does.
    void LaunchWithBot(uint64_t seed) {
        Launch();
        bot = std::make_unique<autoplay::AutoPlayer>(seed);
        w->onInput = [this] {
            eng::Input::BeginFrame();
            eng::Input::SetAxes(input.axes);
            bot->Apply(*w);
        };
    }
    // Call this before launching, as the guide takes its progress from the file when it starts.
    // The stream is a temporary, so the file is closed by the time this returns.
    void WriteProgress(const std::string& text) {
        std::ofstream(guide::GuideProgress::FilePath()) << text;
    }
};

// The game's own player plays; the guide must have led it through every step, in order, each
// goal moving on in the frame its step was reached.
TEST_F(GuideOnIsland, LeadsThroughTheChainInOrderAndMovesOnAtOnce) {
    LaunchWithBot(1);
    ASSERT_TRUE(G());
    EXPECT_TRUE(G()->hintShown()) << "a first start shows the hand";
    ASSERT_TRUE(G()->goal());
    EXPECT_EQ(G()->goal()->name, "first-mine");
    ASSERT_TRUE(G()->goal()->object);
    for (auto* c : G()->goal()->object->GetComponentsInChildren<eng::Canvas>())
        EXPECT_GT(c->labelPriority, 0) << "the goal's price wins over other boards";

    bool arrowAfterMine = false, hintGoneOnMove = false;
    Step last = G()->step();
    // At most 7200 frames, two minutes at the fixed step; the loop ends early once the chain is
    // done.
    for (int f = 0; f < 60 * 120 && G()->step() != Step::Done; f++) {
        Frames(1);
        if (G()->step() != last) {
            EXPECT_EQ(static_cast<int>(G()->step()), static_cast<int>(last) + 1) << "one step at a time here";
            // Done is left out because no chain goal belongs to it.
            if (G()->step() != Step::Done) {
                ASSERT_TRUE(G()->goal());
                EXPECT_EQ(G()->goal()->name, guide::StepName(G()->step())) << "the goal moved on in the same frame";
            }
            last = G()->step();
        }
        // This latches: one frame with either the arrow or the marker during the cubes step is
        // enough.
        if (last == Step::FirstCubes) arrowAfterMine = arrowAfterMine || G()->arrowShown() || G()->markerShown();
        // Unlike the flag above, this is written anew on every frame the player moves, so it ends
        // up telling of the last such frame.
        if (PlayerController::instance->joystick->charSpeedForAnim > 0) hintGoneOnMove = !G()->hintShown();
    }
    ASSERT_EQ(G()->step(), Step::Done) << "the chain is done within two minutes of play";
    EXPECT_TRUE(arrowAfterMine) << "after the first mine something points at its cubes";
    EXPECT_TRUE(hintGoneOnMove);
    ASSERT_EQ(G()->reached().size(), size_t(guide::kChainSteps));
    // Equal times are allowed, as two steps may be reached at the same moment.
    for (size_t i = 1; i < G()->reached().size(); i++) EXPECT_GE(G()->reached()[i].seconds, G()->reached()[i - 1].seconds);

    const eng::Json game = eng::Report::Game();
    ASSERT_TRUE(game.contains("guide"));
    EXPECT_TRUE(game["guide"]["chainDone"].get<bool>());
    ASSERT_EQ(game["guide"]["reached"].size(), size_t(guide::kChainSteps));
    EXPECT_EQ(game["guide"]["reached"][0]["goal"], "first-mine");

    // A returning player is not taught again.
    eng::SaveWriter::Default().Flush();
    // The flush has to come before this launch, so that the new world finds the finished progress
    // on disk.
    Launch();
    EXPECT_EQ(G()->step(), Step::Done);
    EXPECT_FALSE(G()->hintShown());
    // The step comes from the saved file, while this list covers the current run alone, so it is
    // empty although the chain is done.
    EXPECT_TRUE(G()->reached().empty()) << "nothing reached in this run yet";
}

// A look measures where a zone, a pad or a depot is only when a goal asks, and a look gathered into
// last frame's view holds what a fresh look holds: nothing stale from before.
TEST_F(GuideOnIsland, ALookGivesWhereThingsAreNowAndNothingLeftFromTheLastLook) {
    LaunchWithBot(2);
    Frames(60 * 90);  // mines, igloos and notes on the island by now
    IslandView::Sources sources;
    IslandView reused;
    IslandView::Gather(*w, sources, reused);
    // Last look's lists, longer than now and full of other things.
    reused.zones.insert(reused.zones.end(), 3, IslandView::Zone{{}, {9, 9, 9}, 1, true, true});
    reused.cubeDepots.push_back({{}, {9, 9, 9}, 50});
    // A count must be replaced by the next look, not added to or left standing.
    reused.minesBought = 99;
    IslandView::Gather(*w, sources, reused);
    // No frame runs between the two looks, so the island is the same for both and any difference
    // comes from the reused view.
    const IslandView fresh = IslandView::Gather(*w);
    // With empty lists the comparisons below would pass without checking anything.
    ASSERT_FALSE(fresh.zones.empty());
    ASSERT_FALSE(fresh.pads.empty());
    ASSERT_FALSE(fresh.cubeDepots.empty());
    ASSERT_FALSE(fresh.noteDepots.empty());
    EXPECT_EQ(reused.minesBought, fresh.minesBought);
    EXPECT_EQ(reused.iglooBought, fresh.iglooBought);
    EXPECT_EQ(reused.wallet, fresh.wallet);
    EXPECT_EQ(reused.carried, fresh.carried);

    // Where each one is, worked out the long way: its trigger's middle through the world matrix.
    auto middle = [](const eng::GameObject* go) {
        // The fourth component of 1 makes the matrix apply its translation too. An object without
        // a box falls back to its own origin.
        const eng::Mat4 m = go->transform()->localToWorldMatrix();
        const auto* box = go->GetComponent<eng::BoxCollider>();
        return eng::Vec3(m * eng::Vec4(box ? box->center : eng::Vec3(0), 1));
    };
    auto near = [](eng::Vec3 a, eng::Vec3 b) { return glm::distance(a, b) < 1e-4f; };
    // `object` is a pointer to the member that holds the entry's game object, which differs
    // between the lists. Entries are compared index by index, so the order must match as well. A
    // failed ASSERT leaves this lambda, not the whole test.
    auto same = [&](const auto& a, const auto& b, auto object, bool trigger) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) {
            const eng::GameObject* go = (a[i].*object).Get();
            ASSERT_TRUE(go);
            EXPECT_EQ(go, (b[i].*object).Get());
            const eng::Vec3 at = trigger ? middle(go) : go->transform()->position();
            EXPECT_TRUE(near(guide::Where(a[i]), at)) << go->name;
            EXPECT_TRUE(near(guide::Where(b[i]), at)) << go->name;
        }
    };
    same(reused.zones, fresh.zones, &IslandView::Zone::zone, true);
    same(reused.pads, fresh.pads, &IslandView::Pad::owner, true);
    same(reused.cubeDepots, fresh.cubeDepots, &IslandView::Depot::depot, false);
    same(reused.noteDepots, fresh.noteDepots, &IslandView::Depot::depot, false);
    for (size_t i = 0; i < fresh.pads.size(); i++) EXPECT_EQ(reused.pads[i].health, fresh.pads[i].health);

    // Moved after the look, a zone is found where it went, and the goal pointing at it follows.
    std::optional<guide::Goal> before = guide::ChainGoal(Step::FirstMine, fresh);
    ASSERT_TRUE(before);
    // The move is made in local space and checked in world space, so it relies on the zone's
    // parents neither turning nor scaling it. The same `fresh` view is asked again without a new
    // look, which shows that the position is measured on request.
    before->object->transform()->localPosition += eng::Vec3(3, 0, 0);
    const std::optional<guide::Goal> after = guide::ChainGoal(Step::FirstMine, fresh);
    ASSERT_TRUE(after);
    EXPECT_TRUE(near(after->position, before->position + eng::Vec3(3, 0, 0)));

    // The counts kept for a step's start carry no lists that could outlive the frame.
    const IslandView totals = fresh.Totals();
    EXPECT_TRUE(totals.zones.empty() && totals.pads.empty() && totals.cubeDepots.empty() && totals.noteDepots.empty());
    EXPECT_EQ(totals.cubesDelivered, fresh.cubesDelivered);
    EXPECT_EQ(totals.notesCredited, fresh.notesCredited);
    EXPECT_EQ(totals.minesBought, fresh.minesBought);
}

// After the chain the game's own player buys zone after zone: in the frame a zone is paid the goal
// already points elsewhere, and the goal keeps following the island from one thing to the next.
TEST_F(GuideOnIsland, AfterAPurchaseTheGoalMovesOnInTheSameFrame) {
    // All five steps are on file, so the guide starts with the chain done and picks free goals
    // from the first frame.
    WriteProgress(R"({"version": 1, "moved": true, "reached": ["first-mine", "first-cubes", "first-igloo", "first-ice", "first-notes"]})");
    LaunchWithBot(1);
    ASSERT_TRUE(G());
    ASSERT_EQ(G()->step(), Step::Done);
    int paidWhilePointedAt = 0, zoneGoals = 0, moves = 0;
    std::map<std::string, int> names;
    eng::GameObject* last = nullptr;
    for (int f = 0; f < 60 * 150; f++) {
        Frames(1);
        // Frames without a goal leave `last` alone, so the same object coming back after a gap is
        // not counted as a move.
        if (!G()->goal()) continue;
        const guide::Goal& g = *G()->goal();
        names[g.name]++;
        // `last` starts as null, so the first goal that has an object counts as a move too.
        if (g.object.Get() != last) moves++;
        last = g.object.Get();
        if (g.name != "zone") continue;
        zoneGoals++;
        Unlocker* u = g.object ? g.object->GetComponent<Unlocker>() : nullptr;
        ASSERT_TRUE(u) << "a zone goal names its zone";
        IUnlocker* t = u->Target();
        // Any of three signs means the zone is finished with: it has no target, nothing is left to
        // pay, or it is no longer active. The check runs right after the frame, so a goal lagging
        // by even one frame would be counted.
        if (!t || t->GetCurrentMoneyAmount() <= 0 || !g.object->activeInHierarchy()) paidWhilePointedAt++;
    }
    EXPECT_GT(zoneGoals, 0);
    EXPECT_EQ(paidWhilePointedAt, 0) << "a goal left on a zone already paid";
    EXPECT_GT(moves, 3) << "the goal followed the island";
    EXPECT_GT(names.size(), size_t(1)) << "more than one kind of goal in two and a half minutes";
}

TEST_F(GuideOnIsland, AfterTheChainTheArrowWaitsForThePlayerToStall) {
    WriteProgress(R"({"version": 1, "moved": true, "reached": ["first-mine", "first-cubes", "first-igloo", "first-ice", "first-notes"]})");
    Launch();
    ASSERT_TRUE(G());
    ASSERT_EQ(G()->step(), Step::Done);
    // Shortened to 2 seconds, and set after the launch because the guide exists only from then on.
    // The checks fall on either side of it: 60 frames make 1 second, and 90 more make 2.5.
    G()->idleSeconds = 2;
    ASSERT_TRUE(G()->goal()) << "the first mine's zone is in reach of the starting wallet";
    Frames(60);
    EXPECT_FALSE(G()->arrowShown() || G()->markerShown()) << "a second in: not yet";
    Frames(90);
    EXPECT_TRUE(G()->arrowShown() || G()->markerShown()) << "two and a half seconds of nothing: the arrow";
    // The input handler reads this member each frame, so changing it here is enough to push the
    // stick.
    input.axes = {1, 0};
    Frames(10);
    EXPECT_FALSE(G()->arrowShown() || G()->markerShown()) << "moving hides it again";
}

TEST_F(GuideOnIsland, ADamagedProgressFileIsKeptAsideAndTheChainStartsAgain) {
    const std::string junk = "{\"version\": 1, \"reached\": [\"first-mine\"";  // cut short
    WriteProgress(junk);
    // Capture has to start before the launch, because the damaged file is met and reported during
    // start-up.
    testing::internal::CaptureStderr();
    Launch();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("guide.json"), std::string::npos) << err;
    ASSERT_TRUE(G());
    EXPECT_EQ(G()->step(), Step::FirstMine);
    EXPECT_TRUE(G()->hintShown());
    int aside = 0;
    // Searching backwards from position 0 can match nowhere but at the start, so this tests for a
    // prefix; whatever follows it in the name is left open.
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("guide.json.damaged-", 0) == 0) {
            aside++;
            std::ifstream in(e.path());
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk) << "kept as it was";
        }
    // Exactly one copy: none would mean the player's file was lost, more that it was set aside
    // repeatedly.
    EXPECT_EQ(aside, 1);
}

}  // namespace
