/*
 * Enters the framework's component classes into the engine's type registry, each under the string
 * that scene files use for it. One call covers the engine's own types too, and repeated calls do
 * nothing more. A new component class needs its header included above and a line in the list
 * below.
 */
#include "framework/FrameworkTypes.h"

#include "engine/EngineTypes.h"
#include "engine/Reflect.h"
#include "framework/CameraMotionSubSystem.h"
#include "framework/CounterSubSystem.h"
#include "framework/FloatingText.h"
#include "framework/GameManager.h"
#include "framework/Heptic.h"
#include "framework/HoldSubSystem.h"
#include "framework/LeaderBoardUser.h"
#include "framework/LeaderboardController.h"
#include "framework/LevelManager.h"
#include "framework/LogoSceneManager.h"
#include "framework/ObstacleMover.h"
#include "framework/OxbowInputEventDestroyer.h"
#include "framework/SettingsPanel.h"
#include "framework/SideToSideMover.h"
#include "framework/SubLevel.h"
#include "framework/SubSystemQuarn.h"
#include "framework/TapToStart.h"
#include "framework/TransitionOverlay.h"
#include "framework/UIEffectsManager.h"
#include "framework/UIEndGame.h"
#include "framework/UIManager.h"

void RegisterFrameworkTypes() {
    // The initialiser of a static local runs on the first call only, and C++ makes other threads
    // wait until it has finished. The lambda returns true just to give the static a value.
    static const bool once = [] {
        eng::RegisterEngineTypes();
        auto& r = eng::TypeRegistry::Get();
        // One line per component class, by the name scene files use.
        r.Register<Quarn::GenericSystems::CameraMotionSubSystem>("CameraMotionSubSystem");
        // The string has no namespace, so names must stay distinct across all the namespaces
        // listed here. Scene files depend on the string and not on the C++ name: a renamed class
        // can keep its old string.
        r.Register<Quarn::Example::CounterSubSystem>("CounterSubSystem");
        r.Register<Quarn::Genericsystems::FloatingText>("FloatingText");
        r.Register<Quarn::Genericsystems::FloatingTextSampleDriver>("FloatingTextSampleDriver");
        r.Register<Quarn::Genericsystems::FloatingTextSpawner>("FloatingTextSpawner");
        r.Register<Quarn::Core::GameManager>("GameManager");
        r.Register<Quarn::Genericsystems::Heptic>("Heptic");
        r.Register<Quarn::Genericsystems::HepticSampleKeys>("HepticSampleKeys");
        r.Register<Quarn::GenericSystems::HoldSubSystem>("HoldSubSystem");
        r.Register<Quarn::UI::Leaderboard::LeaderboardController>("LeaderboardController");
        r.Register<Quarn::UI::Leaderboard::LeaderBoardUser>("LeaderBoardUser");
        r.Register<Quarn::Core::LevelManager>("LevelManager");
        r.Register<LogoSceneManager>("LogoSceneManager");
        r.Register<ObstacleMover>("ObstacleMover");
        r.Register<OxbowInputEventDestroyer>("OxbowInputEventDestroyer");
        r.Register<Quarn::Core::SettingsPanel>("SettingsPanel");
        r.Register<Quarn::Genericsystems::Control::SideMover>("SideMover");
        r.Register<Quarn::Core::SubLevel>("SubLevel");
        // The base of CounterSubSystem and HoldSubSystem has a name of its own as well. Its fields
        // reach those two through their Reflect methods, not through this line.
        r.Register<Quarn::Core::SubSystemQuarn>("SubSystemQuarn");
        r.Register<TapToStart>("TapToStart");
        r.Register<Quarn::Core::TransitionOverlay>("TransitionOverlay");
        r.Register<Quarn::Core::UIEffectsManager>("UIEffectsManager");
        r.Register<Quarn::Core::UIEndGame>("UIEndGame");
        r.Register<Quarn::Core::UIManager>("UIManager");
        return true;
    }();
    (void)once;
}
