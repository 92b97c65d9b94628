// Scene files: JSON trees of objects loaded into a World.
//
//   {"objects": [
//     {"name": "Mine", "position": [0, 0, 4], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "active": true, "tag": "Building",
//      "components": [{"type": "IceMine", "MaxIceCount": 10, "Depot": "./Depot"}],
//      "children": [{"name": "Depot"}]},
//     {"template": "/Mine", "name": "Mine 2", "position": [6, 0, 4]},
//     {"include": "parts/dock.json", "position": [0, 0, -8]}
//   ]}
//
// Components are made by class name through the TypeRegistry and their fields set by name
// ({"ClassName": {"Field": value}} is the same, for classes with a field called "type"); object
// references are paths resolved once the whole tree exists. "template" copies a subtree of the same
// scene and "include" the single root object of another file (relative to the including file); both
// take name, active, position, rotation, scale and tag as overrides. Keys starting with "//" are
// comments. Any fault throws one SceneError naming the file, the JSON path and what was expected.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

// The folder scene files and other assets are looked up in: SetAssetsRoot, else $ICE_ASSETS, else the
// source tree's assets/ when it is there, else ./assets.
std::filesystem::path AssetsRoot();
void SetAssetsRoot(std::filesystem::path root);

class SceneLoader {
public:
    // Loads a scene file (relative paths are under the assets root) into `world`, under `parent` when
    // given. Components come up only after the whole scene exists and every reference is set. On a
    // fault nothing of the file is left in the world and no component has come up.
    static std::vector<GameObject*> LoadFile(World& world, const std::filesystem::path& file,
                                             Transform* parent = nullptr);
    // The same for text in memory; `fileName` names it in messages, includes are found next to it.
    static std::vector<GameObject*> LoadText(World& world, std::string_view text, const std::string& fileName,
                                             Transform* parent = nullptr);
    // Builds the file in a scratch world (no component comes up) and throws its first fault, so a broken
    // scene stops start-up before anything runs. A World resets game time when made: call this before
    // the game's own world exists.
    static void Check(const std::filesystem::path& file);
};

}  // namespace eng
