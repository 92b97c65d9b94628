/*
 * Turns the scene into what a person could read off the screen: places to walk to, label numbers,
 * piles, cards and tap points. Gather fills a Places with references once, and the other functions
 * are then asked each time, because labels, panels and piles change while the places do not. Shown
 * is the gate for card captions and prices, so text that is not drawn is never read. FillShare and
 * the card prices both go through LeadingNumber, where an empty result means there is no number,
 * which is not the same as 0.
 */
#include "island/autoplay/Look.h"

#include <cctype>

#include "engine/Collider.h"
#include "engine/World.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/Unlocker.h"
#include "island/money/Money.h"
#include "island/money/MoneyDepot.h"
#include "island/money/UI_Money.h"
#include "island/player/PlayerController.h"
#include "island/player/StackManager.h"
#include "island/production/IceMineDepot.h"
#include "island/upgrades/UpgradeStation.h"

namespace autoplay {

// Skips spaces and any number of leading sprite tags, then reads digits up to the first other
// character. "<sprite=0> 15$" gives 15, while "MAXED" and an empty label give nothing.
std::optional<int> LeadingNumber(std::string_view text) {
    size_t i = 0;
    // A price in the money style starts with the coin's tag, which a person sees as a picture.
    for (;;) {
        while (i < text.size() && text[i] == ' ') i++;
        if (text.substr(i, 7) != "<sprite") break;
        const size_t close = text.find('>', i);
        // A tag that never closes gives nothing, so digits inside the tag are not taken for a
        // price.
        if (close == std::string_view::npos) return std::nullopt;
        i = close + 1;
    }
    // The cast matters: isdigit is undefined for a negative char, which a byte of non-ASCII text
    // can be.
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
        v = v * 10 + (text[i] - '0');
        // Keeps the result within int: 1000000000 still reads, 1000000001 gives nothing.
        if (v > 1'000'000'000) return std::nullopt;
    }
    return static_cast<int>(v);
}

// "4/12" gives about 0.33 and "15/12" is capped at 1. A need of 0 gives nothing, which also keeps
// the division valid.
std::optional<float> FillShare(std::string_view text) {
    if (text == "Full") return 1.0f;
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto have = LeadingNumber(text.substr(0, slash));
    auto need = LeadingNumber(text.substr(slash + 1));
    if (!have || !need || *need <= 0) return std::nullopt;
    return std::min(1.0f, static_cast<float>(*have) / static_cast<float>(*need));
}

namespace {

// Without a box collider the middle falls back to the owner's own origin.
eng::Vec3 ZoneMiddle(const eng::Component& c) {
    if (auto* box = c.GetComponent<eng::BoxCollider>()) return box->center;
    return eng::Vec3(0);
}

// Works for any builder type that has progressText and Board() and carries its delivery box on the
// same object.
template <class Builder> void AddPads(eng::World& world, std::vector<Pad>& out) {
    for (Builder* b : world.FindObjectsOfType<Builder>(true)) {
        Pad p;
        p.owner = b->gameObject();
        p.label = b->progressText;
        p.shown = b->Board();
        p.local = ZoneMiddle(*b);
        out.push_back(p);
    }
}

}  // namespace

// Starts from an empty Places, so a repeated call neither doubles the lists nor keeps references
// from an earlier scene. For the single references, such as the wallet and the two buttons, the
// last match found wins.
void Places::Gather(eng::World& world) {
    *this = {};
    for (Unlocker* u : world.FindObjectsOfType<Unlocker>(true)) zones.push_back({u->gameObject(), u->unlockerText});
    AddPads<PenguinRocksBuilder>(world, pads);
    AddPads<IceDockBuildScript>(world, pads);
    AddPads<IgloBuildScript>(world, pads);
    for (IceMineDepot* d : world.FindObjectsOfType<IceMineDepot>(true)) cubeDepots.push_back({d->gameObject(), d->progressText});
    for (MoneyDepot* d : world.FindObjectsOfType<MoneyDepot>(true)) noteDepots.emplace_back(d->gameObject());
    for (UpgradeStation* s : world.FindObjectsOfType<UpgradeStation>(true))
        stations.push_back({s->gameObject(), s->upgradeCanvas, s->upgradeUIContainer});
    for (UI_Money* m : world.FindObjectsOfType<UI_Money>(true))
        if (m->moneyText) wallet = m->moneyText;
    // The vehicle's button is the one labelled RIDE.
    for (eng::Button* b : world.FindObjectsOfType<eng::Button>(true))
        for (eng::Text* t : b->gameObject()->GetComponentsInChildren<eng::Text>(true))
            if (t->text == "RIDE") rideButton = b;
            else if (t->text == "COLLECT") collectButton = b;
    // With no player controller yet, vehicle stays empty from the reset above.
    if (PlayerController* pc = PlayerController::instance.Get()) vehicle = pc->vehicle;
}

int NotesLying(const eng::GameObject& depot) {
    // The pile a person sees: the drawn notes the depot holds (not those already flying away).
    auto* d = depot.GetComponent<MoneyDepot>();
    // An object without a MoneyDepot counts as an empty pile.
    if (!d) return 0;
    int n = 0;
    for (auto& m : d->moneys)
        if (m && m->gameObject()->activeInHierarchy()) n++;
    return n;
}

int CubesCarried() {
    // The cubes seen on the player's back.
    StackManager* s = StackManager::instance.Get();
    return s ? static_cast<int>(s->collectables.size()) : 0;
}

// The pointer leads into the label's own string, so use it before the label changes or goes away.
// A drawn but empty label gives a pointer to an empty string, not null.
const std::string* Shown(const eng::Text* t) {
    if (!t || !t->isActiveAndEnabled()) return nullptr;
    return &t->text;
}

std::optional<eng::Vec2> ScreenCenter(const eng::Component& c) {
    auto* rt = c.GetComponent<eng::RectTransform>();
    if (!rt) return std::nullopt;
    eng::Rect r = rt->GetScreenRect();
    // A rect with no area has nothing to tap, so it gives no point.
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    return r.center();
}

// A closed panel gives an empty list. Hidden children and children without a button are left out.
std::vector<Card> ShownCards(const Station& s) {
    std::vector<Card> out;
    eng::Transform* cards = s.cards.Get();
    if (!cards || !cards->gameObject()->activeInHierarchy()) return out;
    for (eng::Transform* child : cards->children()) {
        eng::GameObject* go = child->gameObject();
        if (!go->activeInHierarchy()) continue;
        auto* b = go->GetComponent<eng::Button>();
        if (!b) continue;
        // The caption number is the count of cards listed so far, not the child's index: if the
        // first child is hidden, the second one is matched with "Caption0".
        Card c{b, std::nullopt, {}};
        // The panel heads its cards with "Caption0", "Caption1", ... in card order.
        if (eng::CanvasGroup* panel = s.panel.Get())
            if (eng::Transform* head = panel->transform()->Find("Caption" + std::to_string(out.size())))
                if (const std::string* text = Shown(head->gameObject()->GetComponent<eng::Text>())) c.caption = *text;
        // A card whose price is missing, hidden or not a number stays in the list with an empty
        // price.
        if (eng::Transform* price = child->Find("Price"))
            if (auto* t = price->gameObject()->GetComponent<eng::Text>(); const std::string* text = Shown(t))
                c.price = LeadingNumber(*text);
        out.push_back(c);
    }
    return out;
}

}  // namespace autoplay
