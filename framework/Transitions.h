// The overlay transitions and camera changes the game manager offers between shots and levels.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace Quarn::Core {

enum class ScreenTransitionAnim : int32_t { none = 0, Fade = 1, Slide = 2 };
enum class ScreenTransitionAnimMove : int32_t { none = 0, Blink = 1, Move = 2 };
// The values a scene may give them.
constexpr auto EnumValues(ScreenTransitionAnim) {
    using A = ScreenTransitionAnim;
    return std::array{A::none, A::Fade, A::Slide};
}
constexpr auto EnumValues(ScreenTransitionAnimMove) {
    using M = ScreenTransitionAnimMove;
    return std::array{M::none, M::Blink, M::Move};
}

using EndOfCamMoveAnimDelegate = std::function<void()>;

// The overlay animator's trigger that closes (start) or opens (end) the screen; null for none.
inline const char* TransitionStartTrigger(ScreenTransitionAnim a) {
    switch (a) {
        case ScreenTransitionAnim::Fade: return "FadeIN";
        case ScreenTransitionAnim::Slide: return "SlideIN";
        default: return nullptr;
    }
}
inline const char* TransitionEndTrigger(ScreenTransitionAnim a) {
    switch (a) {
        case ScreenTransitionAnim::Fade: return "FadeOut";
        case ScreenTransitionAnim::Slide: return "SlideOUT";
        default: return nullptr;
    }
}

}  // namespace Quarn::Core
