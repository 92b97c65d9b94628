/*
 * Registers FakeThing as a side effect of initialising a constant.
 */
#include "engine/Reflect.h"
#include "tests/island_player/IslandFixture.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<iptest::FakeThing>("TestFakeThing"), true);
}
