#include "island/guide/GuideProgress.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"

namespace guide {

namespace {
constexpr int kVersion = 1;
}

bool GuideProgress::Has(const std::string& step) const {
    return std::find(reached.begin(), reached.end(), step) != reached.end();
}

std::filesystem::path GuideProgress::FilePath() { return eng::DataFolder::Path() / "guide.json"; }

std::vector<uint8_t> GuideProgress::Encode() const {
    const nlohmann::json j = {{"version", kVersion}, {"moved", moved}, {"reached", reached}};
    const std::string text = j.dump(1) + "\n";
    return {text.begin(), text.end()};
}

std::optional<GuideProgress> GuideProgress::Decode(const std::vector<uint8_t>& bytes, std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != kVersion) {
        error = "\"version\" is not " + std::to_string(kVersion);
        return std::nullopt;
    }
    GuideProgress p;
    if (j.contains("moved")) {
        if (!j["moved"].is_boolean()) {
            error = "\"moved\" is not true or false";
            return std::nullopt;
        }
        p.moved = j["moved"].get<bool>();
    }
    if (j.contains("reached")) {
        if (!j["reached"].is_array()) {
            error = "\"reached\" is not a list";
            return std::nullopt;
        }
        for (const auto& s : j["reached"]) {
            if (!s.is_string()) {
                error = "\"reached\" holds something other than a step name";
                return std::nullopt;
            }
            p.reached.push_back(s.get<std::string>());
        }
    }
    return p;
}

GuideProgress GuideProgress::Load() {
    const std::filesystem::path file = FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error = in.bad() ? "cannot be read" : "";
    if (error.empty())
        if (auto p = Decode(bytes, error)) return *p;
    try {
        const auto aside = eng::SaveWriter::MoveAside(file);
        std::cerr << "ice-island: " << file.string() << ": " << error << "; kept as " << aside.filename().string()
                  << ", the first-time guide starts again\n";
    } catch (const std::exception& e) {
        eng::SaveWriter::Refuse(file);
        std::cerr << "ice-island: " << file.string() << ": " << error << " and could not be moved aside (" << e.what()
                  << "); it is left as it is and not written this run\n";
    }
    return {};
}

void GuideProgress::Save() const { eng::SaveWriter::Default().Submit(FilePath(), Encode()); }

}  // namespace guide
