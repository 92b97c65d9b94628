// The win screen's leaderboard as a player sees it in the window: while the player's badge is
// lifted and the list scrolls to the new place, the rows show above and below the badge. The
// badge used to take the whole board's size and hide the scroll for seconds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "Display.h"

namespace fs = std::filesystem;

namespace {

// The sample: start, five counting taps win level 1, then keypad 4 (a development key) adds 5000 to
// the level's score, so the reveal lifts the badge and scrolls a long way up the board.
const char* kScript =
    "6.0 tap 270 480\n7.5 tap 270 480\n7.7 tap 270 480\n7.9 tap 270 480\n8.1 tap 270 480\n8.3 tap 270 480\n"
    "9.0 press Keypad 4\n30 quit\n";

bool RowBlue(const unsigned char* p) { return p[2] > 200 && p[0] < 190 && p[2] > p[0] + 40; }
bool BadgeWhite(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

}  // namespace

TEST(LeaderboardPicture, TheListScrollsUnderTheLiftedBadge) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("ice-board-picture-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "win.input") << kScript;
    const fs::path shot = dir / "scroll.png";
    // Frame 760 (12.7 s): the badge lifted at about 9.8 s, the scroll runs from about 11.5 s for 3 s.
    const std::string cmd = "'" ICE_BINARY_DIR "/ice-island' --scene sample --input '" + (dir / "win.input").string() +
                            "' --data-dir '" + (dir / "data").string() + "' --frames 760 --screenshot '" +
                            shot.string() + "' >/dev/null 2>'" + (dir / "err.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir / "err.txt").rdbuf();

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    // Rows from the top of the screen: the badge rests where the player's row was (y 455..535).
    auto at = [&](int x, int yFromTop) { return px + (static_cast<size_t>(yFromTop) * w + x) * 3; };
    const int x = 420;  // between the name and the score
    EXPECT_TRUE(BadgeWhite(at(x, 495))) << "the lifted badge";
    int blueAbove = 0, blueBelow = 0;
    for (int y = 280; y < 450; y++) blueAbove += RowBlue(at(x, y));
    for (int y = 545; y < 700; y++) blueBelow += RowBlue(at(x, y));
    EXPECT_GT(blueAbove, 60) << "rows show above the badge, not the badge over the whole board";
    EXPECT_GT(blueBelow, 60) << "rows show below the badge";
    stbi_image_free(px);
    fs::remove_all(dir);
}
