// A reveal link: a scene object that shows once the thing it belongs to is bought, together with
// the links it lists. Once shown it stays shown for the run.
#pragma once
#include <vector>

#include "engine/GameObject.h"

class ObjectOpener : public eng::Component {
public:
    std::vector<eng::Ref<ObjectOpener>> _objectOpener;
    bool isOpened = false;

    // Paid off (amount <= 0): reveal this link and, one level deep, those it lists; otherwise hide it.
    void CheckOpener(int amount);
    void Reveal();
    void Hide();

    template <class F> static void Reflect(F& f) {
        f("_objectOpener", &ObjectOpener::_objectOpener);
        f("isOpened", &ObjectOpener::isOpened);
        f.Method("Reveal", &ObjectOpener::Reveal);
        f.Method("Hide", &ObjectOpener::Hide);
    }
};
