// Game controllers as they come and go: the event pump opens them, input reads the first one's
// left stick, haptics rumbles them.
#pragma once
#include <vector>

struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace plat {

class Controllers {
public:
    ~Controllers();
    void Open(int deviceIndex);
    void Close(int instanceId);
    void CloseAll();
    // In the order they were connected.
    const std::vector<SDL_GameController*>& list() const { return list_; }
    // The first controller's left stick in [-1, 1], y up; zero without a controller.
    void LeftStick(float& x, float& y) const;

private:
    std::vector<SDL_GameController*> list_;
};

}  // namespace plat
