// Timed sequences: waits in game time, the frame they resume in, and how their owner's object ends them.
#include <memory>

#include "engine_fixture.h"

namespace hm::enginetest {
namespace {

using ::testing::ElementsAre;

// Counts coroutine frames that are still alive: a sequence's locals die with its frame.
struct Alive {
    // Shared, not owned by the component, so that a frame destroyed along with or after its
    // component still has a counter to lower.
    std::shared_ptr<int> counter;
    explicit Alive(std::shared_ptr<int> c) : counter(std::move(c)) { ++*counter; }
    ~Alive() { --*counter; }
    // A copy would lower the counter at its end without ever having raised it.
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
};

class Sequencer : public Component {
public:
    std::shared_ptr<int> live = std::make_shared<int>(0);
    // -1 means not resumed yet; frame counts start at 0, so it is never a real frame.
    std::int64_t resumedFrame = -1;
    int steps = 0;

    // The seconds are passed by value and so live in the coroutine's frame, while the members are
    // reached through the component, which must still exist whenever the body runs.
    Task Wait(float seconds) {
        Alive a(live);
        Trace().push_back("seq.begin");
        co_await WaitForSeconds{seconds};
        resumedFrame = Time::frameCount();
        Trace().push_back("seq.resumed");
    }
    Task EveryFrame(int n) {
        Alive a(live);
        for (int i = 0; i < n; ++i) {
            co_await WaitForNextFrame{};
            ++steps;
        }
    }
    Task HideSelfThenWait() {
        Alive a(live);
        co_await WaitForNextFrame{};
        gameObject()->SetActive(false);
        Trace().push_back("seq.after-hide");  // the running step finishes; the sequence ends at its next wait
        co_await WaitForNextFrame{};
        Trace().push_back("seq.never");
    }
    // The step goes on after Destroy as far as its next wait, and there the sequence ends.
    Task DestroySelfThenWait() {
        Alive a(live);
        co_await WaitForNextFrame{};
        Destroy(gameObject());
        co_await WaitForSeconds{0.5f};
        Trace().push_back("seq.never");
    }
    // Marks the update in the trace, so a test can see whether a sequence resumes before or after
    // it.
    void Update() override { Trace().push_back("x.Update"); }
};

class SequenceTest : public EngineTest {
protected:
    // The frame after the load gives the component its start and first update; clearing the trace
    // then leaves only what the test itself causes. Both pointers hold only while the object
    // lives, so tests that destroy it must not use them afterwards.
    void SetUp() override {
        EngineTest::SetUp();
        Load("Seq", [this] {
            obj = CreateObject("Owner");
            seq = obj->AddComponent<Sequencer>();
        });
        Frames(1);  // started
        Trace().clear();
    }
    GameObject* obj = nullptr;
    Sequencer* seq = nullptr;
};

TEST_F(SequenceTest, StartingRunsAtOnceUpToTheFirstWait) {
    seq->StartCoroutine(seq->Wait(1.0f));
    EXPECT_THAT(Trace(), ElementsAre("seq.begin"));
    EXPECT_EQ(*seq->live, 1);
}

// Five steps make 0.083 s, short of 0.1 s, and the sixth reaches it. The trace is cleared before
// that frame to leave just its own order: update first, then the sequence.
TEST_F(SequenceTest, WaitResumesAfterTheUpdatesOfTheFrameThatReachesItsTime) {
    seq->StartCoroutine(seq->Wait(0.1f));  // six steps of 1/60 s
    std::int64_t startFrame = Time::frameCount();
    Frames(5);
    EXPECT_EQ(seq->resumedFrame, -1);
    Trace().clear();
    Frames(1);
    EXPECT_EQ(seq->resumedFrame, startFrame + 6);
    EXPECT_THAT(Trace(), ElementsAre("x.Update", "seq.resumed"));
    EXPECT_EQ(*seq->live, 0) << "a finished sequence's frame is gone";
}

TEST_F(SequenceTest, ZeroWaitResumesNextFrame) {
    seq->StartCoroutine(seq->Wait(0.0f));
    EXPECT_EQ(seq->resumedFrame, -1);
    Frames(1);
    EXPECT_EQ(seq->resumedFrame, Time::frameCount());
}

// Three full steps use up 0.05 s. At half speed a frame adds 1/120 s, so the other 0.05 s takes
// six frames; the 600 frames at scale zero add nothing.
TEST_F(SequenceTest, WaitStandsStillAtTimeScaleZeroAndCountsOnlyGameTime) {
    seq->StartCoroutine(seq->Wait(0.1f));
    Frames(3);  // 0.05 s of game time
    Time::setTimeScale(0.0f);
    Frames(600);
    EXPECT_EQ(seq->resumedFrame, -1) << "never resumes while time stands still";
    Time::setTimeScale(0.5f);
    Frames(5);  // 5 * 1/120 s = 0.0417 s, short of the remaining 0.05 s
    EXPECT_EQ(seq->resumedFrame, -1);
    Frames(1);
    EXPECT_EQ(seq->resumedFrame, Time::frameCount());
}

// Whatever slack the comparison of times has for rounding, it must not treat a very short wait as
// over while the clock stands still.
TEST_F(SequenceTest, EvenATinyWaitNeedsTimeToPass) {
    Time::setTimeScale(0.0f);
    seq->StartCoroutine(seq->Wait(1e-7f));
    Frames(10);
    EXPECT_EQ(seq->resumedFrame, -1);
    Time::setTimeScale(1.0f);
    Frames(1);
    EXPECT_EQ(seq->resumedFrame, Time::frameCount());
}

// Starting runs only up to the first wait, hence 0 steps. Two frames give 2, and of the next five
// just one finds the loop unfinished.
TEST_F(SequenceTest, NextFrameWaitsRunWhateverTheTimeScale) {
    Time::setTimeScale(0.0f);
    seq->StartCoroutine(seq->EveryFrame(3));
    EXPECT_EQ(seq->steps, 0);
    Frames(2);
    EXPECT_EQ(seq->steps, 2);
    Frames(5);
    EXPECT_EQ(seq->steps, 3);
}

TEST_F(SequenceTest, HidingTheOwnersObjectEndsItsSequencesForGood) {
    seq->StartCoroutine(seq->Wait(0.1f));
    seq->StartCoroutine(seq->EveryFrame(100));
    Frames(2);
    obj->SetActive(false);
    EXPECT_EQ(*seq->live, 0) << "both frames destroyed at once";
    obj->SetActive(true);
    // Twenty frames are far more than the six the wait needed, so a sequence brought back by
    // showing the object would be noticed.
    Frames(20);
    EXPECT_EQ(seq->resumedFrame, -1);
    EXPECT_EQ(seq->steps, 2);
}

TEST_F(SequenceTest, HidingAParentEndsTheSequencesBelowIt) {
    GameObject* parent = CreateObject("Parent");
    obj->SetParent(parent);
    seq->StartCoroutine(seq->Wait(0.1f));
    parent->SetActive(false);
    EXPECT_EQ(*seq->live, 0);
}

TEST_F(SequenceTest, ASequenceMayHideItsOwnObject) {
    seq->StartCoroutine(seq->HideSelfThenWait());
    Frames(1);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(*seq->live, 0);
    obj->SetActive(true);
    Frames(3);
    EXPECT_THAT(Trace(), ::testing::Contains("seq.after-hide"));
    EXPECT_THAT(Trace(), ::testing::Not(::testing::Contains("seq.never")));
}

// The counter is copied out first because reading it through the component after the frame would
// touch a destroyed object. Sixty frames are a full second, twice the wait that must never finish.
TEST_F(SequenceTest, ASequenceMayDestroyItsOwnObject) {
    seq->StartCoroutine(seq->DestroySelfThenWait());
    auto live = seq->live;  // the component goes away with its object
    GameObject::Ref ref(obj);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(*live, 0);
    Frames(60);
    EXPECT_THAT(Trace(), ::testing::Not(::testing::Contains("seq.never")));
}

TEST_F(SequenceTest, DisablingTheComponentDoesNotEndItsSequences) {
    seq->StartCoroutine(seq->Wait(0.1f));
    seq->setEnabled(false);
    Frames(6);
    EXPECT_NE(seq->resumedFrame, -1);
}

// Not even the part before the first wait runs, so "seq.begin" is missing from the trace.
TEST_F(SequenceTest, AHiddenObjectCannotStartASequence) {
    obj->SetActive(false);
    seq->StartCoroutine(seq->Wait(0.0f));
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(*seq->live, 0);
}

TEST_F(SequenceTest, SceneSwitchEndsTheSequencesOfTheScene) {
    // Holds the counter past the switch, which destroys the component.
    auto live = seq->live;
    seq->StartCoroutine(seq->Wait(5.0f));
    SceneManager::Register("Other", [] {});
    SceneManager::LoadScene("Other");
    Frames(1);
    EXPECT_EQ(*live, 0);
}

}  // namespace
}  // namespace hm::enginetest
