// Short texts shown in the scene for a moment: a jumping text that hops onto a target object, and a
// floating text that glides from one point to another while its colour changes. Each is a copy of
// the spawner's template, driven by a tween, and destroys itself when the tween ends.
#pragma once
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/UI.h"

namespace Quarn::Genericsystems {

class FloatingText : public eng::Component {
public:
    eng::Ref<eng::Text> text;

    void Build(const std::string& txt, const eng::Color& c);
    // The colour tween uses the tween library's default easing.
    void Build(const std::string& txt, const eng::Color& c, const eng::Color& targetColor, float duration);
    void DestroyText();

    template <class F> static void Reflect(F& f) { f.Required("text", &FloatingText::text); }
};

class FloatingTextSpawner : public eng::Component {
public:
    static inline eng::Ref<FloatingTextSpawner> instance;
    eng::Ref<FloatingText> _floatingTextTemplate;

    FloatingText* floatingTextTemplate() const { return _floatingTextTemplate.Get(); }

    void Awake() override { instance = this; }

    // Without a spawner (or a target) nothing is spawned and `endAction` does not run.
    static void SpawnJumpingText(const eng::Vec3& spawnPos, eng::Transform* target, const std::string& text,
                                 const eng::Color& c, float jumpPower, std::function<void()> endAction);
    static void SpawnFloatingText(const eng::Vec3& spawnPos, const eng::Vec3& target, const std::string& text);
    static void SpawnFloatingText(const eng::Vec3& spawnPos, const eng::Vec3& target, const std::string& text,
                                  const eng::Color& c, const eng::Color& targetColor, float duration,
                                  std::function<void()> endAction);

    static constexpr float kJumpDuration = 0.5f;

    template <class F> static void Reflect(F& f) {
        f.Required("_floatingTextTemplate", &FloatingTextSpawner::_floatingTextTemplate);
    }

private:
    static FloatingText* Spawn(const eng::Vec3& spawnPos);
};

// Drives the floating-text sample scene: every `interval` seconds it glides a counter text up from
// its own position and jumps one onto `target`, which flashes when the text lands.
class FloatingTextSampleDriver : public eng::Component {
public:
    eng::Ref<eng::Transform> target;
    float interval = 1;
    float jumpPower = 1.5f;

    void Start() override;

    template <class F> static void Reflect(F& f) {
        f.Required("target", &FloatingTextSampleDriver::target);
        f("interval", &FloatingTextSampleDriver::interval);
        f("jumpPower", &FloatingTextSampleDriver::jumpPower);
    }

private:
    eng::Task Spawning();
    int count_ = 0;
};

}  // namespace Quarn::Genericsystems
