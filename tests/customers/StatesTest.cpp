// Movement and activity states with their animation parameters and props; the reset on spawn
// with its random head part and colours; effects that remove themselves.
#include <set>

#include "tests/customers/CustomerFixture.h"

using namespace custtest;

namespace {

// Counts live objects with this name that have no parent. One already marked for destruction is
// left out even while the world still lists it, and so is one of the same name under a parent.
int CountRoots(eng::World& w, const std::string& name) {
    int n = 0;
    for (auto& go : w.objects())
        if (!go->IsDestroyPending() && !go->transform()->parent() && go->name == name) n++;
    return n;
}

class States : public CustomerScene {};

// Each target state is entered from camera and from fishing, so the table also covers entering the
// state the customer is already in.
TEST_F(States, ActionStatesSetTheParameterAndShowTheirPropOnly) {
    CustomerController* c = Spawn();
    ASSERT_NE(c, nullptr);
    eng::GameObject* rod = c->fishingRoot.Get();
    CustomerCamera* cam = c->cameraRoot.Get();
    struct Case {
        E_CustomerActionState state;
        int param;
        bool rod, camera;
    } cases[] = {{E_CustomerActionState::nothing, 0, false, false},
                 {E_CustomerActionState::fishing, 1, true, false},
                 {E_CustomerActionState::camera, 2, false, true},
                 {E_CustomerActionState::lying, 3, false, false}};
    for (E_CustomerActionState from : {E_CustomerActionState::camera, E_CustomerActionState::fishing}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(static_cast<int>(from) * 10 + static_cast<int>(k.state));
            c->ChangeActionState(from);
            // The frame between the two changes lets the first state get going, so the second has
            // a running activity to end.
            world.Frame(kDt);
            c->ChangeActionState(k.state);
            EXPECT_EQ(c->currentActionState, k.state);
            // No frame runs before these checks: the parameter, both props and the flash timer
            // have to switch inside the call itself.
            EXPECT_EQ(c->animatorController->GetActionState(), k.param);
            EXPECT_EQ(rod->activeSelf(), k.rod);
            EXPECT_EQ(cam->gameObject()->activeSelf(), k.camera);
            EXPECT_EQ(cam->usingFlash, k.camera);
            EXPECT_EQ(cam->flashTimerCorRef.IsRunning(), k.camera);
        }
    }
}

TEST_F(States, TheCameraFlashesAtOnceThenEveryHalfToTwoSecondsAndEachFlashGoesAway) {
    CustomerController* c = Spawn();
    world.RunSeconds(0.5);
    // Half a second without the camera must give no flash, so the one counted next comes from the
    // state change alone.
    ASSERT_EQ(CountRoots(world, "Flash"), 0);
    c->ChangeActionState(E_CustomerActionState::camera);
    // The first flash comes at once, at the flash point.
    ASSERT_EQ(CountRoots(world, "Flash"), 1);
    const eng::Vec3 tip = c->cameraRoot->flashPoint->position();
    for (auto& go : world.objects()) {
        if (go->name == "Flash" && !go->transform()->parent()) {
            EXPECT_LT(glm::length(go->transform()->position() - tip), 1e-4f);
        }
    }

    // Starts with the flash made by the state change, so the first gap is measured from it.
    std::vector<int64_t> flashFrames{eng::Time::frameCount()};
    int maxAlive = 1;
    int alivePrev = 1;
    for (int f = 0; f < 60 * 30; f++) {
        world.Frame(kDt);
        const int alive = CountRoots(world, "Flash");
        // A new flash shows as a rise in the count. This works because one flash is gone before
        // the next comes; a swap within one frame would go unseen and read as one gap made of two
        // waits.
        if (alive > alivePrev) flashFrames.push_back(eng::Time::frameCount());
        alivePrev = alive;
        maxAlive = std::max(maxAlive, alive);
    }
    // Even if each gap were the longest allowed, 2 s and a frame, the 30 s would hold 14 of them,
    // which with the first flash makes 15.
    ASSERT_GE(flashFrames.size(), 15u);
    for (size_t i = 1; i < flashFrames.size(); i++) {
        const double gap = static_cast<double>(flashFrames[i] - flashFrames[i - 1]) * kDt;
        EXPECT_GE(gap, 0.5 - 1e-6);
        // A wait that runs out between frames is noticed on the next one, hence the extra frame
        // here and none on the lower bound.
        EXPECT_LE(gap, 2.0 + kDt + 1e-6);
    }
    // The template's burst is not set to remove itself; every copy goes anyway.
    EXPECT_LE(maxAlive, 1);

    c->ChangeActionState(E_CustomerActionState::nothing);
    world.RunSeconds(1);
    // Taken a second after the camera is put away, when the last flash has gone. The five seconds
    // that follow are longer than the longest wait, so a timer still running would flash again in
    // them.
    const size_t objects = world.ObjectCount();
    world.RunSeconds(5);
    EXPECT_EQ(CountRoots(world, "Flash"), 0);
    EXPECT_EQ(world.ObjectCount(), objects);
}

TEST_F(States, TakingACustomerIntoABuildingTakesItOutOfTheQueueAndTheLine) {
    CustomerController* a = Spawn();
    CustomerController* b = Spawn();
    SettleLine();
    // Both customers must be in place first, or the later checks that one has left would prove
    // nothing.
    ASSERT_TRUE(InQueue(a));
    ASSERT_EQ(line->customersInLine.size(), 2u);

    // States that the game never enters change nothing else.
    for (E_CustomerMovementState s :
         {E_CustomerMovementState::roaming, E_CustomerMovementState::inLine, E_CustomerMovementState::nothing}) {
        a->ChangeMovementState(s);
        EXPECT_EQ(a->currentMovementState, s);
        EXPECT_TRUE(InQueue(a));
        EXPECT_EQ(line->customersInLine.size(), 2u);
    }

    a->hasEnteredArea = true;
    a->ChangeMovementState(E_CustomerMovementState::inBuilding);
    EXPECT_EQ(a->currentMovementState, E_CustomerMovementState::inBuilding);
    EXPECT_FALSE(InQueue(a));
    // Fatal on a wrong size because the next line reads the first entry.
    ASSERT_EQ(line->customersInLine.size(), 1u);
    EXPECT_EQ(line->customersInLine[0].Get(), b);
    // The customer has to drop out of the ready list as well as the line, which leaves one entry
    // in each.
    EXPECT_EQ(line->readyCustomers.size(), 1u);
    EXPECT_EQ(Spawned(), 2) << "a customer inside a building still counts against the cap";

    // Leaving does lower the count, unlike entering a building: it goes from 2 to 1, and the one
    // left is the customer inside.
    b->ChangeMovementState(E_CustomerMovementState::lefting);
    EXPECT_EQ(Spawned(), 1);
}

TEST_F(States, ASpawnResetsTheCustomerWithOneHeadPartAndItsOwnColours) {
    std::set<std::string> headsSeen;
    std::set<std::vector<float>> shirtsSeen;
    // Colours are kept as four floats because a vector has an ordering and can be a set key. The
    // lookup is exact, which holds for channels of 0 and 1.
    const std::set<std::vector<float>> shirtColours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 30; i++) {
        CustomerController* c = Spawn();
        ASSERT_NE(c, nullptr);
        int shown = 0;
        for (auto& h : c->_clothRandomizer->headParts)
            if (h->activeSelf()) {
                shown++;
                headsSeen.insert(h->name);
            }
        // Each customer goes back to the pool before the next spawn, so a reused figure that kept
        // its former head part would show two here.
        EXPECT_EQ(shown, 1);
        const eng::Color shirt = c->_randomColorizer->renderers[0]->material.color();
        const std::vector<float> key{shirt.r, shirt.g, shirt.b, shirt.a};
        EXPECT_TRUE(shirtColours.count(key)) << shirt.r << " " << shirt.g << " " << shirt.b;
        shirtsSeen.insert(key);
        EXPECT_EQ(c->_randomColorizer->renderers[1]->material.color(), eng::Color::White());
        c->OnLeave();
    }
    // With three even choices, 30 draws would miss one of them only about once in 64,000 runs.
    EXPECT_EQ(headsSeen.size(), 3u);
    EXPECT_EQ(shirtsSeen.size(), 3u);
    // The template keeps its own material: copies never share one.
    EXPECT_EQ(tourist->transform()->Find("Shirt")->GetComponent<eng::MeshRenderer>()->material.color(),
              eng::Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
}

TEST_F(States, AResetClearsCallbacksFlagsLineAndPendingWalks) {
    CustomerController* c = Spawn();
    world.RunSeconds(0.2);  // handed to the line
    int calls = 0;
    c->hasEnteredArea = true;
    // Written straight to the field, so that none of the work done by ChangeMovementState runs and
    // the reset alone has to put it back.
    c->currentMovementState = E_CustomerMovementState::inBuilding;
    c->onCompletePath.Add([&] { calls++; });
    c->onStartMoving.Add([&] { calls++; });
    // This walk is still waiting out its 1 s delay when the reset comes. The 3 s run further down
    // goes well past that, so a walk that survived would move the customer and fire the callbacks.
    c->MoveToGivenPosInOrderWithDelay({{30, 0, 30}}, {eng::Identity()}, 1);
    const eng::Vec3 at = c->transform()->position();
    c->ResetCustomer();
    EXPECT_FALSE(c->hasEnteredArea);
    EXPECT_EQ(c->currentMovementState, E_CustomerMovementState::nothing);
    EXPECT_FALSE(c->targetLine);
    EXPECT_FALSE(c->IsWalking());
    world.RunSeconds(3);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(FlatDistance(c->transform()->position(), at), 1e-4f);
}

}  // namespace
