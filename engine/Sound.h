// Sound effects by name. Game code calls Sound::Play("cube_stack"); the request goes to one
// backend. The default backend only records requests (headless runs, tests); the desktop platform
// installs a mixer that synthesises each effect. No sound device is not an error: the platform
// then keeps the recorder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Every effect the game asks for, in one place so callers and the mixer agree on the names.
inline constexpr std::string_view kSoundEffects[] = {
    "cube_stack",     // a cube lands on the player's stack
    "cube_building",  // a cube lands in a building
    "note_drop",      // a note lands on a money depot
    "note_pay",       // a note pays into the wallet
    "zone_paid",      // an unlock zone is paid off
    "card_bought",    // an upgrade card is bought
    "card_refused",   // a card the player cannot afford
    "level_won",
};
bool IsKnownSoundEffect(std::string_view name);

// Looped beds that play quietly under the effects; one at a time.
inline constexpr std::string_view kAmbientBeds[] = {
    "wind_sea",  // wind over the snow and the sea against the shore
};
bool IsKnownAmbientBed(std::string_view name);

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Starts the effect at once; `volume` in [0, 1]. Must return at once (main thread, in a frame).
    virtual void Play(std::string_view name, float volume) = 0;
    // Muting stops what is sounding now; the front already holds back new requests.
    virtual void SetMuted(bool muted) {}
    // Starts looping `name` (replacing the bed that plays); an empty name stops the bed.
    virtual void SetAmbient(std::string_view name, float volume) {}
};

struct SoundRequest {
    std::string name;
    float volume = 1;
    int64_t frame = 0;
};

class RecordingSoundBackend : public SoundBackend {
public:
    std::vector<SoundRequest> requests;
    std::string ambient;  // the bed looping now, "" for none
    float ambientVolume = 0;
    void Play(std::string_view name, float volume) override;
    void SetAmbient(std::string_view name, float volume) override;
    size_t Count(std::string_view name) const;
    void Clear() { requests.clear(); }
};

class Sound {
public:
    // A name outside kSoundEffects is still passed on, with one warning per name on stderr.
    static void Play(std::string_view name, float volume = 1);

    // The bed under the effects; "" stops it. It survives a mute: muting silences it and
    // unmuting starts it again. `owner` marks who started it, for StopAmbient.
    static void SetAmbient(std::string_view name, float volume, const void* owner = nullptr);
    // Stops the bed only if `owner` started it (a newer scene's bed stays).
    static void StopAmbient(const void* owner);
    static const std::string& Ambient() { return ambient_; }

    // The player's mute switch: while muted nothing reaches the backend.
    static void SetMuted(bool muted);
    static bool IsMuted() { return muted_; }
    static void ToggleMute() { SetMuted(!muted_); }
    // The mute key: toggles when "M" went down this frame (once per frame, however often it is
    // called). The input step of a run calls it after writing Input.
    static void HandleMuteKey();

    // Null puts a fresh recording backend back.
    static void SetBackend(std::unique_ptr<SoundBackend> backend);
    static SoundBackend& Backend();
    // Installs a fresh recorder and returns it (tests read its requests).
    static RecordingSoundBackend& UseRecorder();

private:
    static inline bool muted_ = false;
    static inline std::string ambient_;
    static inline float ambientVolume_ = 0;
    static inline const void* ambientOwner_ = nullptr;
};

}  // namespace eng
