// The troop: hiding when a release leaves the rock at half health or less, coming back when the
// refill crosses 0.99, and one move per penguin at a time.
#include "tests/rocks_docks/RocksDocksFixture.h"

namespace rockstest {
namespace {

TEST_F(RocksDocksTest, PenguinsArriveOnTheirSpotsAndAnimateLater) {
    Bought(true, false);
    // At most 1 s of wait, then jump, slide, stand up, pause and hop: 3.15 s.
    Seconds(3.3);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(PenguinParent(i), troop()->penguinsStayPos[static_cast<size_t>(i)].Get());
        EXPECT_LT(glm::length(troop()->penguins[static_cast<size_t>(i)]->transform()->localPosition), 1e-3f);
    }
    Seconds(2.0);
    for (auto& p : troop()->penguins) EXPECT_TRUE(p->penguinAnimator->enabled());
}

TEST_F(RocksDocksTest, PenguinsHideAtHalfHealthOrBelowAndComeBackWhenRefilled) {
    struct Case {
        int melted;
        bool hides;
    };
    for (Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.melted);
        Bought(true, false);
        Seconds(2.0);
        IceBuilder* ice = rock()->penguinRocksBuilder->builder.Get();
        MeltBlocks(ice, c.melted);
        rockAi()->ForceQuitallCustomers();
        Seconds(1.5);
        eng::Transform* away = troop()->penguinSpawnPos.Get();
        for (int i = 0; i < 2; i++) EXPECT_EQ(PenguinParent(i) == away, c.hides);
        if (!c.hides) continue;

        // Cube by cube: only the step that reaches 0.99 brings them back.
        Carry(c.melted);
        for (int k = 0; k < c.melted; k++) {
            Seconds(0.6);
            for (int i = 0; i < 2; i++) EXPECT_EQ(PenguinParent(i), away) << "before step " << k;
            EXPECT_FALSE(troop()->IsMoving(0)) << "before step " << k;
            rock()->penguinRocksBuilder->GetIceCube();
        }
        EXPECT_TRUE(troop()->IsMoving(0));
        Seconds(3.3);
        for (int i = 0; i < 2; i++) EXPECT_EQ(PenguinParent(i), troop()->penguinsStayPos[static_cast<size_t>(i)].Get());
        EXPECT_EQ(rock()->penguinRocksBuilder->progressText->text, "Full");
    }
}

// A new move replaces the running one with its tweens: the last call decides where each ends up.
TEST_F(RocksDocksTest, EachPenguinHasOneRunningMove) {
    Bought(true, false);
    Seconds(2.0);
    troop()->HidePenguins();
    Seconds(0.7);  // some are mid-jump to the leave point
    troop()->AppearPenguins();
    Seconds(3.3);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(PenguinParent(i), troop()->penguinsStayPos[static_cast<size_t>(i)].Get());
        EXPECT_LT(glm::length(troop()->penguins[static_cast<size_t>(i)]->transform()->localPosition), 1e-3f);
        EXPECT_FALSE(troop()->IsMoving(i));
    }
    troop()->AppearPenguins();
    Seconds(0.9);  // mid-slide for some
    troop()->HidePenguins();
    Seconds(2.0);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(PenguinParent(i), troop()->penguinSpawnPos.Get());
        EXPECT_LT(glm::length(troop()->penguins[static_cast<size_t>(i)]->transform()->localPosition), 1e-3f)
            << "no tween of the old move pulls it away";
        EXPECT_FALSE(troop()->IsMoving(i));
    }
}

}  // namespace
}  // namespace rockstest
