/*
 * Keeps one GameSettings object for the run, filled on the first Current() call. Load waits for
 * pending writes, reads the file with Check as its test, parses what was accepted, then applies
 * it. Each setter changes one field, applies all three settings and submits the whole file again.
 * Parse relies on Check having passed the same bytes, since it throws on malformed text and casts
 * the cap without testing it.
 */
#include "framework/Settings.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/SaveWriter.h"
#include "engine/Sound.h"
#include "engine/Time.h"

namespace Quarn::Core {

namespace {

// Null until the first Load and again after Reset. Load puts a new object here, so a reference
// taken from Current() does not outlive either call.
std::unique_ptr<GameSettings> current;

// Keeps unnamed values out of the enum: a cap of 45 in the file is refused here, where Parse would
// simply cast it.
bool KnownCap(int v) {
    return v == static_cast<int>(FrameRateCap::Uncapped) || v == static_cast<int>(FrameRateCap::Fps30) ||
           v == static_cast<int>(FrameRateCap::Fps60);
}

}  // namespace

FrameRateCap NextFrameRateCap(FrameRateCap cap) {
    switch (cap) {
        case FrameRateCap::Fps30: return FrameRateCap::Fps60;
        case FrameRateCap::Fps60: return FrameRateCap::Uncapped;
        case FrameRateCap::Uncapped: break;
    }
    // Uncapped ends up here, and so would a value outside the enum, so the cycle restarts at 30.
    return FrameRateCap::Fps30;
}

const char* FrameRateCapName(FrameRateCap cap) {
    switch (cap) {
        case FrameRateCap::Fps30: return "30";
        case FrameRateCap::Fps60: return "60";
        case FrameRateCap::Uncapped: break;
    }
    return "Uncapped";
}

GameSettings& GameSettings::Current() {
    if (!current) Load();
    return *current;
}

void GameSettings::Load() {
    // A write still on its way would otherwise be read as the old file.
    eng::SaveWriter::Default().Flush();
    const auto read = eng::ReadSave(FilePath(), &GameSettings::Check);
    // Built apart from the settings in use, so those stay as they were if Parse throws.
    auto settings = std::make_unique<GameSettings>();
    if (read.source != eng::SaveSource::Fresh) *settings = Parse(read.bytes);
    current = std::move(settings);
    current->Apply();
    // What was moved aside (or never there) is replaced at once by what is used now.
    if (read.source != eng::SaveSource::Main) current->Save();
}

void GameSettings::Reset() { current.reset(); }

std::filesystem::path GameSettings::FilePath() { return eng::DataFolder::Path() / kFileName; }

void GameSettings::SetHaptics(bool on) {
    haptics = on;
    Apply();
    Save();
}

void GameSettings::SetFrameRateCap(FrameRateCap cap) {
    frameRateCap = cap;
    Apply();
    Save();
}

void GameSettings::SetMute(bool on) {
    mute = on;
    Apply();
    Save();
}

void GameSettings::Apply() const {
    eng::Haptics::SetEnabled(haptics);
    // The enum's numbers are the frame rates themselves, so Uncapped passes 0.
    eng::Application::targetFrameRate = static_cast<int>(frameRateCap);
    eng::Sound::SetMuted(mute);
}

void GameSettings::Save() const {
    const std::string text = ToJson();
    eng::SaveWriter::Default().Submit(FilePath(), std::vector<uint8_t>(text.begin(), text.end()));
}

std::string GameSettings::ToJson() const {
    // The ordered type writes keys in the order they are added; the plain json type would sort
    // them by name.
    nlohmann::ordered_json j;
    j["haptics"] = haptics;
    j["frameRateCap"] = static_cast<int>(frameRateCap);
    j["mute"] = mute;
    return j.dump() + "\n";
}

std::string GameSettings::Check(std::span<const uint8_t> bytes) {
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and can be reported as a reason.
    const auto j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded()) return "not JSON";
    if (!j.is_object()) return "expected an object";
    for (const char* key : {"haptics", "mute"})
        if (j.contains(key) && !j[key].is_boolean()) return std::string("\"") + key + "\": expected true or false";
    if (j.contains("frameRateCap")) {
        const auto& cap = j["frameRateCap"];
        // The type test must come first, because get<int>() throws on a string. It also refuses
        // 60.0, which JSON parsing keeps as a float.
        if (!cap.is_number_integer() || !KnownCap(cap.get<int>())) return "\"frameRateCap\": expected 30, 60 or 0";
    }
    return "";
}

GameSettings GameSettings::Parse(std::span<const uint8_t> bytes) {
    const auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
    GameSettings s;
    // A missing key yields the default passed in: {"mute": true} gives haptics on, a cap of 60 and
    // mute on.
    s.haptics = j.value("haptics", s.haptics);
    s.mute = j.value("mute", s.mute);
    s.frameRateCap = static_cast<FrameRateCap>(j.value("frameRateCap", static_cast<int>(s.frameRateCap)));
    return s;
}

}  // namespace Quarn::Core
