/*
 * Checks sound names, clamps volumes and forwards requests to one replaceable backend. The front
 * keeps the mute flag and the wanted bed itself, so both outlast a backend swap. Effects played
 * while muted are dropped, but a bed set then is remembered and starts on unmute.
 */
#include "engine/Sound.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/Input.h"
#include "engine/Time.h"

namespace eng {

namespace {
// Built on first use. Each assignment to it stores a non-null pointer, which is why callers
// dereference it unchecked.
std::unique_ptr<SoundBackend>& BackendSlot() {
    static std::unique_ptr<SoundBackend> b = std::make_unique<RecordingSoundBackend>();
    return b;
}
}  // namespace

bool IsKnownSoundEffect(std::string_view name) {
    return std::find(std::begin(kSoundEffects), std::end(kSoundEffects), name) != std::end(kSoundEffects);
}

bool IsKnownAmbientBed(std::string_view name) {
    return std::find(std::begin(kAmbientBeds), std::end(kAmbientBeds), name) != std::end(kAmbientBeds);
}

void RecordingSoundBackend::SetAmbient(std::string_view name, float volume) {
    ambient = std::string(name);
    ambientVolume = name.empty() ? 0 : volume;
}

void RecordingSoundBackend::Play(std::string_view name, float volume) {
    requests.push_back({std::string(name), volume, Time::frameCount()});
}

size_t RecordingSoundBackend::Count(std::string_view name) const {
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.name == name; }));
}

void Sound::Play(std::string_view name, float volume) {
    if (!IsKnownSoundEffect(name)) {
        static std::set<std::string, std::less<>> warned;
        // The insert succeeds only for a name not seen before, which limits the warning to one per
        // name.
        if (warned.insert(std::string(name)).second)
            std::fprintf(stderr, "sound: no effect named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
    }
    // Tested after the name check, so an unknown name is reported even while muted.
    if (muted_) return;
    BackendSlot()->Play(name, std::clamp(volume, 0.0f, 1.0f));
}

void Sound::SetAmbient(std::string_view name, float volume, const void* owner) {
    if (!name.empty() && !IsKnownAmbientBed(name))
        std::fprintf(stderr, "sound: no ambient bed named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
    ambient_ = std::string(name);
    ambientVolume_ = std::clamp(volume, 0.0f, 1.0f);
    // An empty name also drops the owner, so a stopped bed belongs to nobody.
    ambientOwner_ = name.empty() ? nullptr : owner;
    if (!muted_) BackendSlot()->SetAmbient(ambient_, ambientVolume_);
}

void Sound::StopAmbient(const void* owner) {
    // If A starts a bed and B then sets its own, A's stop no longer matches and B's bed plays on.
    // A null owner never matches.
    if (owner && owner == ambientOwner_) SetAmbient("", 0);
}

void Sound::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    BackendSlot()->SetMuted(muted);
    // Only the backend gets the empty name; ambient_ stays, ready for the unmute.
    BackendSlot()->SetAmbient(muted ? std::string_view() : std::string_view(ambient_), ambientVolume_);
}

void Sound::HandleMuteKey() {
    // One press toggles once, however many input steps read it within its frame.
    static int64_t handledFrame = -1;
    if (!Input::GetKeyDown("M") || handledFrame == Time::frameCount()) return;
    handledFrame = Time::frameCount();
    ToggleMute();
}

void Sound::SetBackend(std::unique_ptr<SoundBackend> backend) {
    BackendSlot() = backend ? std::move(backend) : std::make_unique<RecordingSoundBackend>();
    // A new backend has no state yet, so mute and bed are replayed into it.
    BackendSlot()->SetMuted(muted_);
    if (!muted_ && !ambient_.empty()) BackendSlot()->SetAmbient(ambient_, ambientVolume_);
}

SoundBackend& Sound::Backend() { return *BackendSlot(); }

// The returned reference dies with the next backend swap.
RecordingSoundBackend& Sound::UseRecorder() {
    auto rec = std::make_unique<RecordingSoundBackend>();
    auto& ref = *rec;
    BackendSlot() = std::move(rec);
    if (!muted_ && !ambient_.empty()) ref.SetAmbient(ambient_, ambientVolume_);
    return ref;
}

}  // namespace eng
