// The engine's remembered answers stay right as the scene changes under them: the tag search after each
// kind of change, the walk over the top-level objects, and the store's change count.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/prefs.h"

namespace hm::enginetest {
namespace {

struct TagCase {
    const char* what;
    std::function<GameObject*(GameObject* oldest, GameObject* other)> change;  // returns the new answer
};

// Two tagged objects, the oldest found first; each change must show in the very next search.
TEST_F(EngineTest, TagSearchSeesEveryChangeAtOnce) {
    const std::vector<TagCase> cases = {
        {"the oldest hidden", [](GameObject* a, GameObject* b) { a->SetActive(false); return b; }},
        {"the oldest untagged", [](GameObject* a, GameObject* b) { a->setTag("Untagged"); return b; }},
        {"the oldest put under a hidden parent",
         [](GameObject* a, GameObject* b) {
             GameObject* box = CreateObject("Box");
             box->SetActive(false);
             a->SetParent(box);
             return b;
         }},
        {"the oldest destroyed", [](GameObject* a, GameObject* b) { Destroy(a); return b; }},
        {"both hidden",
         [](GameObject* a, GameObject* b) {
             a->SetActive(false);
             b->SetActive(false);
             return static_cast<GameObject*>(nullptr);
         }},
        {"a newer one tagged while the oldest is hidden",
         [](GameObject* a, GameObject* b) {
             a->SetActive(false);
             b->setTag("Untagged");
             GameObject* c = CreateObject("Late");
             c->setTag("Target");
             return c;
         }},
    };
    for (const TagCase& tc : cases) {
        Load(std::string("Lookup: ") + tc.what, [] {});
        GameObject* a = CreateObject("A");
        a->setTag("Target");
        GameObject* b = CreateObject("B");
        b->setTag("Target");
        ASSERT_EQ(FindWithTag("Target"), a) << tc.what;
        GameObject* expected = tc.change(a, b);
        EXPECT_EQ(FindWithTag("Target"), expected) << tc.what;
        Frames(1);
        EXPECT_EQ(FindWithTag("Target"), expected) << tc.what << ", a frame later";
    }
}

TEST_F(EngineTest, RootWalkVisitsWhatRootObjectsListsAndSkipsObjectsMadeOnTheWay) {
    CreateObject("One");
    GameObject* two = CreateObject("Two");
    CreateObject("Child", two);
    GameObject* gone = CreateObject("Gone");
    Destroy(gone);
    std::vector<GameObject*> walked;
    ForEachRootObject([&](GameObject* o) {
        walked.push_back(o);
        if (o == two) CreateObject("Made on the way");
    });
    std::vector<GameObject*> listed = RootObjects();
    listed.pop_back();  // the one made during the walk
    EXPECT_EQ(walked, listed);
    EXPECT_EQ(RootObjects().back()->name(), "Made on the way");
}

TEST_F(EngineTest, ChangeCountMovesOnlyWhenAStoredValueChanges) {
    const auto start = PlayerPrefs::ChangeCount();
    PlayerPrefs::SetInt("lookup.a", 3);
    EXPECT_EQ(PlayerPrefs::ChangeCount(), start + 1);
    PlayerPrefs::SetInt("lookup.a", 3);
    PlayerPrefs::GetInt("lookup.a");
    EXPECT_EQ(PlayerPrefs::ChangeCount(), start + 1) << "the same value again, and reads, change nothing";
    PlayerPrefs::SetString("lookup.b", "x");
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(PlayerPrefs::ChangeCount(), start + 3);
}

TEST_F(EngineTest, ChangeCountNeverComesBackAfterANewSessionsStore) {
    // What is worked out from stored values holds while the count stays the same: a new session whose store
    // makes as many changes must still show another count.
    PlayerPrefs::SetInt("lookup.a", 1);
    const auto first = PlayerPrefs::ChangeCount();
    engine::EngineConfig cfg;
    cfg.headless = true;
    engine::Engine::Instance().Init(cfg);
    EXPECT_EQ(PlayerPrefs::GetInt("lookup.a", 0), 0) << "a store kept in memory starts empty";
    PlayerPrefs::SetInt("lookup.a", 2);
    EXPECT_GT(PlayerPrefs::ChangeCount(), first);
}

struct Tool : Component {};
struct Hammer : Tool {};
struct Saw : Tool {};
struct Rope : Component {};
struct Lamp : Component {};
struct Bell : Component {};
struct Flag : Component {};

// Every look-up by type gives the first component of that kind in the order they were added, asked once
// or again, for more kinds than an object remembers at a time, and at once after a component is added.
TEST_F(EngineTest, ComponentLookUpsSeeEveryComponentAddedAtOnce) {
    GameObject* o = CreateObject("Shed");
    auto* rope = o->AddComponent<Rope>();
    auto ask = [o] {
        return std::vector<const void*>{o->GetComponent<Tool>(), o->GetComponent<Hammer>(), o->GetComponent<Saw>(),
                                        o->GetComponent<Rope>(), o->GetComponent<Lamp>(),  o->GetComponent<Bell>(),
                                        o->GetComponent<Flag>(), o->GetComponent<Probe>()};
    };
    using Answers = std::vector<const void*>;
    EXPECT_EQ(ask(), (Answers{nullptr, nullptr, nullptr, rope, nullptr, nullptr, nullptr, nullptr}));
    EXPECT_EQ(ask(), ask()) << "asked again";
    // Asked just before and just after an add, the answer changes at once.
    ASSERT_EQ(o->GetComponent<Tool>(), nullptr);
    auto* saw = o->AddComponent<Saw>();
    EXPECT_EQ(o->GetComponent<Tool>(), saw);
    EXPECT_EQ(ask(), (Answers{saw, nullptr, saw, rope, nullptr, nullptr, nullptr, nullptr}));
    ASSERT_EQ(o->GetComponent<Hammer>(), nullptr);
    auto* hammer = o->AddComponent<Hammer>();
    EXPECT_EQ(o->GetComponent<Hammer>(), hammer);
    ASSERT_EQ(o->GetComponent<Lamp>(), nullptr);
    auto* lamp = o->AddComponent<Lamp>();
    EXPECT_EQ(o->GetComponent<Lamp>(), lamp);
    auto* probe = o->AddComponent<Probe>();
    o->AddComponent<Rope>();
    const Answers all{saw, hammer, saw, rope, lamp, nullptr, nullptr, probe};
    EXPECT_EQ(ask(), all) << "the first of each kind, whatever came later";
    EXPECT_EQ(ask(), all);
    auto* bell = o->AddComponent<Bell>();
    auto* flag = o->AddComponent<Flag>();
    EXPECT_EQ(ask(), (Answers{saw, hammer, saw, rope, lamp, bell, flag, probe}));
    EXPECT_EQ(CreateObject("Empty")->GetComponent<Rope>(), nullptr) << "another object has its own";
}

// Two kinds asked for in turn, again and again, each see a component of their kind from the moment it
// is added, for every two of the kinds.
TEST_F(EngineTest, TwoKindsAskedForInTurnSeeEachComponentFromItsAdd) {
    using Ask = const void* (*)(const GameObject*);
    using Add = const void* (*)(GameObject*);
    struct Kind {
        const char* name;
        Ask ask;
        Add add;
    };
    const Kind kinds[] = {
        {"tool", [](const GameObject* g) -> const void* { return g->GetComponent<Tool>(); },
         [](GameObject* g) -> const void* { return static_cast<Tool*>(g->AddComponent<Hammer>()); }},
        {"rope", [](const GameObject* g) -> const void* { return g->GetComponent<Rope>(); },
         [](GameObject* g) -> const void* { return g->AddComponent<Rope>(); }},
        {"lamp", [](const GameObject* g) -> const void* { return g->GetComponent<Lamp>(); },
         [](GameObject* g) -> const void* { return g->AddComponent<Lamp>(); }},
        {"bell", [](const GameObject* g) -> const void* { return g->GetComponent<Bell>(); },
         [](GameObject* g) -> const void* { return g->AddComponent<Bell>(); }},
        {"flag", [](const GameObject* g) -> const void* { return g->GetComponent<Flag>(); },
         [](GameObject* g) -> const void* { return g->AddComponent<Flag>(); }},
        {"probe", [](const GameObject* g) -> const void* { return g->GetComponent<Probe>(); },
         [](GameObject* g) -> const void* { return g->AddComponent<Probe>(); }}};
    for (const Kind& first : kinds) {
        for (const Kind& second : kinds) {
            if (&first == &second) continue;
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            GameObject* o = CreateObject("Shed");
            for (int round = 0; round < 3; ++round) {
                ASSERT_EQ(first.ask(o), nullptr);
                ASSERT_EQ(second.ask(o), nullptr);
            }
            const void* one = first.add(o);
            EXPECT_EQ(first.ask(o), one);
            for (int round = 0; round < 3; ++round) {
                ASSERT_EQ(second.ask(o), nullptr);
                ASSERT_EQ(first.ask(o), one);
            }
            const void* two = second.add(o);
            EXPECT_EQ(second.ask(o), two);
            EXPECT_EQ(first.ask(o), one);
        }
    }
}

// A turned child's world angles follow every turn of it and of its parent, read once or again, back at
// a turn seen before, and after more turns than are remembered.
TEST_F(EngineTest, WorldAnglesFollowEveryTurnOfAnObjectAndItsParent) {
    GameObject* body = CreateObject("Body");
    GameObject* head = CreateObject("Head", body);
    auto expectWorld = [&](float bodyYaw, float headYaw, float headPitch) {
        body->localEulerAngles = Vec3{0, bodyYaw, 0};
        head->localEulerAngles = Vec3{headPitch, headYaw, 0};
        for (int read = 0; read < 2; ++read) {
            const Vec3 e = head->eulerAngles();
            EXPECT_NEAR(e.x, headPitch, 1e-3f) << bodyYaw << " " << headYaw << " " << headPitch;
            EXPECT_NEAR(e.y, std::fmod(bodyYaw + headYaw, 360.0f), 2e-3f) << bodyYaw << " " << headYaw << " " << headPitch;
            EXPECT_NEAR(e.z, 0.0f, 1e-3f);
        }
    };
    expectWorld(30, 40, 10);
    expectWorld(30, 40, 20);
    expectWorld(31, 40, 20);
    expectWorld(30, 40, 10);  // as at first
    for (int i = 0; i < 200; ++i) expectWorld(static_cast<float>(i), static_cast<float>(i % 7) * 5.0f, static_cast<float>(i % 11));
    expectWorld(30, 40, 10);
}

// The parts of two turned bodies stand where every turn of their body puts them, the turns written
// straight into the bodies' angles between reads, one body's turn after the other's, back at a turn seen
// before and with the body scaled.
TEST_F(EngineTest, WorldPositionsFollowEveryTurnOfTheirParents) {
    GameObject* bodies[2] = {CreateObject("Left"), CreateObject("Right")};
    GameObject* arms[2] = {CreateObject("Arm", bodies[0]), CreateObject("Arm", bodies[1])};
    bodies[0]->localPosition = Vec3{-5, 0, 2};
    bodies[1]->localPosition = Vec3{5, 1, -2};
    for (GameObject* arm : arms) arm->localPosition = Vec3{1, 0.5f, 0};
    struct Turns {
        float yaw[2];
        float scale;
    };
    const Turns table[] = {{{0, 0}, 1}, {{90, 0}, 1}, {{90, 30}, 1}, {{-45, 30}, 1}, {{0, 0}, 1}, {{90, 30}, 1}, {{90, 30}, 2}, {{180, -90}, 2}, {{180, -90}, 1}};
    for (const Turns& t : table) {
        for (int i = 0; i < 2; ++i) {
            bodies[i]->localEulerAngles = Vec3{0, t.yaw[i], 0};
            bodies[i]->localScale = Vec3{t.scale, t.scale, t.scale};
        }
        for (int read = 0; read < 2; ++read)
            for (int i = 0; i < 2; ++i) {
                const float yaw = t.yaw[i] * 3.14159265f / 180.0f;
                const Vec3 want = bodies[i]->localPosition + Vec3{std::cos(yaw), 0.5f, -std::sin(yaw)} * t.scale;
                const Vec3 got = arms[i]->position();
                SCOPED_TRACE(testing::Message() << "body " << i << " yaw " << t.yaw[i] << " scale " << t.scale);
                EXPECT_NEAR(got.x, want.x, 1e-4f);
                EXPECT_NEAR(got.y, want.y, 1e-4f);
                EXPECT_NEAR(got.z, want.z, 1e-4f);
                const Vec3 forward = arms[i]->forward();
                EXPECT_NEAR(forward.x, std::sin(yaw), 1e-4f);
                EXPECT_NEAR(forward.z, std::cos(yaw), 1e-4f);
            }
    }
}

// The tree's change count moves with every object made, destroyed or given another parent (or none),
// and stays where it was through moves, turns and parents set again to the same one.
TEST_F(EngineTest, TreeChangeCountMovesWithEveryChangeOfWhatLiesUnderWhat) {
    GameObject* yard = CreateObject("Yard");
    GameObject* shed = CreateObject("Shed", yard);
    GameObject* cart = CreateObject("Cart");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"an object made at the top", [] { CreateObject("Barrel"); }, true},
        {"an object made under another", [shed] { CreateObject("Rake", shed); }, true},
        {"an object put under another", [cart, shed] { cart->SetParent(shed); }, true},
        {"the same parent set again", [cart, shed] { cart->SetParent(shed); }, false},
        {"an object taken to the top", [cart] { cart->SetParent(nullptr); }, true},
        {"an object moved and turned",
         [shed] {
             shed->setPosition(Vec3{3, 0, 4});
             shed->setEulerAngles(Vec3{0, 90, 0});
             shed->localScale = Vec3{2, 2, 2};
         },
         false},
        {"an object hidden", [shed] { shed->SetActive(false); }, false},
        {"an object destroyed",
         [cart] {
             Destroy(cart);
             Frames(1);
         },
         true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = GameObject::TreeChanges();
        c.change();
        EXPECT_EQ(GameObject::TreeChanges() != before, c.counts) << c.what;
    }
}

}  // namespace
}  // namespace hm::enginetest
