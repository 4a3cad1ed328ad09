// Object lifecycle: awake, start, update and destroy as the game relies on them.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/gui.h"

namespace hm::enginetest {
namespace {

using ::testing::ElementsAre;

// A component whose Awake reports a field its builder wires after AddComponent.
class Wired : public Component {
public:
    int wiredValue = 0;
    // Starts at -1 so a component that never woke can be told from one that woke before wiring and
    // saw 0.
    int seenAtAwake = -1;
    void Awake() override { seenAtAwake = wiredValue; }
};

TEST_F(EngineTest, SceneLoadAwakesEverythingBeforeAnyStartAndUpdatesInCreationOrder) {
    Wired* wired = nullptr;
    // The lambda may capture locals by reference because Load runs the builder before it returns.
    Load("LifeScene", [&] {
        GameObject* a = CreateObject("A");
        AddProbe(a, "a");
        GameObject* b = CreateObject("B", a);
        AddProbe(b, "b");
        // Wired writes nothing to the trace, so C is missing from the expected lists below.
        wired = CreateObject("C")->AddComponent<Wired>();
        wired->wiredValue = 42;
        AddProbe(a, "a2");  // added later to an earlier object: later in the update order
    });
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LifeScene");
    EXPECT_EQ(wired->seenAtAwake, 42) << "awake must run after the builder has wired the fields";
    EXPECT_THAT(Trace(), ElementsAre("a.Awake", "b.Awake", "a2.Awake")) << "no start in the switching frame";
    Trace().clear();
    Frames(2);
    // All three starts come before the first update, and the second frame adds updates alone. a2
    // sits on A but comes after b, so the order follows when components were added and not the
    // tree.
    EXPECT_THAT(Trace(), ElementsAre("a.Start", "b.Start", "a2.Start", "a.Update", "b.Update", "a2.Update",
                                     "a.Update", "b.Update", "a2.Update"));
}

TEST_F(EngineTest, HiddenObjectWakesWhenFirstShownAndStartsTheNextFrame) {
    GameObject* panel = nullptr;
    Load("HiddenScene", [&] {
        panel = CreateObject("Panel");
        AddProbe(CreateObject("Inner", panel), "inner");
        // Hidden while the builder is still running, before the scene's awake pass, so Inner is
        // passed over along with its parent.
        panel->SetActive(false);
        AddProbe(CreateObject("Shower"), "shower");
    });
    Frames(3);
    EXPECT_TRUE(TraceOf("inner").empty()) << "a hidden object neither wakes nor starts";

    Trace().clear();
    panel->SetActive(true);  // between frames, like a handler
    EXPECT_THAT(TraceOf("inner"), ElementsAre("inner.Awake")) << "awake comes at once when first shown";
    Frames(1);
    // The trace wasn't cleared after the awake, so the list is cumulative. Start and the first
    // update share one frame.
    EXPECT_THAT(TraceOf("inner"), ElementsAre("inner.Awake", "inner.Start", "inner.Update"));

    // Hiding and showing again never wakes or starts it twice.
    panel->SetActive(false);
    Frames(1);
    panel->SetActive(true);
    Frames(1);
    // Of the two frames just run, the object was hidden in the first, so one update is added and
    // not two.
    EXPECT_THAT(TraceOf("inner"), ElementsAre("inner.Awake", "inner.Start", "inner.Update", "inner.Update"));
}

// Shows `target` from inside its own update, mid-frame.
class ShowLater : public Component {
public:
    GameObject* target = nullptr;
    void Update() override {
        // The activeSelf check makes this a single SetActive call, as later updates find the
        // target already shown.
        if (target && !target->activeSelf()) target->SetActive(true);
    }
};

TEST_F(EngineTest, ObjectShownDuringAFrameStartsAtTheNextFrame) {
    GameObject* target = nullptr;
    Load("MidFrame", [&] {
        target = CreateObject("Target");
        AddProbe(target, "t");
        // Hidden before the awake pass, so the target's first awake is left for ShowLater to
        // cause.
        target->SetActive(false);
        CreateObject("Shower")->AddComponent<ShowLater>()->target = target;
    });
    Trace().clear();
    Frames(1);  // ShowLater starts and, in its first update, shows the target
    // Awake runs inside the SetActive call, but this frame's starts are already over, so Start and
    // Update wait for the next frame.
    EXPECT_THAT(TraceOf("t"), ElementsAre("t.Awake"));
    Frames(1);
    EXPECT_THAT(TraceOf("t"), ElementsAre("t.Awake", "t.Start", "t.Update"));
}

// Creates an object with a probe in its first update.
class Spawner : public Component {
public:
    void Update() override {
        if (done) return;
        done = true;
        AddProbe(CreateObject("Spawned"), "spawned");
        // Written straight after the object is made. Had Awake run inside CreateObject or
        // AddComponent, an awake entry would come before this one in the trace.
        Trace().push_back("spawner.created");
    }
    bool done = false;
};

TEST_F(EngineTest, ObjectCreatedDuringAFrameWakesBeforeTheNextFramesStarts) {
    Load("Spawn", [] { CreateObject("Spawner")->AddComponent<Spawner>(); });
    Trace().clear();
    Frames(1);
    EXPECT_THAT(Trace(), ElementsAre("spawner.created"));
    Frames(1);
    // The delayed awake also gives AddProbe time to set the label. An immediate one would have
    // been logged as ".Awake" with no name.
    EXPECT_THAT(Trace(), ElementsAre("spawner.created", "spawned.Awake", "spawned.Start", "spawned.Update"));
}

TEST_F(EngineTest, UpdatesRunAtTimeScaleZeroAndSkipDisabledComponents) {
    Probe* p = nullptr;
    Probe* off = nullptr;
    Load("Frozen", [&] {
        GameObject* o = CreateObject("O");
        p = AddProbe(o, "p");
        off = AddProbe(o, "off");
        off->setEnabled(false);
    });
    Time::setTimeScale(0.0f);
    Frames(3);
    // One update for each of the three frames. The frame inside Load adds none, because the scene
    // switches at its end.
    EXPECT_EQ(p->updates, 3);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), kStep);
    EXPECT_EQ(off->updates, 0);
    EXPECT_FALSE(off->started()) << "a disabled component does not start";
    off->setEnabled(true);
    // Enabled between frames, so the component gets its start and its first update in the same
    // frame.
    Frames(1);
    EXPECT_TRUE(off->started());
    EXPECT_EQ(off->updates, 1);
}

TEST_F(EngineTest, DestroyHidesAtOnceAndRemovesAtTheFrameEnd) {
    GameObject* victim = nullptr;
    Load("Doom", [&] {
        victim = CreateObject("Victim");
        AddProbe(CreateObject("Child", victim), "child");
    });
    Frames(1);
    // The raw pointers must not be used once the objects are removed at the frame end. These
    // references turn false instead, which lets the test check for removal.
    GameObject::Ref ref(victim);
    GameObject::Ref childRef(victim->children()[0]);
    Destroy(victim);
    EXPECT_TRUE(victim->destroyed());
    EXPECT_FALSE(childRef->activeInHierarchy()) << "hidden at once, with its subtree";
    // A destroyed object can't be found by path even though it still exists until the frame ends.
    EXPECT_EQ(FindByPath("Victim"), nullptr);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    Trace().clear();
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_THAT(Trace(), ElementsAre("child.OnDestroy")) << "no update after Destroy, OnDestroy at the end";
    // Victim was the scene's sole root, so nothing may remain.
    EXPECT_TRUE(RootObjects().empty());
}

TEST_F(EngineTest, InstantiateWakesTheCopyBeforeReturningAndPlacesIt) {
    // The builder creates its objects under the parent it is given and returns the root, which
    // Instantiate then places.
    ObjectTemplate tmpl{"Crate", [](GameObject* parent) {
                            GameObject* root = CreateObject("Crate", parent);
                            AddProbe(CreateObject("Lid", root), "lid");
                            return root;
                        }};
    Load("Tmpl", [] {});
    GameObject* holder = CreateObject("Holder");
    // The offset tells world placement from local: the copy is asked for at x = 1 and must read 1,
    // where a local placement would read 11.
    holder->localPosition = {10, 0, 0};
    GameObject* copy = Instantiate(tmpl, {1, 2, 3}, {0, 90, 0}, holder);
    ASSERT_NE(copy, nullptr);
    // No frame has run since the call, so the awake came from Instantiate itself, after the
    // builder had set the label.
    EXPECT_THAT(Trace(), ElementsAre("lid.Awake"));
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_NEAR(copy->position().x, 1, 1e-4);
    EXPECT_NEAR(copy->position().y, 2, 1e-4);
    EXPECT_NEAR(copy->position().z, 3, 1e-4);
    EXPECT_NEAR(copy->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(FindByPath("Holder/Crate/Lid"), copy->children()[0]);
}

// Probe sits in hm::enginetest and Wired in an unnamed namespace inside it, so both kinds of
// prefix have to be dropped.
TEST_F(EngineTest, TypeNameIsTheClassNameWithoutNamespaces) {
    Load("Names", [] {});
    GameObject* o = CreateObject("O");
    EXPECT_EQ(o->AddComponent<Probe>()->TypeName(), "Probe");
    EXPECT_EQ(o->AddComponent<Wired>()->TypeName(), "Wired");
}

TEST_F(EngineTest, PauseNoticeReachesShownComponentsOnly) {
    struct PauseProbe : Component {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    PauseProbe* shown = nullptr;
    PauseProbe* hidden = nullptr;
    Load("Pause", [&] {
        shown = CreateObject("Shown")->AddComponent<PauseProbe>();
        GameObject* h = CreateObject("Hidden");
        hidden = h->AddComponent<PauseProbe>();
        h->SetActive(false);
    });
    Frames(1);
    engine::Engine::Instance().SendApplicationPause(true);
    engine::Engine::Instance().SendApplicationPause(false);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(shown->seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(hidden->seen.empty());
}

// Draws a label under its own name; counts nothing else.
class GuiProbe : public Component {
public:
    void OnGUI(ImmediateGui& gui) override { gui.Label(gameObject()->name()); }
};

// Stands in for a real GUI: it keeps the label texts in call order, reports no button as pressed
// and hands text fields back unedited.
class RecordingGui : public ImmediateGui {
public:
    std::vector<std::string> labels;
    // The view may not outlive the call, so the text is copied into a string.
    void Label(std::string_view text) override { labels.emplace_back(text); }
    bool Button(std::string_view) override { return false; }
    std::string TextField(std::string_view text) override { return std::string(text); }
    void BeginHorizontal() override {}
    void EndHorizontal() override {}
};

TEST_F(EngineTest, DrawGuiReachesShownEnabledComponentsInUpdateOrder) {
    Load("Gui", [] {
        CreateObject("First")->AddComponent<GuiProbe>();
        GameObject* hidden = CreateObject("Hidden");
        hidden->AddComponent<GuiProbe>();
        hidden->SetActive(false);
        CreateObject("Off")->AddComponent<GuiProbe>()->setEnabled(false);
        CreateObject("Last")->AddComponent<GuiProbe>();
    });
    RecordingGui gui;
    // No frame has run since the scene switched, so these components haven't started yet. Drawing
    // depends on being shown and enabled, not on Start.
    engine::Engine::Instance().DrawGui(gui);
    EXPECT_THAT(gui.labels, ElementsAre("First", "Last"));
}

TEST_F(EngineTest, MovingUnderAShownParentWakesAndUnderAHiddenOneHides) {
    GameObject* shown = nullptr;
    GameObject* hidden = nullptr;
    GameObject* wanderer = nullptr;
    Load("Moves", [&] {
        shown = CreateObject("Shown");
        hidden = CreateObject("Hidden");
        hidden->SetActive(false);
        wanderer = CreateObject("Wanderer", hidden);
        AddProbe(wanderer, "w");
    });
    EXPECT_TRUE(TraceOf("w").empty());
    // Wanderer's own active flag is never touched in this test; moving it out from under the
    // hidden parent is enough to wake it at once.
    wanderer->SetParent(shown);
    EXPECT_THAT(TraceOf("w"), ElementsAre("w.Awake"));
    EXPECT_EQ(wanderer->Path(), "Shown/Wanderer");
    Frames(1);
    wanderer->SetParent(hidden);
    EXPECT_FALSE(wanderer->activeInHierarchy());
    Frames(2);
    // The one update comes from the frame spent under Shown. The two frames under Hidden add
    // nothing.
    EXPECT_THAT(TraceOf("w"), ElementsAre("w.Awake", "w.Start", "w.Update"));
}

TEST_F(EngineTest, AllObjectsListsTheTreeDepthFirstInCreationOrder) {
    Load("Tree", [] {
        GameObject* a = CreateObject("A");
        // Made before A1 and A2, yet listed last: creation order ranks siblings, and A's whole
        // subtree comes before B.
        CreateObject("B");
        GameObject* a1 = CreateObject("A1", a);
        CreateObject("A1x", a1);
        CreateObject("A2", a);
    });
    std::vector<std::string> paths;
    for (GameObject* o : engine::Engine::Instance().AllObjects()) paths.push_back(o->Path());
    EXPECT_THAT(paths, ElementsAre("A", "A/A1", "A/A1/A1x", "A/A2", "B"));
}

}  // namespace
}  // namespace hm::enginetest
