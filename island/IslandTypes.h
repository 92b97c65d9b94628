// What the game adds to the engine's registries: its component classes by the names scene files
// use, the pose sets its figures move by, and its parts of the run's report (after the framework's
// and the engine's). Call RegisterIslandTypes() before loading a scene; a second call does nothing.
#pragma once

void RegisterIslandTypes();

// Each defined beside what it describes, called by RegisterIslandTypes().
void RegisterPlayerPoses();
void RegisterPenguinPoses();
void RegisterTouristPoses();
void RegisterIslandReport();
void RegisterGuideReport();
void RegisterWelcomeBackReport();
