/*
 * Loads and runs action lists. Read checks each entry against the type registry, so an unknown
 * class or method stops the scene load. Invoke then looks both up by name on the live target and
 * passes over a call without a match.
 */
#include "engine/SceneEvent.h"

namespace eng {

void SceneEvent::Invoke() const {
    // A called method may change this list or destroy its owner, so the loop touches only the
    // copy.
    auto snapshot = calls;
    for (const Call& call : snapshot) {
        GameObject* go = call.target.Get();
        if (!go) continue;
        if (call.method == "SetActive" && call.component.empty()) {
            go->SetActive(call.arg);
            continue;
        }
        for (auto& comp : go->components()) {
            const TypeInfo* t = comp->typeInfo();
            if (!t || t->name != call.component) continue;
            auto it = t->methods.find(call.method);
            if (it != t->methods.end()) it->second(*comp);
            // Only the first component of the class is tried; stopping here also avoids iterating
            // on after a method that changed the component list.
            break;
        }
    }
}

void FieldTraits<SceneEvent>::Read(const Json& j, SceneEvent& o, LoadContext& c, const std::string& p) {
    if (!j.is_array()) c.Fail(p, "an array of {\"target\", \"component\", \"method\"} calls");
    // Sized up front so no entry moves while later ones are read.
    o.calls.assign(j.size(), {});
    for (size_t i = 0; i < j.size(); i++) {
        const Json& e = j[i];
        std::string ep = p + "/" + std::to_string(i);
        if (!e.is_object() || !e.contains("target") || !e.contains("method")) c.Fail(ep, "an object with \"target\" and \"method\"");
        SceneEvent::Call& call = o.calls[i];
        FieldTraits<std::string>::Read(e["method"], call.method, c, ep + "/method");
        if (e.contains("component")) FieldTraits<std::string>::Read(e["component"], call.component, c, ep + "/component");
        if (e.contains("arg")) FieldTraits<bool>::Read(e["arg"], call.arg, c, ep + "/arg");
        if (call.component.empty()) {
            if (call.method != "SetActive") c.Fail(ep + "/component", "a component class name for method \"" + call.method + "\"");
        } else {
            const TypeInfo* t = TypeRegistry::Get().Find(call.component);
            // Fail does not return, so t is non-null below.
            if (!t) c.Fail(ep + "/component", "a known component class");
            if (!t->methods.count(call.method)) c.Fail(ep + "/method", "a method of " + call.component + " that scenes may call");
        }
        FieldTraits<Ref<GameObject>>::Read(e["target"], call.target, c, ep + "/target");
    }
}

}  // namespace eng
