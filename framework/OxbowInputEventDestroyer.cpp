/*
 * Destroys its own object at start when the world has a UI system.
 */
#include "framework/OxbowInputEventDestroyer.h"

#include "engine/UI.h"
#include "engine/World.h"

void OxbowInputEventDestroyer::Start() {
    if (gameObject()->world()->FindSystem<eng::UISystem>()) eng::Destroy(gameObject());
}
