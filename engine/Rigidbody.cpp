/*
 * Hands a body to its world's PhysicsSystem both on waking and on being enabled.
 */
#include "engine/Rigidbody.h"

#include "engine/Physics.h"
#include "engine/Reflect.h"

namespace eng {

void Rigidbody::Awake() { gameObject()->world()->GetSystem<PhysicsSystem>().Add(*this); }
void Rigidbody::OnEnable() { gameObject()->world()->GetSystem<PhysicsSystem>().Add(*this); }

}  // namespace eng
