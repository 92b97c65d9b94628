#include "framework/HoldSubSystem.h"

namespace Quarn::GenericSystems {
}  // namespace Quarn::GenericSystems
