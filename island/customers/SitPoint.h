// A seat or activity spot of a building.
#pragma once
#include "engine/GameObject.h"

// Holds one flag and checks nothing itself: marking a taken seat again changes nothing, so callers
// must ask GetIsFull before they claim one.
class SitPoint : public eng::Component {
public:
    bool isFull = false;

    void SetFull() { isFull = true; }
    void SetEmpty() { isFull = false; }
    bool GetIsFull() const { return isFull; }

    template <class F> static void Reflect(F& f) {
        f("isFull", &SitPoint::isFull);
        f.Method("SetFull", &SitPoint::SetFull);
        f.Method("SetEmpty", &SitPoint::SetEmpty);
    }
};
