#include "island/customers/BuildingAdderToCustomerManager.h"

#include "engine/Reflect.h"

namespace {
const bool kRegistered =
    (eng::TypeRegistry::Get().Register<BuildingAdderToCustomerManager>("BuildingAdderToCustomerManager"), true);
}
