// The world leaderboard: the score table, the places before and after a level, the rows a reveal
// builds, the place-change animation, repeated reveals, the development keys and the handles.
#include <cctype>
#include <set>

#include "framework/LeaderboardData.h"
#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::UI::Leaderboard::BoardPlan;
using Quarn::UI::Leaderboard::Data;
using Quarn::UI::Leaderboard::LeaderBoardUser;
using Board = Quarn::UI::Leaderboard::LeaderboardController;

namespace {

// 1000 players 100 points apart from 100000 down, the last 24 on 0: place p is reached by exactly
// At(p), so a case can name its places directly.
constexpr int kPlayers = 1000;
// Indices 0 to 975 hold 100000 down to 2500, and 976 to 999 hold 0. The table has to fall from
// front to back, because a place is found as the first row the score reaches.
std::vector<int> SyntheticTable() {
    std::vector<int> s(kPlayers);
    for (int i = 0; i < kPlayers; i++) s[static_cast<size_t>(i)] = i < kPlayers - 24 ? 100000 - 100 * i : 0;
    return s;
}
// Exact only up to place 975, where the table leaves its even steps and drops to 0. The difference
// of two calls is the level score that moves the player between them: At(4) - At(10) is 600.
int64_t At(int place) { return 100000 - 100 * place; }

std::vector<int> Range(int from, int to) {  // inclusive
    std::vector<int> v;
    for (int i = from; i <= to; i++) v.push_back(i);
    return v;
}
// Joins the parts in order and keeps duplicates, since a plan can hold one index twice: once for
// the player's row and once for the table's own row at that place.
std::vector<int> Cat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Row i takes the curve at i / count times the top score, so row 25 of 100 gives 0.75 * 35000 =
// 26250. The last 24 rows are 0 whatever the curve says, which is why row 76 is 0 while row 75
// still has 8750.
TEST(LeaderboardTable, ScoresFollowTheCurveAndEndInZeros) {
    const auto linear = eng::AnimationCurve::Linear(0, 1, 1, 0);
    const auto scores = Board::ComputeScores(linear, 100, 35000);
    ASSERT_EQ(scores.size(), 100u);
    EXPECT_EQ(scores[0], 35000);
    EXPECT_EQ(scores[25], 26250);
    EXPECT_EQ(scores[50], 17500);
    EXPECT_EQ(scores[75], 8750);
    for (int i = 76; i < 100; i++) EXPECT_EQ(scores[static_cast<size_t>(i)], 0) << i;

    struct Case {
        float value;
        int want;
    };
    // With 30 players row 0 lies outside the 24 zeros, so it shows the curve's own value. 0.9 * 3
    // is 2.7 and gives 2, and -2.7 gives -2, which neither rounding nor flooring would yield for
    // both.
    for (const Case& c : {Case{0.9f, 2}, Case{-0.9f, -2}, Case{0.34f, 1}})
        EXPECT_EQ(Board::ComputeScores(eng::AnimationCurve::Linear(0, c.value, 1, c.value), 30, 3)[0], c.want)
            << "truncated toward zero: " << c.value;

    // All ten rows fall inside the zero tail here, so the start of the tail must not be taken as
    // 10 - 24 and used as an index.
    EXPECT_EQ(Board::ComputeScores(linear, 10, 35000), std::vector<int>(10, 0)) << "fewer players than the zero tail";
    EXPECT_TRUE(Board::ComputeScores(linear, 0, 35000).empty());
    EXPECT_TRUE(Board::ComputeScores(linear, -5, 35000).empty());
}

// Which rows a reveal builds for the places before and after the level.
TEST(LeaderboardPlan, RowWindowsAroundBothPlaces) {
    const auto table = SyntheticTable();
    struct Case {
        const char* name;
        // The total is the score before the level and leaves the level's own score out; the new
        // place comes from the sum of the two.
        int64_t total, ingame;
        std::vector<int> indices;  // every row built, in list order
        // Positions in the list of rows, not places in the table. -1 means that no row was built
        // for the old place.
        int newUserRow, oldUserRow;
        // The two flags exclude each other. With equal places both player rows are built and the
        // old one is then dropped without a slide; with a lower new place neither flag is set.
        bool animate, dropOldUser;
    };
    // A plan is up to four rows above the new place, the player's new row, the rows between, the
    // old row, and five table rows from the old place on. Up to 49 rows between are all built. At
    // gap 51 there would be 50, so 24 are kept at each end and 325 and 326 are left out: 4 + 1 +
    // 48 puts the old row at 53. When the place does not improve, ten rows follow instead.
    const Case cases[] = {
        {"new place 4: nothing above", At(10), At(4) - At(10), Cat({{4}, Range(5, 9), {10}, Range(10, 14)}), 0, 6,
         true, false},
        {"new place 5: four above", At(10), At(5) - At(10), Cat({Range(1, 4), {5}, Range(6, 9), {10}, Range(10, 14)}), 4,
         9, true, false},
        {"gap 0: ten below, the old badge taken away", At(300), 0,
         Cat({Range(296, 299), {300}, {300}, Range(301, 310)}), 4, 5, false, true},
        {"gap 1: nothing between", At(301), At(300) - At(301), Cat({Range(296, 299), {300}, {301}, Range(301, 305)}), 4,
         5, true, false},
        {"gap 50: all 49 between", At(350), At(300) - At(350),
         Cat({Range(296, 299), {300}, Range(301, 349), {350}, Range(350, 354)}), 4, 54, true, false},
        {"gap 51: 24 after the new place and 24 before the old", At(351), At(300) - At(351),
         Cat({Range(296, 299), {300}, Range(301, 324), Range(327, 350), {351}, Range(351, 355)}), 4, 53, true, false},
        {"a total of 0 finds the first zero", 0, 0, Cat({Range(972, 975), {976}, {976}, Range(977, 986)}), 4, 5, false,
         true},
        {"a negative level score: the board stands at the lower place", At(300), At(310) - At(300),
         Cat({Range(306, 309), {310}, Range(311, 320)}), 4, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardPlan p = Board::Plan(table, c.total, c.ingame);
        std::vector<int> indices;
        for (auto& r : p.rows) indices.push_back(r.index);
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(p.newUserRow, c.newUserRow);
        EXPECT_EQ(p.oldUserRow, c.oldUserRow);
        EXPECT_EQ(p.animate, c.animate);
        EXPECT_EQ(p.dropOldUser, c.dropOldUser);
        for (size_t i = 0; i < p.rows.size(); i++) {
            const auto& r = p.rows[i];
            // An old row of -1 matches no i, so the case without one needs no separate check.
            EXPECT_EQ(r.user, static_cast<int>(i) == c.newUserRow || static_cast<int>(i) == c.oldUserRow) << i;
            if (!r.user) {
                EXPECT_EQ(r.score, table[static_cast<size_t>(r.index)]) << i;
            }
        }
        // The case with the lower new place has an old row of -1, which must not reach the index
        // below.
        if (c.animate || c.dropOldUser) {
            // The new row is built with the score from before the level; the count-up later brings
            // it to the new total.
            EXPECT_EQ(p.rows[static_cast<size_t>(c.newUserRow)].score, c.total) << "the player's row starts at the old total";
            EXPECT_EQ(p.rows[static_cast<size_t>(c.oldUserRow)].score, table[static_cast<size_t>(p.oldPlace)]);
        }
    }
}

TEST(LeaderboardPlan, TablesTooSmallForTheWindowSkipMissingRows) {
    // A total of 0 reaches place 0 at once in a table of zeros. Ten rows below it would be 1 to
    // 10, and index 10 does not exist.
    const BoardPlan small = Board::Plan(std::vector<int>(10, 0), 0, 0);
    EXPECT_EQ(small.FinalIndices(), Range(0, 9)) << "rows past the end are skipped";
    // Even without a table the player gets a row, and its score cannot be read from the table.
    // There is no old place to slide from, so nothing is animated.
    const BoardPlan empty = Board::Plan({}, 500, 100);
    ASSERT_EQ(empty.rows.size(), 1u);
    EXPECT_TRUE(empty.rows[0].user);
    EXPECT_FALSE(empty.animate);
}

TEST(LeaderboardFormat, WholeNumbersAndTwoDigits) {
    struct Case {
        double v;
        const char *zero, *twoDigits;
    };
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, whereas printf would round both to the
    // even 2. The padding counts digits only, so the minus sign stands before it: -03.
    const Case cases[] = {{2.5, "3", "03"},  {1499.4, "1499", "1499"}, {0, "0", "00"},
                          {7.6, "8", "08"},   {-2.5, "-3", "-03"},     {123, "123", "123"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Board::Format0(c.v), c.zero) << c.v;
        EXPECT_EQ(Board::Format00(c.v), c.twoDigits) << c.v;
    }
}

TEST(LeaderboardData, TwentyFiveLocalesOfInventedHandles) {
    const std::vector<std::string> order = {"FrCA", "FilPH", "FiFI", "EsES", "EnUS", "EnGB", "DkDK", "DeDE", "DeCH",
                                            "daDK", "csCZ", "asAZ", "trTR", "svSE", "noRO", "ptPT", "ptBR", "plPL",
                                            "noNO", "nlNL", "ltLT", "ltIT", "huHU", "hrHR", "frFR"};
    // Fatal, because the loop below indexes the nickname table by the length of the expected
    // order.
    ASSERT_EQ(Data::allNicks.size(), order.size());
    std::set<std::string> all;
    for (size_t i = 0; i < order.size(); i++) {
        const auto& [code, handles] = Data::allNicks[i];
        EXPECT_EQ(code, order[i]);
        EXPECT_EQ(handles.size(), code == "trTR" ? 43u : 29u) << code;
        // The handles of these three lists begin with a space that belongs to the data, so the
        // letter or digit is looked for one character later.
        const bool spaced = code == "FrCA" || code == "FilPH" || code == "EnUS";
        for (const auto& h : handles) {
            // Fatal, since the check below may read the second character.
            ASSERT_GE(h.size(), 2u) << code;
            if (spaced)
                EXPECT_TRUE(h[0] == ' ' && std::isalnum(static_cast<unsigned char>(h[1]))) << code << " '" << h << "'";
            else
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(h[0]))) << code << " '" << h << "'";
            all.insert(h);
        }
    }
    EXPECT_EQ(Data::animals.size(), 29u);
    eng::Random::InitState(3);
    // A drawn nickname must equal a stored handle character for character, leading space included;
    // a trimmed one would not be found in the set.
    for (int i = 0; i < 500; i++) EXPECT_TRUE(all.count(Data::RandomNick()));
}

namespace {

class LeaderboardBoard : public FlowTest {
public:
    Board& board() { return *ui().leaderboardController; }
    // The sample's board on a shown end screen, over the synthetic table.
    void Open(int64_t total, int64_t ingame) {
        // The sample has to be loaded first, because loading it fills the score table with its own
        // 15000 rows. Set earlier, the synthetic table would be overwritten.
        LoadSample();
        Obj("/UI/EndGame")->SetActive(true);
        Data::scores = SyntheticTable();
        save().TotalScore = static_cast<int>(total);
        save().IngameScore(static_cast<int>(ingame));
    }
    // The rows the list holds now, by their rank labels.
    std::vector<std::string> RowIds() {
        std::vector<std::string> out;
        for (eng::Transform* ch : board().ScrollPanel->transform()->children()) {
            // A row marked for destruction can still be a child of the list, so after a second
            // reveal the rows of both boards could otherwise be counted.
            if (ch->gameObject()->IsDestroyPending()) continue;
            auto* row = ch->gameObject()->GetComponent<LeaderBoardUser>();
            eng::Transform* placer = ch->Find("Placer");
            // The rank label lives on the badge. A row whose badge has been lifted away therefore
            // reads as "(empty)" and fails a comparison with the expected ranks instead of being
            // passed over.
            out.push_back(row && placer ? placer->Find("ID")->gameObject()->GetComponent<eng::Text>()->text : "(empty)");
        }
        return out;
    }
    // During the slide the badge is a direct child of the board rather than of a row. Once the
    // board has settled the count must be 0; more means that a badge was never handed to a row or
    // destroyed.
    int LooseBadges() {
        int n = 0;
        for (eng::Transform* ch : board().transform()->children()) n += ch->gameObject()->name == "Placer" ? 1 : 0;
        return n;
    }
};

std::vector<std::string> Ids(const std::vector<int>& indices) {
    std::vector<std::string> out;
    for (int i : indices) out.push_back("#" + std::to_string(i));
    return out;
}

}  // namespace

TEST_F(LeaderboardBoard, AnUnchangedPlaceShowsTheStillBoard) {
    Open(At(300), 0);
    board().Reveal();
    Frame();
    // The plan holds 300 twice, for the new and the old player row. The old one is dropped, so the
    // rank shows once.
    EXPECT_EQ(RowIds(), Ids(Cat({Range(296, 300), Range(301, 310)})));
    EXPECT_FALSE(board().IsAnimating());
    EXPECT_FALSE(board().UpdatingPanel->activeSelf());
    EXPECT_EQ(board().newUser->Name->text, "YOU");
    EXPECT_EQ(board().newUser->Score->text, std::to_string(At(300)));
    EXPECT_EQ(board().newUser->backGrounds[0]->color, eng::Color::White());
    EXPECT_FALSE(board().oldUser) << "the old badge is taken away";
    EXPECT_EQ(board().ScoreText->text, "0");
}

TEST_F(LeaderboardBoard, ThePlayersRowLiftsCountsUpAndScrollsToItsNewPlace) {
    // A gap of 51 is the smallest that leaves rows out, so this run also scrolls across the hole
    // at 325 and 326.
    Open(At(351), At(300) - At(351));
    const int64_t newTotal = At(300);
    // Read before the reveal, because the slide moves the list and the final position is checked
    // against this start.
    const eng::Vec2 listOffset = board().ScrollPanel->anchoredPosition();
    board().Reveal();
    EXPECT_EQ(board().OldUserRank, 351);
    EXPECT_EQ(board().NewUserRank, 300);
    EXPECT_TRUE(board().UpdatingPanel->activeSelf());
    // These are taken now because the old row is destroyed at the end and the board's own
    // reference to it goes empty. The badge and its label outlive that row, and a Ref tests false
    // once its object is gone.
    eng::Ref<LeaderBoardUser> newRow = board().newUser;
    eng::Ref<eng::RectTransform> badge = board().oldUser->Placer;
    eng::Ref<eng::Text> rank = board().oldUser->ID;

    // The rank label along the scroll: whole numbers falling from the old place to the new.
    std::vector<int> ranks;
    world->onFrameEnd = [&] {
        if (!rank) return;
        const std::string& s = rank->text;
        if (s.size() > 1 && s[0] == '#') ranks.push_back(std::stoi(s.substr(1)));
    };
    const double t0 = eng::Time::time();
    ASSERT_TRUE(RunUntil([&] { return !board().IsAnimating(); }, 8));
    const double took = eng::Time::time() - t0;
    EXPECT_GE(took, 6.25);
    EXPECT_LT(took, 6.4) << "about 6.25 s from reveal to the end";

    ASSERT_FALSE(ranks.empty());
    EXPECT_EQ(ranks.front(), 351);
    EXPECT_EQ(ranks.back(), 300);
    // Equal neighbours are allowed, since one rank can stay on the label for several frames; only
    // a rise is wrong.
    for (size_t i = 1; i < ranks.size(); i++) ASSERT_LE(ranks[i], ranks[i - 1]);
    // From 351 to 300 there are 52 ranks. A frame may step over some of them, so 40 is asked for
    // rather than all.
    EXPECT_GT(std::set<int>(ranks.begin(), ranks.end()).size(), 40u) << "it counts through the places";

    Frame();
    EXPECT_FALSE(board().oldUser) << "the old row goes at the end";
    ASSERT_TRUE(newRow && badge);
    // One badge serves both rows: it leaves the old row, travels on the board and ends as the new
    // row's Placer. It must be the same object, not a copy.
    EXPECT_EQ(newRow->Placer, badge);
    EXPECT_EQ(badge->transform()->parent(), newRow->transform());
    EXPECT_EQ(badge->transform()->localScale, eng::Vec3(1));
    // With anchors stretched over the row, zero offsets on both corners make the badge fill its
    // new row exactly.
    EXPECT_EQ(badge->offsetMin(), eng::Vec2(0));
    EXPECT_EQ(badge->offsetMax(), eng::Vec2(0));
    EXPECT_EQ(newRow->ID->text, "#300");
    EXPECT_EQ(newRow->Score->text, std::to_string(newTotal));
    // The list keeps its place in the scene: the new row sits where the old one was shown.
    const float rowPlace = newRow->gameObject()->GetComponent<eng::RectTransform>()->anchoredPosition().y;
    // If the new row lies at y -450 in the list, the list ends 450 above its start, which brings
    // that row to the height where the list began.
    EXPECT_FLOAT_EQ(board().ScrollPanel->anchoredPosition().y, listOffset.y - rowPlace);
    // Rank 351 still shows after the old player row has gone, because the table's own row for that
    // place was built right below it.
    EXPECT_EQ(RowIds(), Ids(Cat({Range(296, 300), Range(301, 324), Range(327, 355)})));
    EXPECT_EQ(LooseBadges(), 0);
}

// Lifted under the board's node, the badge used to take the board's whole size (its anchors
// stretch over its row) and hide the scroll for seconds; and the scroll overwrote the list's place,
// so the rows above the new place were clipped away. The badge now keeps its size and place while
// the rows move beneath it, and the rows above the player's stay in view.
TEST_F(LeaderboardBoard, TheLiftedBadgeKeepsItsSizeAndTheRowsScrollBeneathIt) {
    Open(At(351), At(300) - At(351));
    board().Reveal();
    eng::Ref<eng::RectTransform> badge = board().oldUser->Placer;
    eng::Ref<LeaderBoardUser> newRow = board().newUser;
    // The change of parent marks the lift. The row and the badge are measured at this moment,
    // while the row still lies where the badge left it.
    ASSERT_TRUE(RunUntil([&] { return badge && badge->transform()->parent() == board().transform(); }, 2));
    eng::RectTransform* row = board().oldUser->gameObject()->GetComponent<eng::RectTransform>();
    const eng::Rect rowRect = row->GetScreenRect(), lifted = badge->GetScreenRect();
    const float pulse = badge->transform()->localScale.x;  // it swells a quarter as it lifts
    EXPECT_NEAR(lifted.width, rowRect.width * pulse, 1) << "a row wide, not the board";
    EXPECT_NEAR(lifted.height, rowRect.height * pulse, 1) << "a row high, not the board";
    EXPECT_NEAR(lifted.center().y, rowRect.center().y, 1) << "where its row was";

    // Through the scroll the badge stays put (bar its pulse) while the row under it changes.
    const float badgeY = lifted.center().y;
    std::set<std::string> under;
    world->onFrameEnd = [&] {
        // Once the badge belongs to the new row it is no longer lifted, and the checks for the
        // scroll stop.
        if (!badge || badge->transform()->parent() != board().transform()) return;
        EXPECT_NEAR(badge->GetScreenRect().center().y, badgeY, 1);
        for (eng::Transform* ch : board().ScrollPanel->transform()->children()) {
            auto* rt = ch->gameObject()->GetComponent<eng::RectTransform>();
            auto* u = ch->gameObject()->GetComponent<LeaderBoardUser>();
            // A row counts as beneath the badge when its centre is within half a row height of the
            // badge's centre, so the neighbours above and below are left out.
            if (rt && u && u->ID && std::abs(rt->GetScreenRect().center().y - badgeY) < rowRect.height / 2)
                under.insert(u->ID->text);
        }
    };
    ASSERT_TRUE(RunUntil([&] { return !board().IsAnimating(); }, 8));
    // The plan has 48 rows between the two places. They are sampled once a frame, so a fast
    // stretch of the scroll may miss some.
    EXPECT_GT(under.size(), 20u) << "the rows pass beneath the badge";
    Frame();
    ASSERT_TRUE(newRow);
    const eng::Rect settled = newRow->gameObject()->GetComponent<eng::RectTransform>()->GetScreenRect();
    EXPECT_NEAR(settled.center().y, badgeY, 1) << "the new place comes to rest where the badge waited";
    int shownAbove = 0;
    for (eng::Transform* ch : board().ScrollPanel->transform()->children()) {
        auto* rt = ch->gameObject()->GetComponent<eng::RectTransform>();
        auto* group = ch->gameObject()->GetComponent<eng::CanvasGroup>();
        // Faded rows do not count: of the four rows built above the new place, at least two must
        // be at full alpha.
        if (rt && group && rt->GetScreenRect().center().y > settled.center().y + 1 && group->alpha == 1) shownAbove++;
    }
    EXPECT_GE(shownAbove, 2) << "rows above the new place are in view";
}

// A reveal during the slide used to destroy the shared badge twice and leave the running slide
// moving the new board's rows. Each pass of keypad 0 now gives exactly one clean board.
TEST_F(LeaderboardBoard, RevealingAgainReplacesTheWholeBoard) {
    struct Case {
        const char* name;
        int64_t total, ingame;
        double secondAfter;  // seconds into the first reveal
    };
    // The times fall in different phases of a slide that takes about 6.25 s, so 7.0 is past its
    // end.
    const Case cases[] = {{"still board", At(300), 0, 0.1},
                          {"before the lift", At(320), At(300) - At(320), 0.5},
                          {"badge lifted and shared", At(320), At(300) - At(320), 2.0},
                          {"mid-scroll", At(320), At(300) - At(320), 3.5},
                          {"after the slide", At(320), At(300) - At(320), 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand because the framework sets it up once for the whole test,
        // and a case must not inherit the board of the one before.
        TearDown();
        SetUp();
        Open(c.total, c.ingame);
        board().Reveal();  // as the win screen does; the keys act while the board is shown
        Seconds(c.secondAfter);
        PressKey("Keypad 0");
        const size_t rowsNow = RowIds().size();
        // Keypad 0 leaves the score as it is, so the second reveal must follow the same plan as
        // the first, even after a finished slide.
        const BoardPlan plan = Board::Plan(Data::scores, c.total, c.ingame);
        // For the still board the plan has 16 rows and 15 remain without the old one; for 320 to
        // 300 it is 4 + 1 + 19 + 1 + 5 = 30.
        EXPECT_EQ(rowsNow, plan.rows.size() - (plan.dropOldUser ? 1 : 0)) << "only the second board's rows";
        EXPECT_EQ(LooseBadges(), 0) << "no badge of the first board left on the board";
        if (plan.animate) {
            // Until its own count-up the new player's row keeps its table score: nothing of the
            // first slide writes to it.
            const std::string score = std::to_string(Data::scores[static_cast<size_t>(plan.oldPlace)]);
            for (int f = 0; f < 40; f++) {
                ASSERT_EQ(board().oldUser->Score->text, score) << "frame " << f;
                Frame();
            }
        }
        Seconds(7);
        EXPECT_EQ(RowIds(), Ids(plan.FinalIndices()));
        EXPECT_EQ(LooseBadges(), 0);
    }
}

TEST_F(LeaderboardBoard, DevelopmentKeysChangeTheScoreAndRevealAgain) {
    struct Case {
        const char* key;
        bool withA;
        int want;
    };
    // From 1000, keypad 1 to 4 add 125, 250, 1850 and 5000, and with A held they subtract the
    // same. The score is not held at 0: 1000 - 1850 gives -850. Keypad 5 ends at 35100 either way.
    const Case cases[] = {{"Keypad 1", false, 1125}, {"Keypad 1", true, 875},   {"Keypad 2", false, 1250},
                          {"Keypad 2", true, 750},   {"Keypad 3", false, 2850}, {"Keypad 3", true, -850},
                          {"Keypad 4", false, 6000}, {"Keypad 4", true, -4000}, {"Keypad 5", false, 35100},
                          {"Keypad 5", true, 35100}, {"Keypad 0", false, 1000}, {"Keypad 0", true, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.withA ? " with A" : ""));
        TearDown();
        SetUp();
        Open(At(300), 1000);
        save().MaxScore = 1000;
        board().Reveal();
        // A reference to the first board's row: it goes empty only if that row was really
        // destroyed, which a mere change of its texts would not do.
        eng::Ref<LeaderBoardUser> before = board().newUser;
        PressKey(c.key, c.withA);
        EXPECT_EQ(save().IngameScore(), c.want);
        EXPECT_EQ(save().MaxScore, std::max(1000, c.want)) << "the best score rises, never falls";
        EXPECT_FALSE(before) << "the board was built again";
        EXPECT_EQ(board().ScoreText->text, std::to_string(c.want));
    }
}

TEST_F(LeaderboardBoard, TheSampleCurveFallsFromTheTopScore) {
    LoadSample();
    const auto& s = Data::scores;
    ASSERT_EQ(s.size(), 15000u);
    EXPECT_EQ(s[0], 35000);
    for (size_t i = 1; i < s.size(); i++) ASSERT_LE(s[i], s[i - 1]) << i;
    // 14976 is 15000 - 24, the start of the zero tail.
    for (size_t i = 14976; i < s.size(); i++) EXPECT_EQ(s[i], 0);
    EXPECT_GT(Board::FindPlace(s, 0), 10000) << "a new player starts far down";
    // Place 0 is the top, so climbing means a smaller index.
    EXPECT_LT(Board::FindPlace(s, 1500), Board::FindPlace(s, 0)) << "one won level climbs";
}
