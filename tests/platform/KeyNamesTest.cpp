// The engine's key names are the window's: every name SDL gives a key is one an input script may
// use, and every name the engine lists is one SDL gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/KeyNames.h"

TEST(KeyNames, TheEngineKnowsExactlyTheNamesTheWindowGives) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) {
        const char* scancode = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        if (!scancode || !*scancode) continue;
        const SDL_Keycode key = SDL_GetKeyFromName(scancode);
        if (key == SDLK_UNKNOWN) continue;
        const std::string name = SDL_GetKeyName(key);
        EXPECT_TRUE(eng::IsKeyName(name)) << "SDL names a key \"" << name << "\"";
    }
    for (std::string_view listed : eng::NamedKeys()) {
        const std::string name(listed);
        EXPECT_EQ(SDL_GetKeyName(SDL_GetKeyFromName(name.c_str())), name) << "not a name SDL gives";
    }
    // Keys of other layouts are named by the character they type.
    EXPECT_TRUE(eng::IsKeyName(SDL_GetKeyName(SDLK_EXCLAIM)));
    EXPECT_TRUE(eng::IsKeyName("\xc3\x96"));  // Ö
    for (const char* notAName : {"a", "space", "Spcae", "", " ", "\x1b", "\xc2\x9b", "\xff"})
        EXPECT_FALSE(eng::IsKeyName(notAName)) << notAName;
}
