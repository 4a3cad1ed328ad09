// The engine's remembered answers stay right as the scene changes under them: the tag search after each
// kind of change, the walk over the top-level objects, and the store's change count.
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

}  // namespace
}  // namespace hm::enginetest
