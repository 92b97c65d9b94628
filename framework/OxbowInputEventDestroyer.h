// A stand-in input adapter for the UI that removes itself when the scene already has one: the
// engine's UI system, which takes the pointer for the buttons as soon as any canvas is up.
#pragma once
#include "engine/Reflect.h"

class OxbowInputEventDestroyer : public eng::Component {
public:
    void Start() override;
};
