/*
 * Switches the penguin's animator off at start and on or off on request, doing nothing without
 * one.
 */
#include "island/buildings/Penguin.h"

#include "engine/Reflect.h"

void Penguin::Start() { DisableAnimator(); }

void Penguin::EnableAnimator() {
    if (penguinAnimator) penguinAnimator->SetEnabled(true);
}

void Penguin::DisableAnimator() {
    if (penguinAnimator) penguinAnimator->SetEnabled(false);
}
