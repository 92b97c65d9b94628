/*
 * Plays the upgrade cards' feedback as chains of scale tweens, each step started by the end of the
 * one before. Refuse adds a haptic and a sound to Fail's twitch.
 */
#include "island/upgrades/UpgradeBumps.h"

#include "engine/Sound.h"
#include "engine/Tween.h"
#include "framework/Heptic.h"

namespace UpgradeBumps {

namespace {
constexpr float kSqueeze = 0.8f;
constexpr float kSqueezeHalf = 0.075f;
constexpr float kTwitch = 1.1f;
constexpr float kTwitchHalf = 0.025f;
// Counted from the call: the first twitch ends at 0.05 s, so the card rests 0.05 s before the
// second. A delay under 0.05 s would set two tweens on one scale.
constexpr float kSecondTwitchDelay = 0.1f;
}  // namespace

void Success(eng::Transform* card) {
    if (!card) return;
    eng::Tweens::Scale(card, kSqueeze, kSqueezeHalf).SetEase(eng::Ease::Linear).OnComplete([card] {
        eng::Tweens::Scale(card, 1.0f, kSqueezeHalf).SetEase(eng::Ease::Linear).OnComplete([card] {
            // Sets all three axes to exactly 1 when the tween is done.
            card->localScale = eng::Vec3(1);
        });
    });
}

void Fail(eng::Transform* card) {
    if (!card) return;
    eng::Tweens::Scale(card, kTwitch, kTwitchHalf).SetEase(eng::Ease::Linear).OnComplete([card] {
        eng::Tweens::Scale(card, 1.0f, kTwitchHalf).SetEase(eng::Ease::Linear);
    });
    eng::Tweens::Scale(card, kTwitch, kTwitchHalf).SetDelay(kSecondTwitchDelay).SetEase(eng::Ease::Linear).OnComplete([card] {
        eng::Tweens::Scale(card, 1.0f, kTwitchHalf).SetEase(eng::Ease::Linear).OnComplete([card] {
            card->localScale = eng::Vec3(1);
        });
    });
}

void Refuse(eng::Transform* card, bool hapticFirst) {
    using Quarn::Genericsystems::Heptic;
    if (hapticFirst) Heptic::PlayHeptic(eng::HapticPreset::Failure);
    Fail(card);
    if (!hapticFirst) Heptic::PlayHeptic(eng::HapticPreset::Failure);
    eng::Sound::Play("card_refused");
}

}  // namespace UpgradeBumps
