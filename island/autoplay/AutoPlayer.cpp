// The island's own player. Each frame it looks at what is drawn (places, labels, cards), keeps one
// errand at a time (buy a zone, fetch cubes, refill a building, collect notes, look at a station's
// cards) and answers with the joystick axes and, at stations and for the ride button, a tap.
#include "island/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/autoplay/Look.h"
#include "island/customers/NavMeshManager.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"

namespace autoplay {

namespace {

using eng::Input;
using eng::Vec2;
using eng::Vec3;

constexpr int kThinkEvery = 6;            // frames between looks at the island
constexpr int kNoProgressFrames = 90;     // standing somewhere this long with nothing changing: move on
constexpr int kErrandFrames = 60 * 60;    // no errand takes a minute
constexpr int kStuckSample = 45;          // frames between position samples
constexpr float kStuckDistance = 0.25f;   // metres in one sample while pushing: stuck
constexpr int kJiggleFrames = 30;
constexpr int kGiveUpAfterStucks = 7;
constexpr float kArrive = 0.45f;          // within this of a place's middle: there (zones are 2 m or more)
constexpr float kWaypointReached = 0.7f;
constexpr double kSoonSeconds = 25;       // a zone affordable within this is worth waiting for
constexpr int kNoteValue = 6;             // what one note adds to the wallet label, as seen
constexpr int kMeltingFrames = 20 * 60;   // a pad whose count fell this recently is melting
constexpr float kShortOfIce = 0.5f;       // below this share of its ice a building takes no visitors
constexpr int kUpgradeShare = 2;          // an upgrade costs at most half the next zone
constexpr int kStorageShare = 3;          // more room at a mine depot helps only while we are away

// Keys a person would press; the window reports keys by these names.
constexpr const char* kKeys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                 "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
                                 "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Space", "Return",
                                 "Escape", "Tab", "Backspace", "Left", "Right", "Up", "Down"};

// Our own generator: the game's eng::Random draws stay exactly as a person's play would leave them.
struct SplitMix {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
};

enum class Job { None, Buy, Deliver, Collect, Fetch, Upgrade };
const char* JobName(Job j) {
    switch (j) {
        case Job::Buy: return "buy";
        case Job::Deliver: return "deliver";
        case Job::Collect: return "collect";
        case Job::Fetch: return "fetch";
        case Job::Upgrade: return "upgrade";
        case Job::None: break;
    }
    return "none";
}
enum class AtStation { Walk, Stand, Choose, AfterTap };

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A place's zone is a box on the ground: well inside it is there, wherever the middle is.
float ArriveWithin(const eng::GameObject* go, Vec3 middle) {
    const eng::BoxCollider* box = nullptr;
    if (go)
        for (eng::BoxCollider* b : go->GetComponents<eng::BoxCollider>())
            if (b->isTrigger && glm::distance(b->center, middle) < 0.01f) box = b;
    if (!box) return kArrive;
    const Vec3 scale = go->transform()->lossyScale();
    const float half = 0.5f * std::min(box->size.x * std::abs(scale.x), box->size.z * std::abs(scale.z));
    return std::max(kArrive, half - 0.6f);
}

}  // namespace

struct AutoPlayer::State {
    SplitMix rng{0};
    bool log = false;
    bool handedBack = false;
    int64_t frame = 0;

    // What we wrote, to tell it from a person's input.
    Vec2 axes{0, 0};
    bool tapHeld = false;
    int tapFinger = 7;

    eng::Ref<PlayerController> player;
    Places places;
    int64_t sceneFrame = 0;  // frames since this scene's player appeared
    bool rode = false;

    // Wallet as the label shows it, and what it gained lately (a person's sense of income).
    int wallet = 0;
    bool walletSeen = false;
    int64_t earned = 0;
    std::deque<std::pair<int64_t, int64_t>> earnings;  // (frame, earned) once a second

    // The errand.
    Job job = Job::None;
    eng::Ref<eng::GameObject> where;
    size_t index = 0;  // into the places list of its kind
    Vec3 point{0};
    int64_t jobStart = 0;
    int64_t lastChange = 0;  // frame the errand last made progress
    int lastSeen = -1;       // the number watched for progress (price, carried, notes)
    int64_t arrivedAt = -1;  // frame the player got there, or -1 while on the way
    float arrive = kArrive;  // how near the middle counts as there
    AtStation atStation = AtStation::Walk;
    int taps = 0;
    int64_t waitUntil = 0;

    // Walking.
    std::vector<Vec3> route;
    Vec3 routeTo{1e9f};
    Vec3 lastSample{1e9f};
    int64_t sampleAt = 0;
    bool pushing = false;
    int stucks = 0;
    int side = 0;  // which way round an obstacle: 1 left, -1 right, 0 not chosen
    int64_t jiggleUntil = 0;
    Vec2 jiggle{0, 0};

    std::map<const void*, int64_t> coolUntil;           // places set aside for a while
    std::map<const void*, std::optional<int>> cheapest;  // each station's cheapest card when last seen
    std::map<const void*, int> refusals;                 // pads that took nothing, since they last took a cube
    std::map<const void*, int64_t> lastServed;           // frame each pad's owner was last brought ice

    bool Cool(const void* p) const {
        auto it = coolUntil.find(p);
        return it != coolUntil.end() && it->second > frame;
    }
    void SetAside(const void* p, int seconds) { coolUntil[p] = frame + seconds * 60; }
    double Seconds() const { return eng::Time::time(); }
    template <class... T> void Log(const T&... parts) {
        if (!log) return;
        std::cerr << "autoplay " << static_cast<int>(Seconds()) << "s";
        ((std::cerr << ' ' << parts), ...);
        std::cerr << '\n';
    }

    bool PersonActed() const;
    void HandBack();
    void Tap(Vec2 at);
    void WriteAxes(Vec2 a) {
        axes = a;
        Input::SetAxes(a);
    }

    void ReadWallet();
    double IncomePerSecond() const;
    Vec3 Me() const { return player->pTrigger->transform()->position(); }

    // What is drawn now.
    std::optional<int> ZonePrice(size_t i) const;
    bool PadNeedy(size_t i, float* share) const;
    void WatchPads();
    std::vector<std::pair<float, int64_t>> padDrop;  // per pad: last share read, frame it last went down
    Vec3 PadPoint(size_t i) const;
    int CubesAt(size_t i) const;
    bool StackFull() const;
    std::optional<int> CheapestZone(size_t* at) const;

    void Think();
    bool ErrandOver();
    void Start(Job j, eng::GameObject* go, size_t i, Vec3 p);
    void Act();
    bool Go(Vec3 target);
    void ActAtStation();
};

bool AutoPlayer::State::PersonActed() const {
    for (int b = 0; b < 3; b++)
        if (Input::GetMouseButtonDown(b)) return true;
    for (const eng::Touch& t : Input::touches())
        if (t.phase == eng::TouchPhase::Began) return true;
    // Made once: the names are looked up every frame.
    static const std::vector<std::string> keys(std::begin(kKeys), std::end(kKeys));
    for (const std::string& k : keys)
        if (Input::GetKeyDown(k)) return true;
    // The window writes its keyboard and stick axes every frame; ours stay as we left them.
    const Vec2 a = Input::keyboardAxes();
    return glm::length(a) > 0.05f && glm::length(a - axes) > 1e-4f;
}

void AutoPlayer::State::HandBack() {
    handedBack = true;
    if (tapHeld && !Input::GetMouseButtonDown(0)) Input::SetMouseButton(0, false);
    tapHeld = false;
    if (glm::length(Input::keyboardAxes() - axes) < 1e-4f) Input::SetAxes({0, 0});
    Log("handed back to a person");
}

void AutoPlayer::State::Tap(Vec2 at) {
    // Down this frame, up the next, as a finger would (and as the UI system hit-tests).
    Input::SetMousePosition(at);
    Input::SetMouseButton(0, true);
    std::vector<eng::Touch> touches = Input::touches();
    touches.push_back({tapFinger, at, eng::TouchPhase::Began});
    Input::SetTouches(std::move(touches));
    tapHeld = true;
    WriteAxes({0, 0});
}

void AutoPlayer::State::ReadWallet() {
    const std::string* text = Shown(places.wallet.Get());
    if (!text) return;
    if (auto v = LeadingNumber(*text)) {
        // The first look finds what an earlier session left: not income.
        if (walletSeen && *v > wallet) earned += *v - wallet;
        wallet = *v;
        walletSeen = true;
    }
    if (frame % 60 == 0) {
        if (frame % 3600 == 0) Log("wallet", wallet, "earned", earned, "per second", IncomePerSecond());
        earnings.emplace_back(frame, earned);
        while (earnings.size() > 61) earnings.pop_front();
    }
}

double AutoPlayer::State::IncomePerSecond() const {
    if (earnings.size() < 2) return 0;
    const auto& [f0, e0] = earnings.front();
    const auto& [f1, e1] = earnings.back();
    return f1 > f0 ? static_cast<double>(e1 - e0) * 60.0 / static_cast<double>(f1 - f0) : 0;
}

std::optional<int> AutoPlayer::State::ZonePrice(size_t i) const {
    const SaleZone& z = places.zones[i];
    if (!z.zone || !z.zone->activeInHierarchy()) return std::nullopt;
    const std::string* text = Shown(z.price.Get());
    return text ? LeadingNumber(*text) : std::nullopt;
}

void AutoPlayer::State::WatchPads() {
    padDrop.resize(places.pads.size(), {-1.0f, -1000000});
    for (size_t i = 0; i < places.pads.size(); i++) {
        const Pad& p = places.pads[i];
        const std::string* text = p.owner && p.owner->activeInHierarchy() ? Shown(p.label.Get()) : nullptr;
        auto s = text ? FillShare(*text) : std::nullopt;
        if (!s) continue;
        auto& [last, droppedAt] = padDrop[i];
        if (last >= 0 && *s < last - 1e-4f) droppedAt = frame;
        last = *s;
    }
}

bool AutoPlayer::State::PadNeedy(size_t i, float* share) const {
    const Pad& p = places.pads[i];
    // A count going down is ice melting under visitors: no cube goes in until they leave.
    if (i < padDrop.size() && frame - padDrop[i].second < kMeltingFrames) return false;
    if (!p.owner || !p.owner->activeInHierarchy() || !p.shown || !p.shown->activeInHierarchy()) return false;
    const std::string* text = Shown(p.label.Get());
    if (!text) return false;
    auto s = FillShare(*text);
    if (!s || *s >= 0.99f) return false;
    if (share) *share = *s;
    return true;
}

Vec3 AutoPlayer::State::PadPoint(size_t i) const {
    const Pad& p = places.pads[i];
    return p.owner ? p.owner->transform()->TransformPoint(p.local) : Vec3(0);
}

int AutoPlayer::State::CubesAt(size_t i) const {
    const CubeDepot& d = places.cubeDepots[i];
    if (!d.depot || !d.depot->activeInHierarchy()) return -1;
    const std::string* text = Shown(d.label.Get());
    if (!text) return -1;
    if (*text == "Full") return 1000;
    return LeadingNumber(*text).value_or(0);
}

bool AutoPlayer::State::StackFull() const {
    // The MAX board over the player's head.
    StackManager* s = StackManager::instance.Get();
    return s && s->uiMax && s->uiMax->activeInHierarchy();
}

std::optional<int> AutoPlayer::State::CheapestZone(size_t* at) const {
    std::optional<int> best;
    for (size_t i = 0; i < places.zones.size(); i++) {
        auto p = ZonePrice(i);
        if (!p || Cool(places.zones[i].zone.Get())) continue;
        if (!best || *p < *best) {
            best = p;
            if (at) *at = i;
        }
    }
    return best;
}

void AutoPlayer::State::Start(Job j, eng::GameObject* go, size_t i, Vec3 p) {
    if (j != job || go != where.Get()) {
        Log(JobName(j), go ? go->Path() : "");
        jobStart = frame;
        lastChange = frame;
        lastSeen = -1;
        arrivedAt = -1;
        stucks = 0;
        side = 0;
        atStation = AtStation::Walk;
        taps = 0;
    }
    job = j;
    where = go;
    index = i;
    point = p;
    arrive = ArriveWithin(go, j == Job::Deliver ? places.pads[i].local : Vec3(0));
}

// Whether the errand is done or has stopped getting anywhere.
bool AutoPlayer::State::ErrandOver() {
    if (job == Job::None) return true;
    eng::GameObject* go = where.Get();
    if (!go || !go->activeInHierarchy()) {
        if (job == Job::Buy) Log("bought", go ? go->Path() : "a zone", "paid");
        return true;
    }
    if (frame - jobStart > kErrandFrames) {
        SetAside(go, 20);
        return true;
    }
    int seen = -1;
    switch (job) {
        case Job::Buy: seen = ZonePrice(index).value_or(-1); break;
        case Job::Deliver:
            if (CubesCarried() == 0 || !PadNeedy(index, nullptr)) return true;
            seen = CubesCarried();
            break;
        case Job::Collect:
            seen = NotesLying(*go);
            if (seen == 0) return true;
            break;
        case Job::Fetch:
            if (StackFull()) return true;
            seen = CubesCarried() * 1000 + std::max(0, CubesAt(index));
            break;
        case Job::Upgrade: return false;  // the station's own steps end it
        case Job::None: return true;
    }
    if (seen != lastSeen) {
        if (job == Job::Deliver && lastSeen >= 0) refusals.erase(go);  // it took a cube
        lastSeen = seen;
        lastChange = frame;
    }
    // Standing there and nothing moves: the place does not want us now.
    const bool there = Flat(Me(), point) < arrive + 0.3f;
    if (!there) arrivedAt = -1;
    else if (arrivedAt < 0) arrivedAt = frame;
    if (there && frame - std::max(lastChange, arrivedAt) > kNoProgressFrames) {
        if (job == Job::Fetch && CubesCarried() == 0) return false;  // wait for the mine to cut
        Log("nothing happens at", go->Path(), "seen", seen, "wallet", wallet);
        if (job == Job::Deliver) {
            // A pad that keeps turning us away is melting under visitors: longer each time.
            const int n = std::min(refusals[go]++, 2);
            SetAside(go, 15 << n);
        } else {
            SetAside(go, job == Job::Buy ? 10 : 6);
        }
        return true;
    }
    return false;
}

void AutoPlayer::State::Think() {
    WatchPads();
    const bool over = ErrandOver();
    if (!over && job == Job::Upgrade) return;
    const int carried = CubesCarried();
    const bool full = StackFull();

    size_t zoneAt = 0;
    const std::optional<int> zonePrice = CheapestZone(&zoneAt);
    const bool zoneAffordable = zonePrice && *zonePrice <= wallet;

    // A zone we can pay now comes before anything else, even mid-errand.
    if (zoneAffordable) {
        eng::GameObject* z = places.zones[zoneAt].zone.Get();
        Start(Job::Buy, z, zoneAt, z->transform()->position());
        return;
    }
    if (!over && job != Job::Fetch) return;

    // Needy building: the lowest shown fill; of two alike (empty igloos and an empty rock), the one
    // served longest ago, so the player takes them in turn.
    std::optional<size_t> needy;
    float lowest = 2;
    int64_t servedAt = 0;
    for (size_t i = 0; i < places.pads.size(); i++) {
        float s = 0;
        if (!PadNeedy(i, &s) || Cool(places.pads[i].owner.Get())) continue;
        auto it = lastServed.find(places.pads[i].owner.Get());
        const int64_t at = it == lastServed.end() ? -1 : it->second;
        if (s < lowest - 1e-4f || (s <= lowest + 1e-4f && at < servedAt)) {
            lowest = std::min(lowest, s);
            servedAt = at;
            needy = i;
        }
    }
    // Notes: the biggest pile.
    std::optional<size_t> notes;
    int most = 0, allNotes = 0;
    for (size_t i = 0; i < places.noteDepots.size(); i++) {
        eng::GameObject* d = places.noteDepots[i].Get();
        if (!d || !d->activeInHierarchy() || Cool(d)) continue;
        const int n = NotesLying(*d);
        allNotes += n;
        if (n > most) {
            most = n;
            notes = i;
        }
    }
    // Cubes: the depot with the most, nearest first on a tie.
    std::optional<size_t> cubes;
    int best = -1;
    float bestDist = 1e9f;
    for (size_t i = 0; i < places.cubeDepots.size(); i++) {
        const int n = CubesAt(i);
        eng::GameObject* d = places.cubeDepots[i].depot.Get();
        if (n < 0 || Cool(d)) continue;
        const float dist = Flat(Me(), d->transform()->position());
        if (n > best || (n == best && dist < bestDist)) {
            best = n;
            bestDist = dist;
            cubes = i;
        }
    }

    // An upgrade when the wallet covers the cheapest card seen there, it costs little next to the
    // next zone, and no zone is near in reach.
    const double reach = wallet + IncomePerSecond() * kSoonSeconds + allNotes * kNoteValue;
    const bool zoneSoon = zonePrice && *zonePrice <= reach;
    if (!zoneSoon && over) {
        std::optional<size_t> pick;
        int pickPrice = 0;
        for (size_t i = 0; i < places.stations.size(); i++) {
            eng::GameObject* z = places.stations[i].zone.Get();
            if (!z || !z->activeInHierarchy() || Cool(z)) continue;
            auto seen = cheapest.find(z);
            // Never looked: worth a look once the wallet holds a little.
            const int price = seen == cheapest.end() ? 10 : seen->second.value_or(1 << 30);
            if (price <= wallet && (!zonePrice || price * kUpgradeShare <= *zonePrice) && (!pick || price < pickPrice)) {
                pick = i;
                pickPrice = price;
            }
        }
        if (pick) {
            eng::GameObject* z = places.stations[*pick].zone.Get();
            Start(Job::Upgrade, z, *pick, z->transform()->position());
            return;
        }
    }

    if (job == Job::Fetch && !over) return;
    auto collect = [&] {
        eng::GameObject* d = places.noteDepots[*notes].Get();
        Start(Job::Collect, d, *notes, d->transform()->position());
    };
    auto fetch = [&] {
        eng::GameObject* d = places.cubeDepots[*cubes].depot.Get();
        Start(Job::Fetch, d, *cubes, d->transform()->position());
    };
    auto deliver = [&] {
        eng::GameObject* o = places.pads[*needy].owner.Get();
        lastServed[o] = frame;
        Start(Job::Deliver, o, *needy, PadPoint(*needy));
    };
    const bool notesBuyZone = notes && zonePrice && wallet + allNotes * kNoteValue >= *zonePrice;
    const bool notesMatter = notes && (most >= 5 || !needy || notesBuyZone);
    // A building short of ice turns its visitors away: it comes before piles of notes, which wait.
    const bool urgent = needy && lowest < kShortOfIce;
    if (carried > 0 && needy && !notesBuyZone && (urgent || !(notesMatter && most >= 10))) return deliver();
    if (urgent && !notesBuyZone && !full && cubes && best > 0) return fetch();
    if (notesMatter) return collect();
    if (!full && cubes && (best > 0 || carried == 0)) return fetch();
    if (carried > 0 && needy) return deliver();
    if (notes) return collect();
    if (!full && cubes) return fetch();
    job = Job::None;
}

bool AutoPlayer::State::Go(Vec3 target) {
    const Vec3 me = Me();
    if (frame < jiggleUntil) {
        WriteAxes(jiggle);
        return false;
    }
    if (glm::distance(target, routeTo) > 0.3f) {
        routeTo = target;
        route.clear();
        if (NavMeshManager* nav = NavMeshManager::instance.Get()) route = nav->FindPath(me, target);
        if (route.empty()) route = {target};
        route.back() = target;
        lastSample = me;
        sampleAt = frame;
    }
    while (route.size() > 1 && Flat(me, route.front()) < kWaypointReached) route.erase(route.begin());
    const Vec3 to = route.front();
    Vec2 d(to.x - me.x, to.z - me.z);
    const float len = glm::length(d);
    if (route.size() == 1 && len < arrive) {
        WriteAxes({0, 0});
        pushing = false;
        return true;
    }
    // Slow down over the last metre so a fast walk does not overshoot the zone.
    const float push = route.size() == 1 ? std::clamp(len, 0.35f, 1.0f) : 1.0f;
    WriteAxes(d / std::max(len, 1e-4f) * push);

    // Pushing the stick and not getting anywhere: step aside, then look for the way again.
    if (!pushing) {
        pushing = true;
        lastSample = me;
        sampleAt = frame;
    } else if (frame - sampleAt >= kStuckSample) {
        if (Flat(me, lastSample) < kStuckDistance) {
            stucks++;
            // Sideways and a little back, round whatever stands in the way: the same side each
            // time (farther each time), the other side after a few tries.
            if (side == 0 || stucks % 3 == 0) side = side == 0 ? (rng.Unit() < 0.5f ? 1 : -1) : -side;
            const Vec2 ahead = d / std::max(len, 1e-4f);
            const Vec2 across = static_cast<float>(side) * Vec2(-ahead.y, ahead.x);
            jiggle = glm::normalize(across - ahead * (0.2f + 0.3f * rng.Unit()));
            jiggleUntil = frame + kJiggleFrames * (1 + stucks % 3);
            routeTo = Vec3(1e9f);
            if (stucks >= kGiveUpAfterStucks && where) {
                Log("stuck, giving up on", where->Path());
                SetAside(where.Get(), 15);
                job = Job::None;
            }
        }
        lastSample = me;
        sampleAt = frame;
    }
    return false;
}

void AutoPlayer::State::ActAtStation() {
    const Station& s = places.stations[index];
    const void* key = s.zone.Get();
    auto leave = [&](int seconds) {
        SetAside(key, seconds);
        job = Job::None;
    };
    switch (atStation) {
        case AtStation::Walk:
            if (Go(point)) {
                atStation = AtStation::Stand;
                waitUntil = frame + 150;
            }
            return;
        case AtStation::Stand: {
            WriteAxes({0, 0});
            eng::CanvasGroup* panel = s.panel.Get();
            if (panel && panel->gameObject()->activeInHierarchy() && panel->alpha >= 0.99f) atStation = AtStation::Choose;
            else if (frame > waitUntil) leave(10);
            return;
        }
        case AtStation::AfterTap:
            WriteAxes({0, 0});
            if (frame >= waitUntil) atStation = AtStation::Choose;
            return;
        case AtStation::Choose: {
            WriteAxes({0, 0});
            std::vector<Card> cards = ShownCards(s);
            size_t zoneAt = 0;
            const auto zone = CheapestZone(&zoneAt);
            std::optional<int> low;
            const Card* pick = nullptr;
            for (const Card& c : cards) {
                if (!c.price) continue;
                const int share = c.caption == "STORAGE" ? kStorageShare : kUpgradeShare;
                // Remembered as the price the walk here is judged by, so a card this station would
                // refuse next to the zone (a storage card at its smaller share) does not call us back.
                const int judged = (*c.price * share + kUpgradeShare - 1) / kUpgradeShare;
                if (!low || judged < *low) low = judged;
                const bool small = !zone || *c.price * share <= *zone;
                if (*c.price <= wallet && small && c.button && c.button->IsInteractable() &&
                    (!pick || *c.price < *pick->price))
                    pick = &c;
            }
            cheapest[key] = low;
            // Keep the wallet for a zone it nearly covers.
            const bool zoneSoon = zone && *zone <= wallet + IncomePerSecond() * kSoonSeconds;
            if (!pick || taps >= 6 || (zoneSoon && taps > 0)) {
                leave(low ? 20 : 120);
                return;
            }
            if (auto at = ScreenCenter(*pick->button)) {
                Log("card", pick->button->gameObject()->Path(), "for", *pick->price);
                Tap(*at);
                taps++;
                atStation = AtStation::AfterTap;
                waitUntil = frame + 15;
            } else {
                leave(20);
            }
            return;
        }
    }
}

void AutoPlayer::State::Act() {
    switch (job) {
        case Job::None: WriteAxes({0, 0}); return;
        case Job::Upgrade: ActAtStation(); return;
        case Job::Buy:
        case Job::Deliver:
        case Job::Collect:
        case Job::Fetch:
            // The zones that pay or hand over want the player standing still inside.
            if (job == Job::Deliver) point = PadPoint(index);
            Go(point);
            return;
    }
}

AutoPlayer::AutoPlayer(uint64_t seed) : s_(std::make_unique<State>()) {
    s_->rng.s = seed ^ 0xA5A5F00Dull;
    const char* log = std::getenv("ICE_AUTOPLAY_LOG");
    s_->log = log && *log && std::string(log) != "0";
}
AutoPlayer::~AutoPlayer() = default;

void AutoPlayer::Apply(eng::World& world) {
    State& s = *s_;
    if (s.handedBack) return;
    // A person's touch, click, key or stick takes the game back, before we write anything.
    if (s.PersonActed()) {
        s.HandBack();
        return;
    }
    s.frame++;
    if (s.tapHeld) {
        Input::SetMouseButton(0, false);
        std::vector<eng::Touch> touches = Input::touches();
        for (auto& t : touches)
            if (t.fingerId == s.tapFinger) t.phase = eng::TouchPhase::Ended;
        Input::SetTouches(std::move(touches));
        s.tapHeld = false;
        s.WriteAxes({0, 0});
        return;
    }
    PlayerController* pc = PlayerController::instance.Get();
    if (!pc || !pc->pTrigger) return;  // the logo, or a scene without a player
    if (s.player.Get() != pc) {
        s.player = pc;
        s.places.Gather(world);
        s.sceneFrame = 0;
        s.job = Job::None;
        s.routeTo = Vec3(1e9f);
        s.wallet = 0;
        s.walletSeen = false;
        s.earnings.clear();
        // Keyed by the old scene's objects, whose addresses a new scene may reuse.
        s.coolUntil.clear();
        s.cheapest.clear();
        s.refusals.clear();
        s.lastServed.clear();
        s.padDrop.clear();
        s.rode = false;
    }
    s.sceneFrame++;
    s.ReadWallet();
    // Money earned while away is on offer: take it first, as a person back at the game would.
    if (eng::Button* collect = s.places.collectButton.Get())
        if (collect->gameObject()->activeInHierarchy() && collect->IsInteractable())
            if (auto at = ScreenCenter(*collect)) {
                s.Log("collect");
                s.Tap(*at);
                return;
            }
    // Ride once the island is up: the vehicle is faster than any walk.
    if (!s.rode && s.sceneFrame > 30) {
        eng::Button* ride = s.places.rideButton.Get();
        eng::GameObject* vehicle = s.places.vehicle.Get();
        if (ride && ride->IsInteractable() && vehicle && !vehicle->activeSelf())
            if (auto at = ScreenCenter(*ride)) {
                s.Log("ride");
                s.Tap(*at);
                s.rode = true;
                return;
            }
    }
    if (s.frame % kThinkEvery == 0 || s.job == Job::None) s.Think();
    s.Act();
}

}  // namespace autoplay
