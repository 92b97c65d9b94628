// A bare walker made in code with the wiring a tourist must have: its animator, empty cloth and
// colour randomizers (they draw nothing), a hidden rod and a camera without a flash.
#pragma once
#include "engine/Animator.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "island/customers/ClothRandomizer.h"
#include "island/customers/CustomerAnimatorController.h"
#include "island/customers/CustomerCamera.h"
#include "island/customers/CustomerController.h"
#include "island/customers/RandomColorizer.h"

namespace testwalker {

inline CustomerController* MakeWalker(eng::World& w, eng::Vec3 at, float speed) {
    eng::GameObject* go = w.CreateGameObject("Walker");
    go->transform()->localPosition = at;
    // Wired while hidden: its components come up (Awake) with their references set, as from a scene.
    go->SetActive(false);
    auto* anim = go->AddComponent<eng::Animator>();
    auto* ac = go->AddComponent<CustomerAnimatorController>();
    ac->animator = anim;
    auto* c = go->AddComponent<CustomerController>();
    c->animatorController = ac;
    c->_clothRandomizer = go->AddComponent<ClothRandomizer>();
    c->_randomColorizer = go->AddComponent<RandomColorizer>();
    eng::GameObject* rod = w.CreateGameObject("Rod", go->transform());
    rod->SetActive(false);
    c->fishingRoot = rod;
    eng::GameObject* cam = w.CreateGameObject("Camera", go->transform());
    c->cameraRoot = cam->AddComponent<CustomerCamera>();
    cam->SetActive(false);
    c->speed = speed;
    go->SetActive(true);
    return c;
}

}  // namespace testwalker
