// A handful of coins that burst from a button and fly to the wallet's coin when it is pressed, for a
// moment money is won (collecting what the island earned while away). Only a show: the button's own
// action pays the money, so every coin carries nothing.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

class CoinBurst : public eng::Component {
public:
    eng::Ref<eng::Button> button;
    int coins = 10;

    // Sends the coins from the button's middle on the screen.
    void Play();

    void Start() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("button", &CoinBurst::button);
        f("coins", &CoinBurst::coins);
        f.Method("Play", &CoinBurst::Play);
    }
};
