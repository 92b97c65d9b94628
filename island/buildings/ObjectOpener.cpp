#include "island/buildings/ObjectOpener.h"

#include "engine/Reflect.h"

void ObjectOpener::CheckOpener(int amount) {
    if (amount > 0) {
        Hide();
        return;
    }
    Reveal();
    // One level only: the listed links do not open their own lists.
    for (auto& link : _objectOpener)
        if (link) link->Reveal();
}

void ObjectOpener::Reveal() {
    if (isOpened) return;
    gameObject()->SetActive(true);
    isOpened = true;
}

void ObjectOpener::Hide() {
    // Opened is final for the run, whatever the link's own thing says.
    if (!isOpened) gameObject()->SetActive(false);
}
