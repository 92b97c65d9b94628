/*
 * Keeps the scene table and switches the world between its entries. LoadScene only records a
 * checked index in pending_; ApplyPending, run between frames, passes it to LoadNow, which empties
 * the world and loads the file. Add must have listed a scene before it can be requested.
 */
#include "engine/SceneList.h"

#include <iostream>
#include <stdexcept>

#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace eng {

namespace {
std::string Listing(const std::vector<SceneInfo>& scenes) {
    std::string s;
    for (auto& e : scenes) s += (s.empty() ? "" : ", ") + std::to_string(e.buildIndex) + " \"" + e.name + "\"";
    return s.empty() ? "none" : s;
}
}  // namespace

SceneList& SceneList::Get() {
    static SceneList list;
    return list;
}

void SceneList::Clear() {
    scenes_.clear();
    active_ = {};
    pending_ = -1;
}

int SceneList::Add(std::string name, std::filesystem::path file) {
    // The count before the push is the new entry's position, which At relies on: the first scene
    // gets 0.
    int index = Count();
    scenes_.push_back({std::move(name), std::move(file), index});
    return index;
}

const SceneInfo* SceneList::At(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= Count()) return nullptr;
    return &scenes_[static_cast<size_t>(buildIndex)];
}

int SceneList::IndexOf(const std::string& name) const {
    // With duplicate names the lowest build index wins.
    for (auto& s : scenes_)
        if (s.name == name) return s.buildIndex;
    return -1;
}

bool SceneList::LoadScene(int buildIndex) {
    // With three scenes and index 2 active, LoadNextScene asks for 3 and is refused here.
    if (!At(buildIndex)) {
        std::cerr << "scene list: no scene with build index " << buildIndex << " (scenes: " << Listing(scenes_)
                  << "); staying in \"" << active_.name << "\"\n";
        return false;
    }
    // A later request in the same frame replaces an earlier one.
    pending_ = buildIndex;
    return true;
}

bool SceneList::LoadScene(const std::string& name) {
    int i = IndexOf(name);
    if (i < 0) {
        std::cerr << "scene list: no scene named \"" << name << "\" (scenes: " << Listing(scenes_) << "); staying in \""
                  << active_.name << "\"\n";
        return false;
    }
    pending_ = i;
    return true;
}

void SceneList::LoadNow(World& world, int buildIndex) {
    const SceneInfo* s = At(buildIndex);
    if (!s) throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    // Cleared first, so a load that throws is not repeated next frame and a request made during
    // the switch survives.
    pending_ = -1;
    world.ClearScene();
    active_ = *s;
    SceneLoader::LoadFile(world, s->file);
}

bool SceneList::ApplyPending(World& world) {
    if (pending_ < 0) return false;
    LoadNow(world, pending_);
    return true;
}

}  // namespace eng
