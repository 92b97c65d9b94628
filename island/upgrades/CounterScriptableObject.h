// A shared upgrade counter (speed, carrying capacity): level, price per level, maximum and card icon.
// It lives on a hidden asset object in the scene; every user holds a reference, none owns it.
#pragma once
#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"

class CounterScriptableObject : public eng::Component {
public:
    int _levelIndex = 1;
    int _cost = 0;
    int maxValue = 1;
    std::string Sprite;
    eng::Event onValueChangeEvent;

    int LevelIndex() const { return _levelIndex; }
    // Raised on every write, also when the value does not change.
    void SetLevelIndex(int v) {
        _levelIndex = v;
        onValueChangeEvent.Invoke();
    }

    template <class F> static void Reflect(F& f) {
        f("_levelIndex", &CounterScriptableObject::_levelIndex);
        f("_cost", &CounterScriptableObject::_cost);
        f("maxValue", &CounterScriptableObject::maxValue);
        f("Sprite", &CounterScriptableObject::Sprite);
    }
};
