// The game's scenes in build order, and loading them by build index or by name.
//
// A load asked for during a frame is carried out between frames (ApplyPending), never in the middle
// of one: the old scene's objects are removed with their callbacks, then the new file is loaded.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class World;

struct SceneInfo {
    std::string name;
    std::filesystem::path file;  // relative paths are under the assets root
    int buildIndex = -1;
};

class SceneList {
public:
    static SceneList& Get();

    void Clear();
    // Appends a scene and returns its build index.
    int Add(std::string name, std::filesystem::path file);
    int Count() const { return static_cast<int>(scenes_.size()); }
    const SceneInfo* At(int buildIndex) const;
    int IndexOf(const std::string& name) const;  // -1 when not listed
    const std::vector<SceneInfo>& scenes() const { return scenes_; }

    // The scene loaded last; build index -1 before any.
    const SceneInfo& activeScene() const { return active_; }
    int activeBuildIndex() const { return active_.buildIndex; }

    // Asks for a scene to be loaded at the end of this frame. An index or name not in the list is
    // reported on stderr and ignored (false), leaving the running scene as it is.
    bool LoadScene(int buildIndex);
    bool LoadScene(const std::string& name);
    // The scene with the next build index, as the logo scene asks for the game scene.
    bool LoadNextScene() { return LoadScene(activeBuildIndex() + 1); }
    bool HasPendingLoad() const { return pending_ >= 0; }
    int pendingBuildIndex() const { return pending_; }

    // Replaces the world's scene now: every object not kept across loads goes, then the file loads.
    // Throws SceneError for a broken file.
    void LoadNow(World& world, int buildIndex);
    // The safe point after a frame: carries out a pending load. True when the scene was replaced.
    bool ApplyPending(World& world);

private:
    std::vector<SceneInfo> scenes_;
    SceneInfo active_;
    int pending_ = -1;
};

}  // namespace eng
