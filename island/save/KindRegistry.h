// What the level, the check and the report ask of every kind's registry (the mines', the igloos',
// the rocks', the docks'): the island's start-up, key D's refresh, and what it holds.
#pragma once
#include <vector>

#include "engine/GameObject.h"

class Purchasable;

class KindRegistry : public eng::Component {
public:
    // Island start-up: a record for everything that has none, then each takes its record's fields
    // and initialises itself.
    virtual void Init() = 0;
    // Every record refreshed and marked for the frame's write.
    virtual void SaveEverythingInHere() = 0;
    // What it holds, in its order; none gone.
    virtual std::vector<Purchasable*> Held() const = 0;
};
