#include "framework/HoldSubSystem.h"

namespace Quarn::GenericSystems {
namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<HoldSubSystem>("HoldSubSystem"), true);
}
}  // namespace Quarn::GenericSystems
