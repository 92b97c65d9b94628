// The island's own player on the island as shipped, from a fresh data folder: it has to get the
// game going by itself, play the same way for the same seed, and let go the moment a person acts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/StateHash.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/autoplay/AutoPlayer.h"
#include "island/autoplay/Look.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"
#include "island/production/IceMine.h"
#include "island/save/MainSaveLoad.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60;

fs::path MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ice-autoplay-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

class AutoPlay : public ::testing::Test {
protected:
    std::unique_ptr<eng::World> w;
    std::unique_ptr<autoplay::AutoPlayer> player;
    fs::path dir;
    // What a person does this frame, written before the autoplayer looks (as the window does).
    std::function<void()> person;

    void SetUp() override {
        eng::SetAssetsRoot(fs::path(ICE_SOURCE_DIR) / "assets");
        eng::Haptics::UseRecorder();
        eng::Sound::UseRecorder();
    }
    void TearDown() override { Quit(); }

    void Quit() {
        w.reset();
        player.reset();
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
        eng::Input::Reset();
        eng::DataFolder::SetOverride({});
        if (!dir.empty()) fs::remove_all(dir);
        dir.clear();
    }
    // The island from nothing, a new player, the game's and our random sources both seeded.
    void Launch(uint64_t seed) {
        Quit();
        dir = MakeTempFolder();
        eng::DataFolder::SetOverride(dir);
        eng::Input::Reset();
        eng::Input::SetScreenSize({540, 960});
        eng::Random::InitState(static_cast<uint32_t>(seed));
        player = std::make_unique<autoplay::AutoPlayer>(seed);
        w = std::make_unique<eng::World>();
        w->onInput = [this] {
            eng::Input::BeginFrame();
            if (person) person();
            player->Apply(*w);
        };
        eng::SceneLoader::LoadFile(*w, "scenes/island.json");
    }
    // Frames until `done` holds; the simulated seconds it took, or -1 past `limit` seconds.
    double SecondsUntil(const std::function<bool()>& done, double limit) {
        const int64_t frames = static_cast<int64_t>(limit * 60);
        for (int64_t f = 0; f < frames; f++) {
            w->Frame(kDt);
            if (done()) return eng::Time::time();
        }
        return -1;
    }
    void Run(double seconds) { SecondsUntil([] { return false; }, seconds); }

    static int Cash() { return MoneyManager::instance ? MoneyManager::instance->money : -1; }
    static eng::Vec3 PlayerPosition() { return PlayerController::instance->pTrigger->transform()->position(); }
    IceMine* FirstMine() const { return w->Find("/Mines/Mine1")->GetComponent<IceMine>(); }
};

TEST(Labels, NumbersAndFillsReadAsShown) {
    struct Case {
        const char* text;
        std::optional<int> number;
        std::optional<float> fill;
    };
    const Case cases[] = {
        {"26", 26, std::nullopt},       {"15$", 15, std::nullopt}, {"MAXED", std::nullopt, std::nullopt},
        {"Owned", std::nullopt, std::nullopt}, {"4/8", 4, 0.5f}, {"0/10", 0, 0.0f},
        {"Full", std::nullopt, 1.0f},   {"", std::nullopt, std::nullopt}, {"12/0", 12, std::nullopt},
        {"9/8", 9, 1.0f},               {"/8", std::nullopt, std::nullopt},
        {"<sprite index=0>120", 120, std::nullopt}, {"<sprite index=0> 7", 7, std::nullopt},
        {"<sprite index=0>", std::nullopt, std::nullopt}, {"<sprite index=0", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(autoplay::LeadingNumber(c.text), c.number);
        auto fill = autoplay::FillShare(c.text);
        ASSERT_EQ(fill.has_value(), c.fill.has_value());
        if (fill) {
            EXPECT_FLOAT_EQ(*fill, *c.fill);
        }
    }
}

TEST_F(AutoPlay, BuysTheFirstMineSoonAndEarnsVisitorMoneyWithinThreeMinutes) {
    Launch(1);
    w->Frame(kDt);
    ASSERT_EQ(Cash(), 26);
    const double mine = SecondsUntil([&] { return FirstMine()->currentState == E_IceMineStates::working; }, 30);
    EXPECT_GE(mine, 0) << "the first mine is not bought within 30 s";
    RecordProperty("first mine at", static_cast<int>(mine));
    // Nothing but visitors' notes raises the wallet once the mine is paid.
    int last = Cash();
    const double paid = SecondsUntil([&] {
        const bool rose = Cash() > last;
        last = Cash();
        return rose;
    }, 180 - eng::Time::time());
    EXPECT_GE(paid, 0) << "no visitor money within 3 minutes; wallet " << Cash();
    RecordProperty("first visitor money at", static_cast<int>(paid));
}

TEST_F(AutoPlay, TheSameSeedPlaysTheSameGame) {
    auto play = [&](uint64_t seed) {
        Launch(seed);
        Run(90);
        return std::make_pair(eng::StateHash(*w), PlayerPosition());
    };
    const auto [first, at] = play(5);
    const auto [again, atAgain] = play(5);
    EXPECT_EQ(first, again);
    EXPECT_EQ(at, atAgain);
    // And it did play: it left the start and spent the starting money.
    EXPECT_GT(glm::distance(at, eng::Vec3(0, 0, -14)), 1.0f);
}

TEST_F(AutoPlay, APersonsInputTakesTheGameBack) {
    struct Case {
        const char* name;
        std::function<void()> act;  // one frame of the person's input
    };
    const Case cases[] = {
        {"key", [] { eng::Input::SetKey("Space", true); }},
        {"the last key a person might press", [] { eng::Input::SetKey("Down", true); }},
        {"click", [] {
             eng::Input::SetMousePosition({270, 200});
             eng::Input::SetMouseButton(0, true);
         }},
        {"touch", [] { eng::Input::SetTouches({{0, {270, 200}, eng::TouchPhase::Began}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch(3);
        Run(8);  // walking to the first mine by now
        int frame = 0;
        person = [&] {
            if (frame++ == 0) c.act();
        };
        Run(0.5);
        // Whatever the person pressed, let it go; then nobody pushes the stick.
        person = [] {
            eng::Input::SetKey("Space", false);
            eng::Input::SetKey("Down", false);
            eng::Input::SetMouseButton(0, false);
            eng::Input::SetTouches({});
        };
        Run(0.5);
        const eng::Vec3 stop = PlayerPosition();
        Run(5);
        EXPECT_LT(glm::distance(PlayerPosition(), stop), 0.05f) << "the autoplayer still walks";
        person = nullptr;
    }
    // A stick the person pushes steers the player the person's way from then on.
    Launch(3);
    Run(8);
    person = [] { eng::Input::SetAxes({-1, 0}); };
    Run(0.2);
    const eng::Vec3 from = PlayerPosition();
    Run(1);
    EXPECT_LT(PlayerPosition().x - from.x, -2.0f) << "the player does not follow the person's stick";
}

}  // namespace
