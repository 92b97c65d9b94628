// An action list set up in a scene file: each entry calls a named method of a component on a
// target object, or shows/hides the target. Used for button clicks and listener actions.
//
//   "onClick": [{"target": "/Player", "component": "PlayerController", "method": "SwitchVehicle"},
//               {"target": "/UI/Panel", "method": "SetActive", "arg": false}]
#pragma once
#include <string>
#include <vector>

#include "engine/Reflect.h"

namespace eng {

class SceneEvent {
public:
    struct Call {
        Ref<GameObject> target;
        std::string component;  // class name; empty for SetActive
        std::string method;
        bool arg = false;
    };
    std::vector<Call> calls;

    bool Empty() const { return calls.empty(); }
    // Runs every call over a copy; a target that is gone is skipped.
    void Invoke() const;
};

template <>
struct FieldTraits<SceneEvent> {
    static void Read(const Json& j, SceneEvent& o, LoadContext& c, const std::string& p);
    static void Copy(const SceneEvent& s, SceneEvent& d, const CloneMap& m) {
        d.calls = s.calls;
        for (size_t i = 0; i < s.calls.size(); i++) FieldTraits<Ref<GameObject>>::Copy(s.calls[i].target, d.calls[i].target, m);
    }
    static void Hash(const SceneEvent& v, Hasher& h) { h.Value(v.calls.size()); }
};

}  // namespace eng
