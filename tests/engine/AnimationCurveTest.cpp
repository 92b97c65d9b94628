// Keyframed curves against hand-worked Hermite values, and reading them from scene data.
#include <gtest/gtest.h>

#include <limits>

#include "engine/AnimationCurve.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Checks curve evaluation, the ready-made curves, key ordering, reading from JSON and copying with
// an object. Sample() is the shared reference: its three keys are evaluated against worked values,
// and curves built, read or copied by other routes are compared with it. The holder component
// gives the curve a reflected field, so the registry can find a reader for it by name.
// ThrowingContext turns a read failure into an exception whose text starts with the path, which
// the bad-input table matches.
struct CurveHolderForTest : Component {
    AnimationCurve curve;
    template <class F> static void Reflect(F& f) { f("curve", &CurveHolderForTest::curve); }
};
// The comma expression registers the class while statics are initialised, before any test body
// runs; the read test finds the class by this exact string.
const bool kRegistered = (TypeRegistry::Get().Register<CurveHolderForTest>("CurveHolderForTest"), true);

// Scene-loader stand-in: failures throw with the path, as the loader reports them.
struct ThrowingContext : LoadContext {
    // Runs deferred work at once, since there is no later loading pass here to run it.
    void Defer(std::function<void()> f) override { f(); }
    GameObject* ResolvePath(const std::string&, GameObject*, const std::string&) override { return nullptr; }
    [[noreturn]] void Fail(const std::string& path, const std::string& expected) override {
        throw SceneError(path + ": expected " + expected);
    }
};

// (0, 0) leaving with slope 2; (2, 4) arriving with slope -1 and leaving flat; (3, 1) flat.
AnimationCurve Sample() { return AnimationCurve({{0, 0, 0, 2}, {2, 4, -1, 0}, {3, 1, 0, 0}}); }

}  // namespace

TEST(AnimationCurve, EvaluatesCubicHermiteBetweenKeys) {
    struct Case {
        float t, want;
        const char* why;
    };
    // v = h00 v0 + h10 dt m0 + h01 v1 + h11 dt m1, worked by hand.
    const Case cases[] = {
        {0.5f, 1.28125f, "first segment, quarter"},
        {1.0f, 2.75f, "first segment, middle"},
        {1.5f, 3.84375f, "first segment, three quarters"},
        {2.0f, 4.0f, "on a key"},
        {2.5f, 2.5f, "second segment uses the key's out slope, not its in slope"},
        {-1.0f, 0.0f, "before the first key: held"},
        {10.0f, 1.0f, "after the last key: held"},
    };
    const AnimationCurve c = Sample();
    for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.want, 1e-5f) << k.why;
}

TEST(AnimationCurve, PresetsAndEdgeCases) {
    const AnimationCurve lin = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_NEAR(lin.Evaluate(1.5f), 12.5f, 1e-5f);
    EXPECT_NEAR(lin.Evaluate(2.0f), 15.0f, 1e-5f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.75f), 0.84375f, 1e-6f);

    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    // With a single key there is no segment, so its slopes of 3 must not extrapolate: both sides
    // read 7.
    EXPECT_EQ(AnimationCurve({{1, 7, 3, 3}}).Evaluate(-5), 7.0f);
    EXPECT_EQ(AnimationCurve({{1, 7, 3, 3}}).Evaluate(5), 7.0f);
    // Both keys sit at time 2, and the first one's value is expected.
    EXPECT_EQ(AnimationCurve::Linear(2, 1, 2, 5).Evaluate(2), 1.0f) << "zero-length range: no division by zero";

    const float inf = std::numeric_limits<float>::infinity();
    // The infinite slope leaves the first key, so the value stays 1 through the segment and jumps
    // to 3 on reaching the second key.
    const AnimationCurve stepped({{0, 1, 0, inf}, {1, 3, 0, 0}});
    EXPECT_EQ(stepped.Evaluate(0.9f), 1.0f) << "an infinite tangent holds the value";
    EXPECT_EQ(stepped.Evaluate(1.0f), 3.0f);

    AnimationCurve built;
    built.AddKey({3, 1, 0, 0});
    built.AddKey({0, 0, 0, 2});
    built.AddKey({2, 4, -1, 0});
    EXPECT_EQ(built, Sample()) << "keys kept in time order whatever order they came in";
    EXPECT_EQ(AnimationCurve({{2, 4, -1, 0}, {3, 1, 0, 0}, {0, 0, 0, 2}}), Sample());
    EXPECT_FALSE(std::isnan(Sample().Evaluate(std::numeric_limits<float>::quiet_NaN())));
}

TEST(AnimationCurve, ReadFromSceneData) {
    ThrowingContext ctx;
    World world;
    auto* holder = world.CreateGameObject("h")->AddComponent<CurveHolderForTest>();
    const FieldInfo* field = TypeRegistry::Get().Find("CurveHolderForTest")->Field("curve");
    ASSERT_NE(field, nullptr);

    // The keys arrive out of order and the last has only two numbers, so equality with Sample()
    // needs both the sorting and the zero slopes filled in.
    field->read(*holder, Json::parse(R"({"keys": [[2, 4, -1, 0], [0, 0, 0, 2], [3, 1]]})"), ctx, "/objects/0/curve");
    EXPECT_EQ(holder->curve, Sample()) << "[t, v] is a flat key; keys are sorted";

    struct Bad {
        const char* json;
        const char* where;
    };
    const Bad bad[] = {
        {R"([[0, 1]])", "/c:"},
        {R"({})", "/c/keys:"},
        {R"({"keys": 3})", "/c/keys:"},
        {R"({"keys": [[0, 1, 2]]})", "/c/keys/0:"},
        {R"({"keys": [[0, 1], [1, "x"]]})", "/c/keys/1/1:"},
        {R"({"keys": [], "wrap": 1})", "/c/wrap:"},
    };
    for (const Bad& b : bad) {
        // Starts from a non-empty curve in each round, so a reader that stored keys before meeting
        // the bad one would show up in the comparison below.
        AnimationCurve c = Sample();
        try {
            FieldTraits<AnimationCurve>::Read(Json::parse(b.json), c, ctx, "/c");
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const SceneError& e) {
            // rfind from position 0 can match only at the start. The colon in each expected path
            // keeps "/c/keys:" from matching an error reported deeper, at "/c/keys/0:".
            EXPECT_EQ(std::string(e.what()).rfind(b.where, 0), 0u) << b.json << " -> " << e.what();
        }
        EXPECT_EQ(c, Sample()) << "a rejected curve leaves the field as it was";
    }
}

TEST(AnimationCurve, CopiedByInstantiate) {
    World world;
    GameObject* tpl = world.CreateGameObject("tpl");
    // Set after the component is added, so the copy must take the template's present value and not
    // a default, empty curve.
    tpl->AddComponent<CurveHolderForTest>()->curve = Sample();
    GameObject* copy = world.Instantiate(*tpl);
    EXPECT_EQ(copy->GetComponent<CurveHolderForTest>()->curve, Sample());
}
