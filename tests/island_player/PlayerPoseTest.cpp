// The character as the game drives it: the shipped model's limbs answer the walk, the stack-hold
// layer and the vehicle, through the animation driver's own calls.
#include <gtest/gtest.h>

#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "island/player/PlayerAnimController.h"

using eng::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

// Loads only the player part into a world of its own and calls the animation driver directly, so
// no joystick or movement code takes part in these tests.
struct PlayerPose : ::testing::Test {
    eng::World world;
    eng::Transform* player = nullptr;
    PlayerAnimController* driver = nullptr;
    void SetUp() override {
        eng::SceneLoader::LoadText(world, R"({"objects": [
          {"name": "Templates", "active": false, "children": [{"name": "Dust"}]},
          {"name": "Player", "children": [{"include": "parts/player.json"}]}]})",
                                   ICE_SOURCE_DIR "/assets/scenes/player-pose-test.json");
        player = world.Find("/Player")->transform();
        driver = world.Find("/Player/Char")->GetComponent<PlayerAnimController>();
        ASSERT_NE(driver, nullptr);
        driver->CheckSpeed(0);  // the first physics step's, standing
        // Half a second lets the standing pose settle, since tests take their rest positions
        // straight after this.
        world.RunSeconds(0.5, kDt);
    }
    // Where a part of the model is, in the character's own frame.
    Vec3 At(const char* part) const {
        // Going through the character's frame cancels the distance the player has travelled, which
        // leaves only the movement of the limbs.
        return world.Find("/Player/Char")->transform()->InverseTransformPoint(
            world.Find(std::string("/Player/Char/") + part)->transform()->position());
    }
};

}  // namespace

TEST_F(PlayerPose, TheLegsStrideWithTheGroundCovered) {
    driver->CheckSpeed(1);
    world.RunSeconds(0.3, kDt);
    // Moves the player by hand in ten equal parts, one frame each, because the stride follows the
    // ground covered. The result is positive when the left foot leads and negative when the right
    // one does.
    auto step = [&](float metres) {
        for (int f = 0; f < 10; f++) {
            player->localPosition.z += metres / 10;
            world.Frame(kDt);
        }
        return At("LegL/Boot").z - At("LegR/Boot").z;
    };
    // Half a loop apart the feet have changed places.
    const float a = step(0.55f), b = step(1.1f);
    EXPECT_GT(std::abs(a), 0.3f) << "one foot well ahead of the other";
    EXPECT_LT(a * b, 0) << "half a stride later the other foot leads";
    // The pose is now the one measured as b, whose sign is opposite to a. If a was positive, the
    // right foot leads now and the left mitten must be in front.
    EXPECT_GT(At("Torso/ArmL/Mitten").z * a, 0) << "the left arm swings with the right leg";

    driver->CheckSpeed(0);
    world.RunSeconds(0.5, kDt);
    EXPECT_NEAR(At("LegL/Boot").z, At("LegR/Boot").z, 1e-3f) << "standing: feet side by side";
}

TEST_F(PlayerPose, CarryingHoldsTheArmsForwardAndRidingSits) {
    const Vec3 restHand = At("Torso/ArmL/Mitten"), restHips = At("Torso");
    struct Case {
        const char* what;
        float hold;
        int vehicle;
    };
    // The cases share one world without a reset, so each one sets the hold, the vehicle and the
    // speed.
    for (const Case c : {Case{"carrying", 1, 0}, Case{"carrying while walking", 1, 0}, Case{"riding", 0, 1},
                         Case{"riding with a stack", 1, 1}}) {
        SCOPED_TRACE(c.what);
        driver->SetLayerAmount(c.hold);
        driver->SetVehicleState(c.vehicle);
        // The label is also input here: the word "walking" in it selects the walk, so rewording a
        // case can change what it tests.
        driver->CheckSpeed(std::string(c.what).find("walking") != std::string::npos ? 1 : 0);
        // The player is moved in every case, including those with speed 0, for 30 frames or half a
        // second.
        for (int f = 0; f < 30; f++) {
            player->localPosition.z += 0.05f;
            world.Frame(kDt);
        }
        for (const char* hand : {"Torso/ArmL/Mitten", "Torso/ArmR/Mitten"}) {
            EXPECT_GT(At(hand).z, restHand.z + 0.2f) << hand << " forward";
            EXPECT_GT(At(hand).y, restHand.y + 0.25f) << hand << " raised";
        }
        if (c.vehicle) {
            EXPECT_GT(At("Torso").y, restHips.y + 0.2f) << "hips up on the seat";
            EXPECT_GT(At("LegL/Boot").z, At("Torso").z + 0.35f) << "thighs forward";
            EXPECT_GT(At("LegL/Boot").y, 0.4f) << "feet off the ground";
        }
    }
    driver->SetLayerAmount(0);
    driver->SetVehicleState(0);
    driver->CheckSpeed(0);
    world.RunSeconds(0.5, kDt);
    EXPECT_NEAR(glm::distance(At("Torso/ArmL/Mitten"), restHand), 0, 0.05f) << "arms down again";
    EXPECT_NEAR(At("Torso").y, restHips.y, 0.03f) << "standing again";
}
