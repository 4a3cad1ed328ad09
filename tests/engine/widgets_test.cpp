// Widgets: taps against clicks, setters that fire only on change, slider clamping, image cross-fades,
// and the audio record.
#include "engine_fixture.h"
#include "platform/ui.h"

namespace hm::enginetest {
namespace {

using ::testing::ElementsAre;

// Checks UI widgets and sound through what they report: each test drives one widget or the audio
// calls, then compares state and recorded notifications with what is expected. SetUp builds a
// small scene whose listeners append to two shared vectors, so the order and number of entries
// show which operations fired. GoogleTest makes a new fixture object for each test, so the vectors
// start empty. A test that checks two phases clears them in between. The fade tests advance time
// by frames, and the audio tests read the shared play record instead.
class WidgetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Load("Widgets", [this] {
            panel = CreateObject("Panel");
            button = CreateObject("Button", panel)->AddComponent<Button>();
            // Two listeners that push different names let the tests check both the count and the
            // order of the calls.
            button->onClick.AddListener("Menu.Play", [this] { calls.push_back("Menu.Play"); });
            button->onClick.AddListener("Menu.Sound", [this] { calls.push_back("Menu.Sound"); });
            toggle = CreateObject("Toggle", panel)->AddComponent<Toggle>();
            toggle->onValueChanged.AddListener("Settings.Mute", [this](bool on) { calls.push_back(on ? "on" : "off"); });
            dropdown = CreateObject("Dropdown", panel)->AddComponent<Dropdown>();
            dropdown->options = {"Low", "Medium", "High"};
            dropdown->captionText = CreateObject("Label", dropdown->gameObject())->AddComponent<Text>();
            dropdown->onValueChanged.AddListener("Settings.SetQuality",
                                                 [this](int i) { calls.push_back("q" + std::to_string(i)); });
            slider = CreateObject("Slider", panel)->AddComponent<Slider>();
            // Slider values are held to 1 through 5; the clamping cases below rely on these two
            // bounds.
            slider->minValue = 1.0f;
            slider->maxValue = 5.0f;
            slider->onValueChanged.AddListener("Settings.Sensitivity", [this](float v) { values.push_back(v); });
            image = CreateObject("Fade", panel)->AddComponent<Image>();
        });
        Frames(1);
    }
    // Filled in by the scene callback in SetUp, so they are valid only after Load has run; the
    // fixture never deletes them.
    GameObject* panel = nullptr;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    Dropdown* dropdown = nullptr;
    Slider* slider = nullptr;
    Image* image = nullptr;
    // Shared by the button, toggle and dropdown listeners, so a test using more than one of them
    // sees their entries interleaved in firing order.
    std::vector<std::string> calls;
    std::vector<float> values;
};

TEST_F(WidgetTest, ButtonRunsItsListenersInOrderAndNamesThem) {
    EXPECT_TRUE(button->Tap());
    EXPECT_THAT(calls, ElementsAre("Menu.Play", "Menu.Sound"));
    EXPECT_THAT(button->HandlerNames(), ElementsAre("Menu.Play", "Menu.Sound"));
}

// One combination of the three flags that decide a tap, with the result Tap should return; `what`
// becomes the test's name.
struct TapCase {
    const char* what;
    bool panelShown;
    bool buttonShown;
    bool interactable;
    bool tapReaches;
};

class ButtonTapTest : public WidgetTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(ButtonTapTest, TapNeedsAShownInteractableButtonButClickAlwaysRuns) {
    const TapCase& c = GetParam();
    panel->SetActive(c.panelShown);
    button->gameObject()->SetActive(c.buttonShown);
    button->interactable = c.interactable;
    EXPECT_EQ(button->Tap(), c.tapReaches);
    // A tap that gets through runs both listeners, giving two entries; a refused one must leave
    // none.
    EXPECT_EQ(calls.size(), c.tapReaches ? 2u : 0u);
    // Without this, the entries of a successful tap would mix with those of Click, which must run
    // both listeners whatever the flags say.
    calls.clear();
    button->Click();
    EXPECT_THAT(calls, ElementsAre("Menu.Play", "Menu.Sound"));
}

INSTANTIATE_TEST_SUITE_P(States, ButtonTapTest,
                         ::testing::Values(TapCase{"shown", true, true, true, true},
                                           TapCase{"not interactable", true, true, false, false},
                                           TapCase{"own flag off", true, false, true, false},
                                           TapCase{"parent hidden", false, true, true, false},
                                           TapCase{"hidden and disabled", false, false, false, false}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "not interactable" becomes "not_interactable".
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(WidgetTest, ToggleFiresOnlyWhenItsStateChanges) {
    ASSERT_TRUE(toggle->isOn());
    toggle->setIsOn(true);
    EXPECT_TRUE(calls.empty());
    toggle->setIsOn(false);
    toggle->setIsOn(false);
    // The silent change back to on leaves no entry, yet it makes the next tap a real change to
    // off. That tap adds the second "off"; the repeated setIsOn(false) added nothing.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->Tap());
    EXPECT_THAT(calls, ElementsAre("off", "off"));
    EXPECT_FALSE(toggle->isOn());
    toggle->interactable = false;
    EXPECT_FALSE(toggle->Tap());
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(WidgetTest, DropdownClampsShowsTheOptionAndFiresOnChange) {
    dropdown->setValue(0);
    EXPECT_TRUE(calls.empty()) << "already 0";
    EXPECT_EQ(dropdown->captionText->text, "Low");
    dropdown->setValue(2);
    dropdown->setValue(9);  // clamps to 2: no change
    // Clamps to 0, which differs from the current 2, so it fires with the clamped index: "q0", not
    // "q-3".
    dropdown->setValue(-3);
    EXPECT_THAT(calls, ElementsAre("q2", "q0"));
    // Skips the listeners but still updates the caption, so the call count stays at 2.
    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(dropdown->captionText->text, "Medium");
    EXPECT_EQ(dropdown->Value(), 1.0);
    EXPECT_EQ(calls.size(), 2u);
}

struct SliderCase {
    float set;
    float expected;
};

class SliderTest : public WidgetTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, ClampsFirstThenFiresOnChange) {
    // Starts every case from 3 without a record, so setting 3 is the case without a change, while
    // 9 becomes 5 and -1 becomes 1, each firing once.
    slider->SetValueWithoutNotify(3.0f);
    slider->setValue(GetParam().set);
    EXPECT_FLOAT_EQ(slider->value(), GetParam().expected);
    if (GetParam().expected == 3.0f) {
        EXPECT_TRUE(values.empty());
    } else {
        // Stops the test here if nothing fired, so that values[0] is not read from an empty
        // vector.
        ASSERT_EQ(values.size(), 1u);
        EXPECT_FLOAT_EQ(values[0], GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SliderTest,
                         ::testing::Values(SliderCase{2.5f, 2.5f}, SliderCase{3.0f, 3.0f}, SliderCase{9.0f, 5.0f},
                                           SliderCase{-1.0f, 1.0f}, SliderCase{5.0f, 5.0f}));

TEST_F(WidgetTest, SliderClampedToItsCurrentValueDoesNotFire) {
    slider->setValue(5.0f);
    values.clear();
    // 50 clamps to 5, the value already held. The comparison is made after clamping, so nothing
    // fires.
    slider->setValue(50.0f);
    EXPECT_TRUE(values.empty());
    slider->wholeNumbers = true;
    // With whole numbers on, 2.4 is stored as 2, and the listener receives the rounded value.
    slider->setValue(2.4f);
    EXPECT_THAT(values, ElementsAre(2.0f));
}

TEST_F(WidgetTest, CrossFadeRunsInGameTime) {
    image->SetAlpha(0.0f);
    image->CrossFadeAlpha(1.0f, 0.5f);
    // 15 frames at 1/60 s cover half of the 0.5 s fade, so alpha is halfway from 0 to 1.
    Frames(15);  // 0.25 s
    EXPECT_NEAR(image->renderedAlpha(), 0.5f, 1e-3);
    Time::setTimeScale(0.0f);
    // These 30 frames would be enough to finish the fade if it ran on real time.
    Frames(30);
    EXPECT_NEAR(image->renderedAlpha(), 0.5f, 1e-3) << "a frozen game holds the fade";
    Time::setTimeScale(1.0f);
    Frames(15);
    EXPECT_FLOAT_EQ(image->renderedAlpha(), 1.0f);
    Frames(5);
    EXPECT_FLOAT_EQ(image->renderedAlpha(), 1.0f) << "stays at the target";
}

TEST_F(WidgetTest, CrossFadeInRealTimeIgnoresTheTimeScale) {
    Time::setTimeScale(0.0f);
    // The last argument selects real time: 30 frames make up the full 0.5 s although the scale is
    // zero.
    image->CrossFadeAlpha(0.0f, 0.5f, true);
    Frames(30);
    EXPECT_FLOAT_EQ(image->renderedAlpha(), 0.0f);
}

TEST_F(WidgetTest, SetAlphaStopsARunningFade) {
    image->CrossFadeAlpha(0.0f, 1.0f);
    Frames(10);
    image->SetAlpha(0.8f);
    // Together with the first 10, these frames outlast the 1 s fade, so a fade still running would
    // have pulled alpha to 0.
    Frames(60);
    EXPECT_FLOAT_EQ(image->renderedAlpha(), 0.8f);
}

TEST_F(WidgetTest, AudioSourcePlaysOnAwakeAndEverySoundIsRecorded) {
    // The count is compared as a difference, so sounds played earlier do not matter.
    std::uint64_t before = Audio::playedCount();
    GameObject* o = CreateObject("Music");
    // Kept inactive while the source is set up, so that its clip and playOnAwake are in place
    // before it awakes.
    o->SetActive(false);
    auto* src = o->AddComponent<AudioSource>();
    src->clip = AudioClip{"music"};
    src->playOnAwake = true;
    src->loop = true;
    o->SetActive(true);  // awake at once: plays
    EXPECT_TRUE(src->isPlaying());
    src->PlayOneShot(AudioClip{"click"}, 0.5f);
    PlayClipAtPoint(AudioClip{"explosion"}, {1, 2, 3});
    PlayClipAtPoint(AudioClip{}, {});  // no clip: nothing
    ASSERT_EQ(Audio::playedCount(), before + 3);
    const auto& r = Audio::recent();
    // Guards the indexing from the end below: size() is unsigned, and subtracting 3 from a smaller
    // size would wrap around.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[r.size() - 3].clip, "music");
    EXPECT_TRUE(r[r.size() - 3].loop);
    EXPECT_FALSE(r[r.size() - 3].oneShot);
    EXPECT_EQ(r[r.size() - 2].clip, "click");
    EXPECT_FLOAT_EQ(r[r.size() - 2].volume, 0.5f);
    EXPECT_TRUE(r[r.size() - 2].oneShot);
    EXPECT_EQ(r.back().clip, "explosion");
}

TEST_F(WidgetTest, RecentSoundsKeepTheLast256) {
    for (int i = 0; i < 300; ++i) PlayClipAtPoint(AudioClip{"shot" + std::to_string(i)}, {});
    EXPECT_EQ(Audio::recent().size(), 256u);
    EXPECT_EQ(Audio::recent().back().clip, "shot299");
    // The oldest entries are dropped first: of shots 0 to 299, the last 256 begin at 300 - 256 =
    // 44.
    EXPECT_EQ(Audio::recent().front().clip, "shot44");
}

TEST_F(WidgetTest, AudioPauseHoldsAcrossSceneLoads) {
    Audio::setPaused(true);
    Load("Next", [] {});
    EXPECT_TRUE(Audio::paused());
    Audio::setPaused(false);
    EXPECT_FALSE(Audio::paused());
}

TEST_F(WidgetTest, AnimatorRecordsTheStatesPlayed) {
    auto* anim = panel->AddComponent<Animator>();
    anim->Play("Open");
    anim->Play("Close");
    EXPECT_EQ(anim->currentState(), "Close");
    EXPECT_THAT(anim->history(), ElementsAre("Open", "Close"));
}

}  // namespace
}  // namespace hm::enginetest
