#include "island/customers/BuildingAdderToCustomerManager.h"

#include "engine/Reflect.h"

