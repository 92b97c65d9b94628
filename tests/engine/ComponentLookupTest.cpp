// Finding components by a base class: the answer per component class is remembered, so it must
// stay right for every object of the class, through bases at an offset, and for classes that are
// not the one asked for. And the world's list keeps creation order as objects go.
#include <gtest/gtest.h>

#include "engine/World.h"

using namespace eng;

namespace {

struct Listener {
    virtual ~Listener() = default;
    virtual int Heard() const = 0;
    int heard = 0;
};
// The component part sits after another base, so each cast moves the pointer.
struct Tally {
    virtual ~Tally() = default;
    long counts[3] = {1, 2, 3};
};
struct Base : Component {
    int value = 0;
};
struct Derived : Tally, Base, Listener {
    int Heard() const override { return heard; }
};
struct Other : Base {};
struct Plain : Component {};

}  // namespace

TEST(ComponentLookupTest, BaseClassLookupsFindTheRightObjectEveryTime) {
    World world;
    // Several objects of each class, looked up in turn, so the later ones are answered from what
    // the first lookup learnt.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 4; i++) {
        GameObject* a = world.CreateGameObject("derived");
        GameObject* b = world.CreateGameObject("other");
        GameObject* c = world.CreateGameObject("plain");
        a->AddComponent<Plain>();
        Derived* d = a->AddComponent<Derived>();
        d->value = 10 + i;
        d->heard = 20 + i;
        b->AddComponent<Other>()->value = 30 + i;
        c->AddComponent<Plain>();
        objects.insert(objects.end(), {a, b, c});
    }
    for (int round = 0; round < 2; round++)
        for (size_t k = 0; k < objects.size(); k += 3) {
            const int i = static_cast<int>(k / 3);
            GameObject* a = objects[k];
            GameObject* b = objects[k + 1];
            GameObject* c = objects[k + 2];
            Derived* d = a->GetComponent<Derived>();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(static_cast<Component*>(d), a->components()[2].get());
            ASSERT_EQ(a->GetComponent<Base>(), static_cast<Base*>(d));
            EXPECT_EQ(a->GetComponent<Base>()->value, 10 + i);
            Listener* l = ComponentCast<Listener>(a->components()[2].get());
            ASSERT_EQ(l, static_cast<Listener*>(d));
            EXPECT_EQ(l->Heard(), 20 + i);
            EXPECT_EQ(ComponentCast<Listener>(a->components()[1].get()), nullptr);

            EXPECT_EQ(b->GetComponent<Derived>(), nullptr);
            ASSERT_NE(b->GetComponent<Base>(), nullptr);
            EXPECT_EQ(b->GetComponent<Base>()->value, 30 + i);
            EXPECT_EQ(ComponentCast<Listener>(b->components()[1].get()), nullptr);

            EXPECT_EQ(c->GetComponent<Base>(), nullptr);
            EXPECT_NE(c->GetComponent<Plain>(), nullptr);
            EXPECT_EQ(a->GetComponents<Component>().size(), 3u);
        }
    EXPECT_EQ(world.FindObjectsOfType<Base>().size(), 8u);
    EXPECT_EQ(world.FindObjectsOfType<Derived>().size(), 4u);
}

TEST(ComponentLookupTest, TheWorldKeepsCreationOrderAsObjectsGo) {
    World world;
    std::vector<GameObject*> made;
    for (int i = 0; i < 12; i++) made.push_back(world.CreateGameObject(std::to_string(i)));
    // A child made late under an early parent goes with it.
    GameObject* child = world.CreateGameObject("child", made[2]->transform());
    auto names = [&] {
        std::string s;
        for (auto& go : world.objects()) s += go->name + " ";
        return s;
    };
    struct Step {
        std::vector<int> destroy;
        bool child;
        const char* left;
    };
    const Step steps[] = {
        {{11}, false, "0 1 2 3 4 5 6 7 8 9 10 child "},
        {{5, 1}, false, "0 2 3 4 6 7 8 9 10 child "},
        {{}, true, "0 2 3 4 6 7 8 9 10 "},
        {{0, 10}, false, "2 3 4 6 7 8 9 "},
        {{2}, false, "3 4 6 7 8 9 "},
    };
    for (const Step& s : steps) {
        for (int i : s.destroy) world.Destroy(made[static_cast<size_t>(i)]);
        if (s.child) world.Destroy(child);
        world.Frame(1.0f / 60);
        EXPECT_EQ(names(), s.left);
    }
    GameObject* late = world.CreateGameObject("late");
    world.DestroyImmediate(made[3]);
    EXPECT_EQ(names(), "4 6 7 8 9 late ");
    world.Destroy(late);
    world.Destroy(made[9]);
    world.Frame(1.0f / 60);
    EXPECT_EQ(names(), "4 6 7 8 ");
}
