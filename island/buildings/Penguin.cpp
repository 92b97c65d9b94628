#include "island/buildings/Penguin.h"

#include "engine/Reflect.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<Penguin>("Penguin"), true);
}

void Penguin::Start() { DisableAnimator(); }

void Penguin::EnableAnimator() {
    if (penguinAnimator) penguinAnimator->SetEnabled(true);
}

void Penguin::DisableAnimator() {
    if (penguinAnimator) penguinAnimator->SetEnabled(false);
}
