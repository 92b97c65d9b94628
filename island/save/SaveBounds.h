// A record that decodes may still ask for more than the scene can hold (a level of a billion, a pile
// of millions of notes): every such value is bound at start-up by what the scene holds, in one pass
// that says once on stderr what it changed.
#pragma once

class IceIslandLevelManager;

namespace SaveBounds {

// After the save is loaded and the wallet holds its money, before anything is restored from the save.
// Notes past what a depot lays out are paid into the wallet, 6 each, in the same write as the bound
// records, so no earned money is lost.
void Apply(IceIslandLevelManager& level);

}  // namespace SaveBounds
