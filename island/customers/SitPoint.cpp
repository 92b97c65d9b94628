#include "island/customers/SitPoint.h"

#include "engine/Reflect.h"
