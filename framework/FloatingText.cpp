#include "framework/FloatingText.h"

#include "engine/Reflect.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace Quarn::Genericsystems {

void FloatingText::Build(const std::string& txt, const eng::Color& c) {
    if (!text) return;
    text->SetText(txt);
    text->color = c;
}

void FloatingText::Build(const std::string& txt, const eng::Color& c, const eng::Color& targetColor, float duration) {
    Build(txt, c);
    if (text) text->DoColor(targetColor, duration);
}

void FloatingText::DestroyText() { eng::Destroy(gameObject()); }

FloatingText* FloatingTextSpawner::Spawn(const eng::Vec3& spawnPos) {
    if (!instance || !instance->_floatingTextTemplate) return nullptr;
    eng::GameObject* copy =
        eng::Instantiate(*instance->_floatingTextTemplate->gameObject(), spawnPos, eng::Identity());
    return copy->GetComponent<FloatingText>();
}

// The end action runs before the copy goes, so it may still read the text.
static std::function<void()> EndThenDestroy(FloatingText* ft, std::function<void()> endAction) {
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
    eng::Tweens::LocalJump(ft->transform(), eng::Vec3(0), jumpPower, 1, kJumpDuration)
        .OnComplete(EndThenDestroy(ft, std::move(endAction)));
}

void FloatingTextSpawner::SpawnFloatingText(const eng::Vec3& spawnPos, const eng::Vec3& target,
                                            const std::string& text) {
    SpawnFloatingText(spawnPos, target, text, eng::Color::White(), eng::Color::White(), 1, nullptr);
}

void FloatingTextSpawner::SpawnFloatingText(const eng::Vec3& spawnPos, const eng::Vec3& target, const std::string& text,
                                            const eng::Color& c, const eng::Color& targetColor, float duration,
                                            std::function<void()> endAction) {
    FloatingText* ft = Spawn(spawnPos);
    if (!ft) return;
    ft->Build(text, c, targetColor, duration);
    eng::Tweens::Move(ft->transform(), target, duration).OnComplete(EndThenDestroy(ft, std::move(endAction)));
}

namespace {
const bool kRegistered = [] {
    eng::TypeRegistry::Get().Register<FloatingText>("FloatingText");
    eng::TypeRegistry::Get().Register<FloatingTextSpawner>("FloatingTextSpawner");
    return true;
}();
}  // namespace

}  // namespace Quarn::Genericsystems
