// Copying a template subtree: references inside it point at the copies, those outside stay,
// only reflected fields travel, and the copies come up with their fields already set.
#include <gtest/gtest.h>

#include "engine/Reflect.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Copies small object trees with World::Instantiate and checks where each reference in the copy
// ends up. LinkForTest holds one reference of each kind under test, and its Reflect list decides
// which fields a copy receives. Build makes a three-level tree plus one object outside it, inside
// a BeginLoad/EndLoad pair, and returns raw pointers to the originals so that tests can compare
// them with what they find in the copy. The last test builds its own chains instead and copies
// them in several rounds.
struct LinkForTest : Component {
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<LinkForTest> peer;
    std::vector<Ref<GameObject>> list;
    int count = 0;
    // Left out of Reflect on purpose. Build sets it to 99 on the template, so a copy that still
    // shows the default 0 proves that the value did not travel.
    int notReflected = 0;
    bool awake = false, sawTargetInAwake = false;
    void Awake() override {
        awake = true;
        // Records the state of target at the moment Awake runs. A reference filled in later would
        // leave this false, which is how the tests tell the order of copying and waking.
        sawTargetInAwake = static_cast<bool>(target);
    }
    // Each call pairs a name with a member pointer. A field added to this struct reaches copies
    // when it is listed here too.
    template <class F> static void Reflect(F& f) {
        f("target", &LinkForTest::target);
        f("anchor", &LinkForTest::anchor);
        f("peer", &LinkForTest::peer);
        f("list", &LinkForTest::list);
        f("count", &LinkForTest::count);
    }
};
// Never passed to the TypeRegistry, so that copying an object that carries it fails.
struct UnregisteredForTest : Component {};
// The comma expression performs the registration while the program's globals are initialised,
// before any test runs, and then yields true for the constant.
const bool kRegistered = (TypeRegistry::Get().Register<LinkForTest>("LinkForTest"), true);

struct Template {
    GameObject* root;
    GameObject* a;
    GameObject* b;
    GameObject* outside;
    LinkForTest* rootLink;
    LinkForTest* aLink;
};

// root{Link} / a{Link} / b, plus an object outside the template.
Template Build(World& w) {
    Template t;
    w.BeginLoad();  // fields are set before anything comes up, as a scene file would
    t.outside = w.CreateGameObject("outside");
    t.root = w.CreateGameObject("root");
    // Parents are given as transforms. With b below a, the copy's objects are later found by the
    // paths "a" and "a/b".
    t.a = w.CreateGameObject("a", t.root->transform());
    t.b = w.CreateGameObject("b", t.a->transform());
    t.rootLink = t.root->AddComponent<LinkForTest>();
    t.aLink = t.a->AddComponent<LinkForTest>();
    t.rootLink->target = t.a;
    t.rootLink->anchor = t.b->transform();
    t.rootLink->peer = t.aLink;
    // Covers four outcomes in one list: a descendant, an object outside, the root that is being
    // copied, and an empty entry.
    t.rootLink->list = {t.b, t.outside, t.root, nullptr};
    t.rootLink->count = 7;
    t.rootLink->notReflected = 99;
    // The child's references run the other way, out of the template and up to its root, so a copy
    // that remapped only downward references would fail.
    t.aLink->target = t.outside;
    t.aLink->peer = t.rootLink;
    t.aLink->anchor = t.outside->transform();
    // Awake runs here on the originals, after all the fields above are set.
    w.EndLoad();
    return t;
}

}  // namespace

TEST(Instantiate, RemapsReferencesInsideTheCopyAndKeepsThoseOutside) {
    World w;
    Template t = Build(w);
    GameObject* copy = w.Instantiate(*t.root, Vec3(5, 0, 0), Identity());
    ASSERT_NE(copy, t.root);
    GameObject* ca = copy->transform()->Find("a")->gameObject();
    GameObject* cb = copy->transform()->Find("a/b")->gameObject();
    auto* cl = copy->GetComponent<LinkForTest>();
    auto* cal = ca->GetComponent<LinkForTest>();
    // Must stop the test on failure, because the table below dereferences both pointers.
    ASSERT_TRUE(cl && cal);

    // Object serves as the common base, so game objects, transforms and components can be compared
    // by address in one table.
    struct Case {
        const char* what;
        const Object* got;
        const Object* want;
    };
    const Case cases[] = {
        {"object inside", cl->target.Get(), ca},
        {"transform inside", cl->anchor.Get(), cb->transform()},
        {"component inside", cl->peer.Get(), cal},
        {"list: inside", cl->list[0].Get(), cb},
        {"list: outside stays", cl->list[1].Get(), t.outside},
        {"list: the root itself", cl->list[2].Get(), copy},
        {"list: empty stays empty", cl->list[3].Get(), nullptr},
        {"child to outside stays", cal->target.Get(), t.outside},
        {"child's transform outside stays", cal->anchor.Get(), t.outside->transform()},
        {"child to the root's component", cal->peer.Get(), cl},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(cl->count, 7);
    EXPECT_EQ(cl->notReflected, 0) << "only reflected fields are copied";
    EXPECT_TRUE(cl->sawTargetInAwake) << "fields are copied before the copies come up";
    EXPECT_EQ(t.rootLink->target.Get(), t.a) << "the template is untouched";
    EXPECT_EQ(copy->transform()->position(), Vec3(5, 0, 0));
    EXPECT_EQ(cb->transform()->parent(), ca->transform());
}

TEST(Instantiate, HiddenPartsStayHiddenAndComeUpWhenShown) {
    World w;
    Template t = Build(w);
    // Hidden after Build, so the original's component has already been awake. The copy must still
    // start out asleep.
    t.a->SetActive(false);
    GameObject* copy = w.Instantiate(*t.root);
    GameObject* ca = copy->transform()->Find("a")->gameObject();
    EXPECT_FALSE(ca->activeSelf());
    auto* cal = ca->GetComponent<LinkForTest>();
    // The copied target refers to the outside object and is not empty, so once Awake has run this
    // flag reads true.
    EXPECT_FALSE(cal->sawTargetInAwake) << "not awake yet";
    ca->SetActive(true);
    EXPECT_TRUE(cal->sawTargetInAwake);
}

TEST(Instantiate, DestroyedTemplatePartsAndUnregisteredComponents) {
    World w;
    Template t = Build(w);
    // Destroy only queues the removal, so t.b can still be dereferenced until the Frame call
    // below.
    w.Destroy(t.b);  // pending: not copied
    GameObject* copy = w.Instantiate(*t.root);
    EXPECT_EQ(copy->transform()->Find("a/b"), nullptr);
    // Since b was not copied, it has no counterpart in the copy, and the reference is kept as one
    // that leads outside.
    EXPECT_EQ(copy->GetComponent<LinkForTest>()->anchor.Get(), t.b->transform()) << "points at the original, still alive";
    // Finishes the queued removal, after which the reference to b's transform must read as empty.
    w.Frame(1 / 60.0f);
    EXPECT_FALSE(copy->GetComponent<LinkForTest>()->anchor) << "and reads empty once it is gone";

    // Placed on the child rather than the root, so the error text has to name the path /root/a.
    t.a->AddComponent<UnregisteredForTest>();
    // Counted after the first copy and the removal of b, so the comparison below covers just the
    // failing attempt.
    const size_t objects = w.ObjectCount();
    // A plain try block is used because the message is inspected as well. ADD_FAILURE is reached
    // only if nothing was thrown.
    try {
        w.Instantiate(*t.root);
        ADD_FAILURE() << "copying an unregistered component";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("/root/a"), std::string::npos) << e.what();
    }
    EXPECT_EQ(w.ObjectCount(), objects) << "a failed copy leaves no half-built copy in the scene";
    // If the failed copy had left the world in its loading state, Awake would be held back until
    // an EndLoad and the flag would still be false.
    auto* later = w.CreateGameObject("later")->AddComponent<LinkForTest>();
    EXPECT_FALSE(w.IsLoading()) << "nor the world loading";
    EXPECT_TRUE(later->awake) << "objects made afterwards come up at once";
}

// Copies made one after another (the same template twice, then a copy of a copy), of chains
// long and short: every reference inside lands on the same place in its own copy, never in an
// earlier copy or the template.
TEST(Instantiate, EachCopyMapsIntoItselfWhateverItsSize) {
    // With length 1 the root is also the last link, so each inside reference points into the same
    // object.
    for (int length : {1, 2, 40}) {
        World w;
        w.BeginLoad();
        GameObject* outside = w.CreateGameObject("outside");
        std::vector<GameObject*> chain;
        std::vector<LinkForTest*> links;
        for (int i = 0; i < length; i++) {
            // The parent argument is evaluated before push_back, so chain.back() is still the
            // previous node. The first node gets no parent.
            chain.push_back(w.CreateGameObject("n" + std::to_string(i), i ? chain.back()->transform() : nullptr));
            links.push_back(chain.back()->AddComponent<LinkForTest>());
        }
        // Each link points back at the root, forward at the next link (the last at itself), at
        // its own transform and at the object outside.
        for (int i = 0; i < length; i++) {
            links[i]->target = chain[0];
            // Clamped to the last index: with length 2, link 0 points at link 1 and link 1 points
            // at itself.
            links[i]->peer = links[std::min(i + 1, length - 1)];
            links[i]->anchor = chain[i]->transform();
            // The second entry mirrors the index. With length 40, link 0 refers to node 39 and
            // link 39 to node 0, so references run both up and down the chain.
            links[i]->list = {outside, chain[length - 1 - i]};
        }
        w.EndLoad();

        GameObject* source = chain[0];
        for (int round = 0; round < 3; round++) {
            GameObject* copy = w.Instantiate(*source);
            // Rebuilds the chain from the copy by following child 0 downward, which works because
            // each node has a single child. For length 1 the loop does not run.
            std::vector<GameObject*> got{copy};
            while (static_cast<int>(got.size()) < length) got.push_back(got.back()->transform()->GetChild(0)->gameObject());
            for (int i = 0; i < length; i++) {
                auto* l = got[i]->GetComponent<LinkForTest>();
                ASSERT_TRUE(l);
                const std::string at = "length " + std::to_string(length) + ", round " + std::to_string(round) +
                                       ", link " + std::to_string(i);
                EXPECT_EQ(l->target.Get(), copy) << at;
                EXPECT_EQ(l->peer.Get(), got[std::min(i + 1, length - 1)]->GetComponent<LinkForTest>()) << at;
                EXPECT_EQ(l->anchor.Get(), got[i]->transform()) << at;
                // Checked with ASSERT because the next lines index into the list.
                ASSERT_EQ(l->list.size(), 2u) << at;
                EXPECT_EQ(l->list[0].Get(), outside) << at;
                EXPECT_EQ(l->list[1].Get(), got[length - 1 - i]) << at;
            }
            if (round == 1) source = copy;  // the template twice, then a copy of the copy
        }
    }
}
