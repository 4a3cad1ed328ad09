// Every authored screen, in every language, at the screen shapes of phones, tablets and monitors: no label
// overruns its rect or lies over a neighbour's icon, text or control, and no widget leaves the screen. The
// screens are reached by a runner script; its `screenshot NAME` lines mark where the layout is checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Runner.h"
#include "app/render/TextFit.h"
#include "engine/engine.h"
#include "localisation/Localisation.h"
#include "platform/layout.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/Game.h"
#include "support/runner_harness.h"

namespace hm {
namespace {

// Plays a scripted walk through the game without a display and inspects the live widgets at each
// screenshot mark. The runner hands each mark to a driver, and the two drivers here save no
// picture: one collects general faults at five screen shapes, the other compares listed widgets
// with a predicted rect. Both change the shared screen size and set it back to the reference
// canvas before the walk goes on. Faults are gathered as text and reported together, so one run
// shows them all. The engine and the language table are also shared, so each test sets them up
// anew and shuts the engine down at its end.
struct Screen {
    const char* name;
    int w, h;
};
// The two wide shapes stretch the canvas sideways, to 1560 and 1680 by 720. The last two stretch
// it downwards, to 1280 by 960 and 1280 by 1280, so anchors are tried in both directions.
constexpr Screen kScreens[] = {
    {"16:9", 1280, 720}, {"19.5:9", 2340, 1080}, {"21:9", 2520, 1080}, {"4:3", 1024, 768}, {"1:1", 1080, 1080},
};
// The spelling must match what SystemLanguageName returns, since the test compares the two.
constexpr const char* kLanguages[] = {"English", "Russian", "German", "French", "Spanish", "Portuguese"};

// In canvas units. It keeps rounding and edges that merely touch from counting as faults.
constexpr float kSlack = 0.5f;

// True only when the rects cut into each other by more than the slack on both axes. If one ends at
// x 10, a neighbour starting at 9.6 is let pass and one starting at 9 is not.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w - kSlack && b.x < a.x + a.w - kSlack && a.y < b.y + b.h - kSlack && b.y < a.y + a.h - kSlack;
}

std::string Str(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ", " << r.w << "x" << r.h << ")";
    return s.str();
}

// A control counts even when it has no picture, because a label over it would still cover
// something that can be tapped. Disabled components are passed over.
bool Control(const GameObject& o) {
    for (auto& c : o.components())
        if (c->enabled() && (dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get()) ||
                             dynamic_cast<Dropdown*>(c.get()) || dynamic_cast<Slider*>(c.get())))
            return true;
    return false;
}

// Gives null for a label that nobody can see: disabled, empty or fully transparent. Callers can
// then use the result both as a test and as the text.
const Text* ShownText(const GameObject& o) {
    auto* t = o.GetComponent<Text>();
    return t && t->enabled() && !t->text.empty() && t->color.a > 0.01f ? t : nullptr;
}

const Image* ShownImage(const GameObject& o) {
    auto* img = o.GetComponent<Image>();
    // Both alphas are multiplied, so an image faded out by either one counts as hidden.
    return img && img->enabled() && img->color.a * img->renderedAlpha() > 0.01f ? img : nullptr;
}

// Strict: an object is not under itself.
bool Under(const GameObject& o, const GameObject& ancestor) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// Where a shown label's text stands on the canvas.
Rect Ink(const GameObject& o, const Text& t) {
    const Rect r = layout::ScreenRect(o);
    // The text is fitted first and then aligned in its rect, because a short caption covers only
    // part of a wide rect and comparing whole rects would report overlaps that nobody sees.
    return text::InkRect(text::Fit(t.text, t.fontSize, r.w, r.h), r, t.align);
}

// The layout faults of the running scene at the current screen size.
std::vector<std::string> Faults() {
    std::vector<std::string> out;
    const Vec2 canvas = layout::CanvasSize();
    std::vector<GameObject*> shown;
    // Widgets that are inactive, or have an inactive parent, are left out, so closed panels lying
    // over each other cause no faults.
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (o->hasRect && !o->destroyed() && o->activeInHierarchy()) shown.push_back(o);
    for (GameObject* o : shown) {
        const Rect r = layout::ScreenRect(*o);
        const Text* t = ShownText(*o);
        // Only what is drawn or can be tapped is held to the screen's edges; a bare container may
        // reach beyond them.
        if ((t || ShownImage(*o) || Control(*o)) &&
            (r.x < -kSlack || r.y < -kSlack || r.x + r.w > canvas.x + kSlack || r.y + r.h > canvas.y + kSlack))
            out.push_back(o->Path() + " leaves the screen: " + Str(r));
        // From here on only labels are checked, so two images may lie over each other.
        if (!t) continue;
        const text::Fitted f = text::Fit(t->text, t->fontSize, r.w, r.h);
        if (!f.fits)
            out.push_back(o->Path() + " overruns its rect " + Str(r) + ": \"" + t->text + "\" needs " +
                          std::to_string(f.width) + "x" + std::to_string(f.height) + " at size " + std::to_string(f.size));
        const Rect ink = text::InkRect(f, r, t->align);
        // Its neighbours: what else is drawn under its grandparent (a button's caption and the lock drawn
        // over that button, a label and the control beside it), but not the label's own ancestors.
        const GameObject* scope = o->parent() && o->parent()->parent() ? o->parent()->parent() : o->parent();
        for (GameObject* s : shown) {
            // A label without a parent has no scope and is compared with nothing. Ancestors are
            // skipped because a caption is meant to lie on its own button, and descendants for the
            // same reason the other way round.
            if (s == o || !scope || !Under(*s, *scope) || Under(*o, *s) || Under(*s, *o)) continue;
            const Image* img = ShownImage(*s);
            const Text* st = ShownText(*s);
            Rect other = layout::ScreenRect(*s);
            // A neighbour with text is measured by its ink, even if it also has an image.
            // Otherwise it needs an image with a sprite or a control; a plain coloured area does
            // not count, since labels are laid over such panels.
            if (st) other = Ink(*s, *st);
            else if (!(img && !img->sprite.empty()) && !Control(*s)) continue;
            if (Overlap(ink, other))
                out.push_back(o->Path() + " (\"" + t->text + "\") overlaps " + s->Path() + " " + Str(other));
        }
    }
    return out;
}

// A driver whose screenshots check the layout at every screen shape instead.
class CheckingDriver : public app::HeadlessFrameDriver {
public:
    explicit CheckingDriver(std::string language) : language_(std::move(language)) {}
    // The file name serves only as a label in the messages. Returning true reports the screenshot
    // as taken.
    bool Screenshot(const std::filesystem::path& file) override {
        ++checks;
        // With this variable set, each mark also prints which parts of the scene show text, which
        // helps when a step of the walk ends on the wrong screen.
        if (std::getenv("HM_LAYOUT_DEBUG")) {
            std::set<std::string> seen;
            std::string names;
            for (GameObject* o : engine::Engine::Instance().AllObjects()) {
                if (!o->activeInHierarchy() || !ShownText(*o)) continue;
                std::string p = o->Path();
                // Cuts the path before its second slash, so A/B/C becomes A/B. With no slash at
                // all, npos + 1 wraps to 0, the second search finds nothing either, and substr
                // keeps the whole path.
                auto cut = p.find('/', p.find('/') + 1);
                p = p.substr(0, cut);
                if (seen.insert(p).second) names += p + " ";
            }
            std::fprintf(stderr, "%s: %s\n", file.string().c_str(), names.c_str());
        }
        for (const Screen& s : kScreens) {
            layout::SetScreenSize(static_cast<float>(s.w), static_cast<float>(s.h));
            for (const std::string& f : Faults())
                faults.push_back(language_ + " " + s.name + " " + file.string() + ": " + f);
        }
        // The steps that follow in the walk must run at the reference size, not at the last shape
        // tried.
        layout::SetScreenSize(kCanvasWidth, kCanvasHeight);
        return true;
    }
    // Ignored, so that only Screenshot decides the size at which the layout is measured.
    void SetScreen(int, int) override {}
    std::vector<std::string> faults;
    // Compared with the number of marks in the walk, so that a walk that checked nothing cannot
    // pass.
    int checks = 0;

private:
    std::string language_;
};

// The walk: each screen is marked by a `screenshot NAME` line.
constexpr const char* kWalk = R"(boot
frames 10
screenshot splash
seconds 2.5
screenshot welcome
press PanelSwitch.Hide
frames 3
screenshot main-menu
press PanelSwitch.Flip
frames 3
screenshot developer
press PanelSwitch.Hide
frames 3
press ModalByScript.DisplayModal
frames 3
screenshot dialog
press ModalDialog.Close
frames 3
press MainMenuManager.PlayButtonPressed
seconds 1
screenshot play
press MainMenuManager.BackButtonPressed
seconds 1
press MainMenuManager.ShopButtonPressed
seconds 1
screenshot armory-weapons
press MainMenuManager.GearsPanalbuttonPressed
seconds 1
screenshot armory-gear
press WeaponsMenu.Gear2ButtonPressed
frames 3
press BuyGear2.buyGear
seconds 1
screenshot armory-bought
press MainMenuManager.GearsPanalbuttonPressed
press WeaponsMenu.Gear1ButtonPressed
press BuyGear1.buyGear
seconds 1
screenshot armory-owned
press MainMenuManager.BackButtonPressed
seconds 1
press MainMenuManager.SettingButtonPressed
seconds 1
screenshot settings-game
press SettingsTabs.ShowControls
frames 3
screenshot settings-controls
press MainMenuManager.BackButtonPressed
seconds 1
back
frames 3
screenshot exit-question
back
frames 3
press MainMenuManager.PlayButtonPressed
press MainMenuManager.LevelMenu
screenshot loading
seconds 1.6
screenshot interstitial
press HouseInterstitial.Close
frames 3
screenshot level-map
press LevelMenu.World1buttonPressed
seconds 1.6
screenshot world-1
press LevelMenu.BackButtonPressed2
frames 9
press LevelMenu.World2buttonPressed
seconds 1.6
screenshot world-2
scene "Mission 1"
seconds 1
screenshot hud
press LevelManager.PauseButtonClicked
seconds 1
screenshot pause
press LevelManager.SettingButtonPressed
seconds 1
screenshot mission-settings
press LevelManager.SettingBackButtonPressed
seconds 1
press LevelManager.ResumeButtonPressed
seconds 1
press LevelManager.InventoryButtonPressed
seconds 1
screenshot inventory
press LevelManager.CanalButtonPressed
seconds 1
kill 5
seconds 1.5
screenshot won
scene "Mission 2"
seconds 1
damage-player 500
seconds 6
screenshot lost
)";

class ScreensLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreensLayout, EveryLabelFitsAndEveryWidgetStaysOnTheScreen) {
    // A new data directory for each language keeps what one walk writes, such as the gear it buys,
    // out of the next.
    test::TempDir dir;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    cfg.resourceDir = HM_TEST_RESOURCE_DIR;
    cfg.language = GetParam();
    // A fixed seed keeps the walk the same from run to run.
    cfg.seed = 1;
    cfg.headless = true;
    Localisation::Unload();  // the table is read once a process: this run reads its own language's
    engine::Engine::Instance().Init(cfg);
    RegisterGame();
    app::AppOptions options;
    options.headless = true;
    std::ostringstream out, err;
    app::ScriptRunner runner(options, out, err);
    CheckingDriver driver(GetParam());
    std::istringstream walk(kWalk);
    // The runner's error output goes into the message, since it is the only trace of the step that
    // failed.
    EXPECT_EQ(runner.Run(walk, "walk", driver), app::kExitOk) << err.str();
    // The number of screenshot lines in kWalk; adding or removing one there means changing this
    // figure.
    EXPECT_EQ(driver.checks, 24);
    // Without this check a fallback to another language would go unnoticed, because that
    // language's labels may well fit.
    EXPECT_EQ(SystemLanguageName(Localisation::TableLanguage()), std::string(GetParam()));
    std::string all;
    for (const std::string& f : driver.faults) all += f + "\n";
    EXPECT_TRUE(driver.faults.empty()) << driver.faults.size() << " layout faults:\n" << all;
    // The checks above are not fatal, so the engine is shut down even when one of them fails and
    // the next language can start it again.
    engine::Engine::Instance().Shutdown();
}

// Makes one test per language, so a failure names the language by its index and the others still
// run.
INSTANTIATE_TEST_SUITE_P(AllLanguages, ScreensLayout, ::testing::ValuesIn(kLanguages));

// Where a widget goes on a wider or taller canvas, from where it is at 16:9.
enum class Keeps {
    // The nine corner, edge and centre values move a rect without resizing it; the ones after them
    // change its width, its height or both.
    TopLeft, Top, TopRight, BottomLeft, Bottom, BottomRight, Centre, WholeScreen, FullWidthTop, FullWidthBottom,
    Grows,        // keeps its margins to every edge of the screen
    RightColumn,  // keeps its width and its margins to the top, right and bottom edges
};

// Predicts the rect on canvas `c` from the reference rect `r`. On a 1560 x 720 canvas dx is 280
// and dy is 0, so TopRight moves by 280, Top by 140, and Grows becomes 280 wider; on 1280 x 960 dx
// is 0 and dy is 240. At 16:9 both are 0 and most values give `r` back.
Rect Expected(Keeps k, const Rect& r, Vec2 c) {
    const float dx = c.x - kCanvasWidth, dy = c.y - kCanvasHeight;
    switch (k) {
        case Keeps::TopLeft: return r;
        case Keeps::Top: return {r.x + dx / 2, r.y, r.w, r.h};
        case Keeps::TopRight: return {r.x + dx, r.y, r.w, r.h};
        case Keeps::BottomLeft: return {r.x, r.y + dy, r.w, r.h};
        case Keeps::Bottom: return {r.x + dx / 2, r.y + dy, r.w, r.h};
        case Keeps::BottomRight: return {r.x + dx, r.y + dy, r.w, r.h};
        case Keeps::Centre: return {r.x + dx / 2, r.y + dy / 2, r.w, r.h};
        // Does not use `r`, so a backdrop that falls short of the edges fails even at 16:9. The
        // two full-width values do the same for x and width.
        case Keeps::WholeScreen: return {0, 0, c.x, c.y};
        case Keeps::FullWidthTop: return {0, r.y, c.x, r.h};
        case Keeps::FullWidthBottom: return {0, r.y + dy, c.x, r.h};
        case Keeps::Grows: return {r.x, r.y, r.w + dx, r.h + dy};
        case Keeps::RightColumn: return {r.x + dx, r.y, r.w, r.h + dy};
    }
    // No listed value gets here, but the function needs a return on each path.
    return r;
}

// `screen` must be the name of a screenshot mark in kWalk, and `path` is looked up while that
// screen is open. A widget may be listed for more than one screen, as the money text is.
struct Placement {
    const char* screen;
    const char* path;
    Keeps keeps;
};
constexpr Placement kPlacements[] = {
    {"main-menu", "Background", Keeps::WholeScreen},
    {"main-menu", "TopBar", Keeps::FullWidthTop},
    {"main-menu", "TopBar/GameName", Keeps::TopLeft},
    {"main-menu", "TopBar/MoneyText", Keeps::TopRight},
    {"main-menu", "BackdropStripe", Keeps::FullWidthBottom},
    {"main-menu", "mainMenu", Keeps::Top},
    {"main-menu", "mainMenu/PlayButton", Keeps::Top},
    {"main-menu", "TitleArt", Keeps::Top},
    {"main-menu", "DeveloperButton", Keeps::BottomRight},
    {"play", "SubmainPanal/MapPanal", Keeps::Top},
    {"play", "SubmainPanal/WeaponMainMenu/MissionsButton", Keeps::Top},
    {"armory-weapons", "SubmainPanal/ShopPanal", Keeps::Grows},
    {"armory-weapons", "SubmainPanal/ShopPanal/ShopBackButton", Keeps::TopRight},
    {"armory-weapons", "SubmainPanal/ShopPanal/WeaponsPanal/Gun1", Keeps::Grows},
    {"armory-weapons", "SubmainPanal/ShopPanal/WeaponsPanal/Gun1/BuyButton", Keeps::Bottom},
    {"armory-weapons", "SubmainPanal/ShopPanal/WeaponsPanal/Gun6Button", Keeps::TopLeft},
    {"armory-weapons", "SubmainPanal/ShopPanal/WeaponsPanal/Loadout", Keeps::RightColumn},
    {"settings-game", "SubmainPanal/SettingPanal/SettingsPanel/SmoothnessSlider", Keeps::Top},
    {"developer", "DeveloperPanel", Keeps::TopRight},
    {"loading", "loadingPanal/BarBack", Keeps::Centre},
    {"dialog", "ModalDialog", Keeps::WholeScreen},
    {"dialog", "ModalDialog/Box", Keeps::Centre},
    {"level-map", "TopBar/MoneyText", Keeps::TopRight},
    {"level-map", "MapPanal", Keeps::Grows},
    {"level-map", "backButton1", Keeps::TopLeft},
    {"level-map", "DevUnlock/UnlockAllButton", Keeps::BottomRight},
    {"world-1", "World1Panal", Keeps::Grows},
    {"world-1", "World1Panal/Stars", Keeps::TopRight},
    {"hud", "HUD/KillsBox", Keeps::TopLeft},
    {"hud", "HUD/KillsBox/EnimiesText", Keeps::TopLeft},
    {"hud", "HUD/TimeBox", Keeps::Top},
    {"hud", "HUD/PauseButton", Keeps::TopRight},
    {"hud", "HUD/InventoryButton", Keeps::TopRight},
    {"hud", "HUD/HealthBox", Keeps::BottomLeft},
    {"hud", "HUD/HealthButton", Keeps::BottomLeft},
    {"hud", "HUD/GrenadeButton", Keeps::BottomLeft},
    {"hud", "HUD/AmmoBox", Keeps::BottomRight},
    {"hud", "HUD/AmmoBox/Magazine", Keeps::BottomRight},
    {"hud", "HUD/FireButton", Keeps::BottomRight},
    {"hud", "HUD/ReloadButton", Keeps::BottomRight},
    {"hud", "HUD/Crosshair", Keeps::Centre},
    {"hud", "HUD/LowHealthVignette", Keeps::WholeScreen},
    {"hud", "FadeInImage", Keeps::WholeScreen},
    {"pause", "Overlay/PauseMenu", Keeps::WholeScreen},
    {"pause", "Overlay/PauseMenu/Panel", Keeps::Centre},
    {"pause", "Overlay/PauseMenu/Panel/MainMenuButton", Keeps::Centre},
    {"won", "Overlay/WonMenu/Panel", Keeps::Centre},
    {"won", "Overlay/WonMenu/Panel/Stars/NextStar", Keeps::Centre},
};

// A driver whose screenshots check the placements listed for the screen instead.
class PlacementDriver : public app::HeadlessFrameDriver {
public:
    bool Screenshot(const std::filesystem::path& file) override {
        for (const Placement& p : kPlacements) {
            // The runner passes the mark's name as the file, so it picks out the rows for this
            // screen.
            if (file != p.screen) continue;
            // Counted before the lookup, so a widget that is missing gives one clear message and
            // does not upset the count as well.
            ++checked;
            GameObject* o = FindByPath(p.path);
            if (!o) {
                faults.push_back(std::string(p.path) + ": not found on " + p.screen);
                continue;
            }
            layout::SetScreenSize(kCanvasWidth, kCanvasHeight);
            // The reference is measured on the live widget. The test therefore fixes how a widget
            // moves with the canvas, and mostly not where it stands at 16:9.
            const Rect ref = layout::Computed(*o);
            for (const Screen& s : kScreens) {
                layout::SetScreenSize(static_cast<float>(s.w), static_cast<float>(s.h));
                // Both sides depend on the size set just above: the canvas is read again for each
                // shape.
                const Rect got = layout::Computed(*o), want = Expected(p.keeps, ref, layout::CanvasSize());
                if (std::abs(got.x - want.x) > 0.05f || std::abs(got.y - want.y) > 0.05f || std::abs(got.w - want.w) > 0.05f ||
                    std::abs(got.h - want.h) > 0.05f)
                    faults.push_back(std::string(p.screen) + " " + s.name + " " + p.path + ": at " + Str(got) + ", not " + Str(want));
            }
        }
        layout::SetScreenSize(kCanvasWidth, kCanvasHeight);
        return true;
    }
    void SetScreen(int, int) override {}
    std::vector<std::string> faults;
    int checked = 0;
};

TEST(ScreensPlacement, HudBoxesKeepToTheirCornersMenusHangUnderTheTopBarGridsGrowAndBackdropsCoverTheScreen) {
    test::TempDir dir;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    cfg.resourceDir = HM_TEST_RESOURCE_DIR;
    // Only rects are compared here and no text is measured, so one language is enough.
    cfg.language = "English";
    cfg.seed = 1;
    cfg.headless = true;
    // Drops the table that an earlier test in this process may have loaded for another language.
    Localisation::Unload();
    engine::Engine::Instance().Init(cfg);
    RegisterGame();
    app::AppOptions options;
    std::ostringstream out, err;
    app::ScriptRunner runner(options, out, err);
    PlacementDriver driver;
    std::istringstream walk(kWalk);
    EXPECT_EQ(runner.Run(walk, "walk", driver), app::kExitOk) << err.str();
    // Each row must be reached exactly once. A misspelt screen name, or a mark that the walk never
    // reaches, would otherwise leave its rows unchecked without a word.
    EXPECT_EQ(driver.checked, static_cast<int>(std::size(kPlacements)));
    std::string all;
    for (const std::string& f : driver.faults) all += f + "\n";
    EXPECT_TRUE(driver.faults.empty()) << all;
    engine::Engine::Instance().Shutdown();
}

}  // namespace
}  // namespace hm
