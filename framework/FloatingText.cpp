/*
 * Both spawn calls take the same path. Spawn copies the template of the spawner that last awoke,
 * Build writes text and colour into the copy, and a tween on the copy's transform then moves it.
 * The tween's completion callback comes from EndThenDestroy, so the copy's life ends with its
 * movement and callers hold nothing to clean up. The sample driver runs an endless task that calls
 * both kinds of spawn in each round.
 */
#include "framework/FloatingText.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace Quarn::Genericsystems {

void FloatingText::Build(const std::string& txt, const eng::Color& c) {
    text->SetText(txt);
    text->color = c;
}

void FloatingText::Build(const std::string& txt, const eng::Color& c, const eng::Color& targetColor, float duration) {
    Build(txt, c);
    text->DoColor(targetColor, duration);
}

void FloatingText::DestroyText() { eng::Destroy(gameObject()); }

FloatingText* FloatingTextSpawner::Spawn(const eng::Vec3& spawnPos) {
    // The instance is set in the spawner's Awake, so a call made before that gets null here and
    // both spawn methods return early.
    if (!instance) return nullptr;
    eng::GameObject* copy =
        eng::Instantiate(*instance->_floatingTextTemplate->gameObject(), spawnPos, eng::Identity());
    return copy->GetComponent<FloatingText>();
}

// The end action runs before the copy goes, so it may still read the text.
static std::function<void()> EndThenDestroy(FloatingText* ft, std::function<void()> endAction) {
    // Held as a Ref so that it can be tested again after the end action, which may itself have
    // removed the text.
    eng::Ref<FloatingText> self = ft;
    return [self, endAction = std::move(endAction)] {
        if (endAction) endAction();
        if (self) self->DestroyText();
    };
}

void FloatingTextSpawner::SpawnJumpingText(const eng::Vec3& spawnPos, eng::Transform* target, const std::string& text,
                                           const eng::Color& c, float jumpPower, std::function<void()> endAction) {
    if (!target) return;
    FloatingText* ft = Spawn(spawnPos);
    if (!ft) return;
    ft->Build(text, c);
    // As the target's child the text follows it and lands on its current position.
    ft->transform()->SetParent(target, true);
    // The end point is local zero, the target's own origin, reached in a single hop.
    eng::Tweens::LocalJump(ft->transform(), eng::Vec3(0), jumpPower, 1, kJumpDuration)
        .OnComplete(EndThenDestroy(ft, std::move(endAction)));
}

void FloatingTextSpawner::SpawnFloatingText(const eng::Vec3& spawnPos, const eng::Vec3& target,
                                            const std::string& text) {
    // White to white leaves the colour as it is; the text glides for one second and has no end
    // action.
    SpawnFloatingText(spawnPos, target, text, eng::Color::White(), eng::Color::White(), 1, nullptr);
}

void FloatingTextSpawner::SpawnFloatingText(const eng::Vec3& spawnPos, const eng::Vec3& target, const std::string& text,
                                            const eng::Color& c, const eng::Color& targetColor, float duration,
                                            std::function<void()> endAction) {
    FloatingText* ft = Spawn(spawnPos);
    if (!ft) return;
    ft->Build(text, c, targetColor, duration);
    // Movement and colour tween share one duration, so the text reaches its target colour as it
    // arrives.
    eng::Tweens::Move(ft->transform(), target, duration).OnComplete(EndThenDestroy(ft, std::move(endAction)));
}

void FloatingTextSampleDriver::Start() { StartTask(Spawning()); }

eng::Task FloatingTextSampleDriver::Spawning() {
    // A zero interval would spawn every frame; half a second is the least the sample uses.
    while (true) {
        co_await eng::Seconds(std::max(interval, 0.5f));
        count_++;
        eng::Vec3 here = transform()->position();
        // The target colour differs only in its alpha of 0, so the text fades out while it rises
        // 2.5 units.
        FloatingTextSpawner::SpawnFloatingText(here, here + eng::Vec3(0, 2.5f, 0), "+" + std::to_string(count_),
                                               eng::Color(1, 0.85f, 0.2f, 1), eng::Color(1, 0.85f, 0.2f, 0), 1.2f,
                                               nullptr);
        // The landing callback runs half a second later, so it captures a Ref it can test instead
        // of a raw pointer or the driver itself.
        eng::Ref<eng::Transform> t = target;
        FloatingTextSpawner::SpawnJumpingText(here + eng::Vec3(0, 1, 0), t.Get(), "x" + std::to_string(count_),
                                              eng::Color(0.3f, 0.9f, 1, 1), jumpPower, [t] {
                                                  if (!t) return;
                                                  // Set to a fixed 1.25 and not multiplied, so
                                                  // repeated landings don't add up; the tween then
                                                  // brings it back to 1.
                                                  t->localScale = eng::Vec3(1.25f);
                                                  eng::Tweens::Scale(t.Get(), 1.0f, 0.2f);
                                              });
    }
}

}  // namespace Quarn::Genericsystems
