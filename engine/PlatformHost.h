// The seam between the app and the windowed platform: the app hands the running game to the
// platform's loop (plat::RunGame), which needs nothing of the game but this. A build without
// platform/ has no loop, and the app says so.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class World;

// The running game, as the app offers it to a window loop.
class PlatformHost {
public:
    virtual ~PlatformHost() = default;
    virtual World& world() = 0;
    // One whole frame of `dt` seconds (the loop measures and caps it as it likes): input in step 1
    // (Input::BeginFrame, then pollInput, then the input script), World::Frame, then the scene
    // switch the game asked for.
    virtual void Frame(float dt) = 0;
    // True once the run should end: --frames or --seconds reached, the input script quit, or RequestQuit.
    virtual bool Finished() const = 0;
    virtual void RequestQuit() = 0;
    // --frames N (0 when not given) and --screenshot FILE (empty when not given): the loop writes the
    // picture of frame N to the file.
    virtual int64_t frameLimit() const = 0;
    virtual const std::string& screenshotPath() const = 0;

    // Set by the loop: writes eng::Input from window events, in step 1 of every frame.
    std::function<void()> pollInput;
};

}  // namespace eng
