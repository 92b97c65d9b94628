#include "island/customers/SitPoint.h"

#include "engine/Reflect.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<SitPoint>("SitPoint"), true);
}
