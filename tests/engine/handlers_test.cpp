// Handler declarations: the name comes from the method written once, the call reaches that method, and
// a value widget either passes its value or runs a method that takes none.
#include "engine_fixture.h"
#include "platform/ui.h"

namespace hm::enginetest {
namespace {

using ::testing::ElementsAre;

// Shared by Panel and the free functions in Store, which have no object to record into. The static
// outlives a single test, so HandlerTest::SetUp clears it before the widgets are built.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Panel : public Component {
public:
    void Open() { Calls().push_back("Open"); }
    void Pick(int i) { Calls().push_back("Pick " + std::to_string(i)); }
    void Flag(bool on) { Calls().push_back(on ? "Flag on" : "Flag off"); }
    // std::to_string prints six decimals, so 3.0f is logged as "Scale 3.000000" while the
    // handler's name shows "Panel.Scale(3)". Expected calls and expected names therefore differ
    // for floats.
    void Scale(float f) { Calls().push_back("Scale " + std::to_string(f)); }
    void Go(const std::string& where) { Calls().push_back("Go " + where); }
};

// A handler of a base class's method, named after the class it is bound through.
class ShopPanel : public Panel {};

namespace Store {
void Wipe() { Calls().push_back("Wipe"); }
void Reset(const std::string& what) { Calls().push_back("Reset " + what); }
}  // namespace Store

class HandlerTest : public EngineTest {
protected:
    // The base SetUp has to come first, because it starts the engine that Load runs a frame on.
    // The builder runs within that frame, so the widget pointers are set by the time a test body
    // begins.
    void SetUp() override {
        EngineTest::SetUp();
        Calls().clear();
        Load("Handlers", [this] {
            GameObject* o = CreateObject("Panel");
            panel = o->AddComponent<Panel>();
            // A second component on the same object. Both classes log to the same Calls(), so the
            // binding class shows in the handler's name and not in the log.
            shop = o->AddComponent<ShopPanel>();
            button = CreateObject("Button", o)->AddComponent<Button>();
            toggle = CreateObject("Toggle", o)->AddComponent<Toggle>();
            dropdown = CreateObject("Dropdown", o)->AddComponent<Dropdown>();
            dropdown->options = {"Low", "Medium", "High"};
            slider = CreateObject("Slider", o)->AddComponent<Slider>();
        });
    }
    // These point at components made by the scene builder. The fixture doesn't delete them.
    Panel* panel = nullptr;
    ShopPanel* shop = nullptr;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    Dropdown* dropdown = nullptr;
    Slider* slider = nullptr;
};

struct ClickCase {
    const char* what;
    // A function rather than a ready handler, because the cases are built before a fixture exists.
    // The test passes in panel and shop once SetUp has created them.
    std::function<Handler(Panel*, ShopPanel*)> make;
    const char* name;
    const char* call;
};

// Googletest makes a new fixture for each case, so a case begins with its own scene and an empty
// call log.
class HandlerClickTest : public HandlerTest, public ::testing::WithParamInterface<ClickCase> {};

// ElementsAre matches the whole list, so a second listener or a repeated call fails the case as
// surely as a wrong name.
TEST_P(HandlerClickTest, IsNamedAfterTheMethodAndCallsIt) {
    button->onClick.AddListener(GetParam().make(panel, shop));
    button->Click();
    EXPECT_THAT(button->HandlerNames(), ElementsAre(GetParam().name));
    EXPECT_THAT(Calls(), ElementsAre(GetParam().call));
}

// Most rows name the handler after the argument it passes. The "shown argument" row separates the
// two: the name reads "Mission 7" while Pick receives 7.
INSTANTIATE_TEST_SUITE_P(
    Forms, HandlerClickTest,
    ::testing::Values(
        ClickCase{"plain", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Open); }, "Panel.Open", "Open"},
        ClickCase{"int", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Pick, 3); }, "Panel.Pick(3)", "Pick 3"},
        ClickCase{"negative int", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Pick, -12); },
                  "Panel.Pick(-12)", "Pick -12"},
        ClickCase{"bool", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Flag, false); }, "Panel.Flag(false)",
                  "Flag off"},
        ClickCase{"whole float", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Scale, 3.0f); },
                  "Panel.Scale(3)", "Scale 3.000000"},
        ClickCase{"float", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Scale, 0.1f); }, "Panel.Scale(0.1)",
                  "Scale 0.100000"},
        ClickCase{"int to a float", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Scale, 5); },
                  "Panel.Scale(5)", "Scale 5.000000"},
        ClickCase{"text", [](Panel* p, ShopPanel*) { return HM_HANDLER(p, Panel, Go, std::string("Mission 7")); },
                  "Panel.Go(Mission 7)", "Go Mission 7"},
        ClickCase{"shown argument",
                  [](Panel* p, ShopPanel*) { return HM_METHOD(Panel, Pick).OnShowing("Mission 7", p, 7); },
                  "Panel.Pick(Mission 7)", "Pick 7"},
        ClickCase{"base method", [](Panel*, ShopPanel* s) { return HM_HANDLER(s, ShopPanel, Open); },
                  "ShopPanel.Open", "Open"},
        ClickCase{"free function", [](Panel*, ShopPanel*) { return HM_FUNCTION(Store, Wipe).On(); }, "Store.Wipe",
                  "Wipe"},
        ClickCase{"free function with argument",
                  [](Panel*, ShopPanel*) { return HM_FUNCTION(Store, Reset).On("MainMenu"); },
                  "Store.Reset(MainMenu)", "Reset MainMenu"}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
        // Googletest accepts only letters, digits and underscores in a case name, so "negative
        // int" becomes "negative_int". The names must also be unique, so two rows can't share the
        // same text.
        std::string n = info.param.what;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(HandlerTest, TheBoundArgumentIsKeptFromTheDeclaration) {
    std::string where = "Mission 1";
    button->onClick.AddListener(HM_HANDLER(panel, Panel, Go, where));
    where = "Mission 2";
    // The variable already reads "Mission 2" here. The handler still passes "Mission 1", so
    // changing a local after binding has no effect on it.
    button->Click();
    EXPECT_THAT(button->HandlerNames(), ElementsAre("Panel.Go(Mission 1)"));
    EXPECT_THAT(Calls(), ElementsAre("Go Mission 1"));
}

TEST_F(HandlerTest, TheNameAloneIsTheNameTheBindingCarries) {
    button->onClick.AddListener(HM_HANDLER(panel, Panel, Flag, true));
    button->onClick.AddListener(HM_HANDLER(panel, Panel, Open));
    // Name() needs no object, so code without a Panel can still work out the name to look for in
    // HandlerNames().
    EXPECT_THAT(button->HandlerNames(),
                ElementsAre(HM_METHOD(Panel, Flag).Name(true), HM_METHOD(Panel, Open).Name()));
    // The check above compares two generated names, which could both be wrong in the same way.
    // This literal fixes the actual format.
    EXPECT_EQ(HM_METHOD(Panel, Flag).Name(true), "Panel.Flag(true)");
}

TEST_F(HandlerTest, AValueWidgetRunsAMethodWithoutAParameterOnEveryChange) {
    toggle->onValueChanged.AddListener(HM_HANDLER(panel, Panel, Open));
    slider->onValueChanged.AddListener(HM_HANDLER(panel, Panel, Pick, 2));
    // The toggle starts switched on, so this already counts as a change. Together with the switch
    // back on it gives the two "Open" entries.
    toggle->setIsOn(false);
    toggle->setIsOn(true);
    toggle->setIsOn(true);  // no change: no call
    // The handler keeps its bound 2 and drops the slider's 0.5, hence "Pick 2".
    slider->setValue(0.5f);
    EXPECT_THAT(toggle->HandlerNames(), ElementsAre("Panel.Open"));
    EXPECT_THAT(slider->HandlerNames(), ElementsAre("Panel.Pick(2)"));
    EXPECT_THAT(Calls(), ElementsAre("Open", "Open", "Pick 2"));
}

TEST_F(HandlerTest, AValueHandlerReceivesTheWidgetsValue) {
    dropdown->onValueChanged.AddListener(HM_VALUE_HANDLER(panel, Panel, Pick));
    toggle->onValueChanged.AddListener(HM_VALUE_HANDLER(panel, Panel, Flag));
    slider->onValueChanged.AddListener(HM_VALUE_HANDLER(panel, Panel, Scale));
    dropdown->setValue(2);
    toggle->setIsOn(false);
    slider->setValue(0.25f);
    // No argument in parentheses here, unlike "Panel.Pick(2)", since the value isn't known until
    // the widget changes.
    EXPECT_THAT(dropdown->HandlerNames(), ElementsAre("Panel.Pick"));
    EXPECT_THAT(toggle->HandlerNames(), ElementsAre("Panel.Flag"));
    EXPECT_THAT(slider->HandlerNames(), ElementsAre("Panel.Scale"));
    // One shared log also checks the order across widgets: handlers run inside the setter, in the
    // order the three setters were called.
    EXPECT_THAT(Calls(), ElementsAre("Pick 2", "Flag off", "Scale 0.250000"));
}

}  // namespace
}  // namespace hm::enginetest
