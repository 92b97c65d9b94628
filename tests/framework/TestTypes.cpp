// The test-only components, registered so level templates holding them can be copied.
#include "tests/framework/FlowFixture.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<flow::ProbeStep>("ProbeStep"), true);
}
