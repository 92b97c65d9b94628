/*
 * Fills the engine's registries for the island in one function whose body is a run-once
 * initialiser. Control takes a fixed path: the framework's types, the island's component classes,
 * the pose sets, then the report parts. The stages pass no values to each other; what they leave
 * behind is registry state, so the whole run must finish before a scene names one of these
 * classes. A new component needs two edits here: its header among the includes and its own line in
 * the list.
 */
#include "island/IslandTypes.h"

#include "engine/Reflect.h"
#include "framework/FrameworkTypes.h"
#include "island/buildings/BuildCube.h"
#include "island/buildings/FillBar.h"
#include "island/buildings/FillBarUpdater.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/IceMeter.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Penguin.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/UI_Buy.h"
#include "island/buildings/UI_IgloState.h"
#include "island/buildings/UI_Max.h"
#include "island/buildings/Unlocker.h"
#include "island/buildings/iceCubeDepotScript.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/ClothRandomizer.h"
#include "island/customers/CustomerAnimationEventController.h"
#include "island/customers/CustomerAnimatorController.h"
#include "island/customers/CustomerCamera.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/CustomerWaitingLine.h"
#include "island/customers/IceDockAiManager.h"
#include "island/customers/IgloAiManager.h"
#include "island/customers/NavMeshManager.h"
#include "island/customers/NavMeshSurface.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/customers/RandomColorizer.h"
#include "island/customers/SitPoint.h"
#include "island/guide/Guide.h"
#include "island/level/CameraFollow.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/money/CoinBurst.h"
#include "island/money/CoinFX.h"
#include "island/money/CoinSpawner.h"
#include "island/money/Money.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyUiMovement.h"
#include "island/money/UI_Money.h"
#include "island/offline/WelcomeBack.h"
#include "island/player/CollectibleIce.h"
#include "island/player/JoystickHandler.h"
#include "island/player/PlayerAnimController.h"
#include "island/player/PlayerAnimationEventController.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineCollectableSpawner.h"
#include "island/production/IceMineDepot.h"
#include "island/production/ToolSwing.h"
#include "island/production/WorkerAnimatorController.h"
#include "island/save/IceDockManager.h"
#include "island/save/IceMineManager.h"
#include "island/save/IgloManager.h"
#include "island/save/PenguinRockManager.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeCardCumulative.h"
#include "island/upgrades/UpgradeCardIndividual.h"
#include "island/upgrades/UpgradeCardSelection.h"
#include "island/upgrades/UpgradeEventListener.h"
#include "island/upgrades/UpgradeManagerCumulative.h"
#include "island/upgrades/UpgradeManagerIndividual.h"
#include "island/upgrades/UpgradeManagerSelecter.h"

// Takes no arguments and returns nothing, so a caller cannot tell a first call from a later one.
// Any start-up path that is about to load a scene can call it without checking whether another
// path already did.
void RegisterIslandTypes() {
    // The lambda runs as the initialiser of a function-local static, which the language performs
    // once; a second thread arriving meanwhile waits for it to end. Nothing called from inside may
    // call RegisterIslandTypes() again, because re-entering a static's initialisation is undefined
    // behaviour.
    static const bool once = [] {
        // Stays first: the framework's report parts have to come ahead of the island's, and the
        // island's are added at the end of this same lambda.
        RegisterFrameworkTypes();
        // Bound by reference so that the lines below write to the shared registry; a plain auto
        // would ask for a copy, and the names would go into that instead.
        auto& r = eng::TypeRegistry::Get();
        // One line per component class, by the name scene files use.
        r.Register<BuildCube>("BuildCube");
        // The compiler checks the type argument but not the string, so a typo in the quotes still
        // builds and leaves the scene's name without a match. When a class is renamed in C++,
        // keeping the old string keeps existing scenes loading.
        r.Register<BuildingAdderToCustomerManager>("BuildingAdderToCustomerManager");
        r.Register<CameraFollow>("CameraFollow");
        r.Register<ClothRandomizer>("ClothRandomizer");
        r.Register<CoinBurst>("CoinBurst");
        // The type is qualified by its namespace but the string is the bare class name, so scenes
        // write CoinFX with no prefix. Bare names share one set across namespaces and must differ
        // from each other.
        r.Register<Quarn::GenericSystems::CoinFX>("CoinFX");
        r.Register<Quarn::GenericSystems::CoinSpawner>("CoinSpawner");
        r.Register<CollectibleIce>("CollectibleIce");
        r.Register<CounterScriptableObject>("CounterScriptableObject");
        r.Register<CustomerAnimationEventController>("CustomerAnimationEventController");
        r.Register<CustomerAnimatorController>("CustomerAnimatorController");
        r.Register<CustomerCamera>("CustomerCamera");
        r.Register<CustomerController>("CustomerController");
        r.Register<CustomerManager>("CustomerManager");
        r.Register<CustomerWaitingLine>("CustomerWaitingLine");
        r.Register<FillBar>("FillBar");
        r.Register<FillBarUpdater>("FillBarUpdater");
        r.Register<Guide>("Guide");
        r.Register<IceBuilder>("IceBuilder");
        // The lower-case first letter belongs to the class name and is repeated in the string. The
        // list is alphabetical ignoring case, which is why this line sits between IceBuilder and
        // IceDock; no line uses another's result.
        r.Register<iceCubeDepotScript>("iceCubeDepotScript");
        r.Register<IceDock>("IceDock");
        r.Register<IceDockAiManager>("IceDockAiManager");
        r.Register<IceDockBuildScript>("IceDockBuildScript");
        r.Register<IceDockManager>("IceDockManager");
        r.Register<IceIslandLevelManager>("IceIslandLevelManager");
        r.Register<IceMeter>("IceMeter");
        r.Register<IceMine>("IceMine");
        r.Register<IceMineCollectableSpawner>("IceMineCollectableSpawner");
        r.Register<IceMineDepot>("IceMineDepot");
        r.Register<IceMineManager>("IceMineManager");
        r.Register<Iglo>("Iglo");
        r.Register<IgloAiManager>("IgloAiManager");
        r.Register<IgloBuildScript>("IgloBuildScript");
        r.Register<IgloManager>("IgloManager");
        r.Register<JoystickHandler>("JoystickHandler");
        r.Register<Money>("Money");
        r.Register<MoneyDepot>("MoneyDepot");
        r.Register<MoneyManager>("MoneyManager");
        r.Register<MoneyUiMovement>("MoneyUiMovement");
        r.Register<NavMeshManager>("NavMeshManager");
        r.Register<NavMeshSurface>("NavMeshSurface");
        r.Register<ObjectOpener>("ObjectOpener");
        r.Register<Penguin>("Penguin");
        r.Register<PenguinRock>("PenguinRock");
        r.Register<PenguinRockAiManager>("PenguinRockAiManager");
        r.Register<PenguinRockManager>("PenguinRockManager");
        r.Register<PenguinRockPenguinManager>("PenguinRockPenguinManager");
        r.Register<PenguinRocksBuilder>("PenguinRocksBuilder");
        r.Register<PlayerAnimationEventController>("PlayerAnimationEventController");
        r.Register<PlayerAnimController>("PlayerAnimController");
        r.Register<PlayerController>("PlayerController");
        r.Register<PlayerTrigger>("PlayerTrigger");
        r.Register<RandomColorizer>("RandomColorizer");
        r.Register<SitPoint>("SitPoint");
        r.Register<StackManager>("StackManager");
        r.Register<ToolSwing>("ToolSwing");
        r.Register<UI_Buy>("UI_Buy");
        r.Register<UI_IgloState>("UI_IgloState");
        r.Register<UI_Max>("UI_Max");
        r.Register<UI_Money>("UI_Money");
        r.Register<Unlocker>("Unlocker");
        r.Register<UpgradeCardCumulative>("UpgradeCardCumulative");
        r.Register<UpgradeCardIndividual>("UpgradeCardIndividual");
        r.Register<UpgradeCardSelection>("UpgradeCardSelection");
        r.Register<UpgradeEventListener>("UpgradeEventListener");
        r.Register<UpgradeManagerCumulative>("UpgradeManagerCumulative");
        r.Register<UpgradeManagerIndividual>("UpgradeManagerIndividual");
        // The class and the string share this spelling. Changing the string alone would cut off
        // scenes that use the present name.
        r.Register<UpgradeManagerSelecter>("UpgradeManagerSelecter");
        r.Register<WelcomeBack>("WelcomeBack");
        r.Register<WorkerAnimatorController>("WorkerAnimatorController");


        // The pose sets are registered by plain calls, not by static initialisers in their own
        // source files, so they do not depend on initialisation order between files, and the
        // linker must keep the code that defines them.
        RegisterPlayerPoses();
        RegisterPenguinPoses();
        RegisterTouristPoses();
        // The report's parts, in this order.
        RegisterIslandReport();
        // A new report part takes its place in the output from where its call stands among these
        // three.
        RegisterGuideReport();
        RegisterWelcomeBackReport();
        // The value carries no information; it only gives the static something to hold. It is
        // reached when every step above has returned. If one throws, the static stays
        // uninitialised and the next call starts again from the framework's types, repeating
        // registrations already made.
        return true;
    }();
    (void)once;
}
