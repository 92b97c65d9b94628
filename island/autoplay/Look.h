// What the autoplayer sees of the island: the places a person would walk to and the numbers the
// labels show there. Gathered from objects that are active in the hierarchy, that is, drawn.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

namespace autoplay {

// "26", "15$", "<coin>120", "4/12": the first whole number on a label (after a leading coin); nothing when it starts with none
// ("MAXED", "Owned", "Full", "").
std::optional<int> LeadingNumber(std::string_view text);
// "have/need" as a share in [0, 1]; "Full" reads 1; anything else nothing.
std::optional<float> FillShare(std::string_view text);

// A sale zone: stand still in it and the wallet pays its price.
struct SaleZone {
    eng::Ref<eng::GameObject> zone;
    eng::Ref<eng::Text> price;
};

// Where a building takes cubes, and the label over it that counts them.
struct Pad {
    eng::Ref<eng::GameObject> owner;  // the level / structure that shows the label
    eng::Ref<eng::Text> label;
    eng::Ref<eng::GameObject> shown;  // what must be drawn for the pad to take cubes
    eng::Vec3 local{0};               // the pad's middle in the owner's space
};

// A mine depot with its counter label.
struct CubeDepot {
    eng::Ref<eng::GameObject> depot;
    eng::Ref<eng::Text> label;
};

// An upgrade station's zone and the card panel it opens.
struct Station {
    eng::Ref<eng::GameObject> zone;
    eng::Ref<eng::CanvasGroup> panel;
    eng::Ref<eng::Transform> cards;
};

// A card on an open panel: where to tap and what its price label says.
struct Card {
    eng::Ref<eng::Button> button;
    std::optional<int> price;
    std::string caption;  // the panel's heading over this card ("WORKERS", "STORAGE"), if it has one
};

// The island's places, found once per scene (the set of places never changes; whether each one is
// drawn does, and is asked every time).
struct Places {
    std::vector<SaleZone> zones;
    std::vector<Pad> pads;
    std::vector<CubeDepot> cubeDepots;
    std::vector<eng::Ref<eng::GameObject>> noteDepots;
    std::vector<Station> stations;
    eng::Ref<eng::Text> wallet;
    eng::Ref<eng::Button> rideButton;
    eng::Ref<eng::Button> collectButton;  // the welcome-back panel's
    eng::Ref<eng::GameObject> vehicle;  // drawn while riding

    void Gather(eng::World& world);
};

// The drawn notes lying in a money depot (the pile a person sees there).
int NotesLying(const eng::GameObject& depot);
// The cubes seen on the player's back.
int CubesCarried();
// The cards drawn on an open panel, in their order on screen.
std::vector<Card> ShownCards(const Station& s);
// A drawn label's text, or nothing when it is not drawn.
const std::string* Shown(const eng::Text* t);
// The middle of a drawn rect on the screen, in pointer pixels.
std::optional<eng::Vec2> ScreenCenter(const eng::Component& c);

}  // namespace autoplay
