// A looped bed under the sound effects (wind, sea) that plays while its object is shown.
//   {"type": "AmbientSound", "bed": "wind_sea", "volume": 0.35}
#pragma once
#include <string>

#include "engine/GameObject.h"

namespace eng {

class AmbientSound : public Component {
public:
    std::string bed;
    float volume = 0.35f;

    ~AmbientSound() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class F> static void Reflect(F& f) {
        f("bed", &AmbientSound::bed);
        f("volume", &AmbientSound::volume);
    }
};

}  // namespace eng
