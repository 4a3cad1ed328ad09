/*
 * Runs a mission from its first frame to its end menu. Start sets time running, resets the static
 * counters, publishes the panels and takes the kill target and time limit from the mission's table
 * row. Update then refreshes the labels, counts the time down and decides between lost and won,
 * while kills and head shots arrive from the kit hooks through the statics. Either result starts a
 * coroutine that shows its menu a second later, unless a button has set leaving_. The button
 * handlers swap panels, change the time scale or load a level.
 */
#include "mission/LevelManager.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "localisation/Localisation.h"
#include "mission/MissionTable.h"
#include "platform/levels.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

namespace {

void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void SetText(Text* t, const std::string& s) {
    if (t) t->text = s;
}

// Whole minutes of the countdown, truncated towards zero, as int arithmetic would give them. A value
// outside the int range (or not a number) is clamped rather than converted blindly.
long long WholeSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    // Compared as double because float cannot hold 2147483647 and would round it up to 2147483648,
    // one past the int range.
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
    const double t = std::trunc(static_cast<double>(seconds));
    if (t > kMax) return std::numeric_limits<int>::max();
    if (t < -kMax) return -std::numeric_limits<int>::max();
    return static_cast<long long>(t);
}

}  // namespace

// The parts are joined without padding: 125.4 gives 125 / 60 = 2 minutes and a remainder of 5.4,
// printed as 5, so the text is "2:5".
std::string LevelManager::FormatCountdown(float seconds) {
    const long long minutes = WholeSeconds(seconds) / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::fmod(seconds, 60.0f)));
    return std::to_string(minutes) + ":" + buf;
}

// The thresholds grow with the multiplier that also stretches the mission's time: at 1.5, three
// stars need 120 seconds left and two need 60. Anything less still earns one.
int LevelManager::StarsFor(float timeLeft, float multiplier) {
    if (timeLeft >= 80.0f * multiplier) return 3;
    if (timeLeft >= 40.0f * multiplier) return 2;
    return 1;
}

void LevelManager::Start() {
    // The previous scene may have been left while a menu held time frozen.
    Time::setTimeScale(1.0f);
    SavedVariables::Load();

    // The kit hooks have no LevelManager instance at hand, so they reach this scene's panels
    // through these statics.
    LoseMenu1 = LoseMenu;
    EnemyKilled_PopUp1 = EnemyKilled_PopUp;
    HeadShotPopUP1 = HeadShotPopUP;

    // Statics outlive a scene load, so the last mission's values must be cleared here.
    paused = false;
    EnimesToKill = 0;
    HeadShots = 0;

    FadeOut();
    // Starts clear so that FadeIn can bring it up when the mission ends.
    if (fadeInImage) fadeInImage->SetAlpha(0.0f);

    const MissionRow row = MissionTable::RowFor(LevelService::CurrentLevelName());
    // A negative group means there is none to switch on. A group the scene lacks is logged and the
    // mission still starts.
    if (row.spawnerGroup >= 0) {
        if (row.spawnerGroup < static_cast<int>(EnemySpawner.size()) && EnemySpawner[row.spawnerGroup]) {
            EnemySpawner[row.spawnerGroup]->SetActive(true);
        } else {
            Log::Error("LevelManager: the scene has no spawner group " + std::to_string(row.spawnerGroup),
                       gameObject());
        }
    }
    randomEnimes = row.enemies;
    time = row.baseSeconds * timeMultiplier;

    const std::string title = MissionName_Localise();
    SetText(LevelNameWonMenuText, title);
    SetText(LevelNameLoseMenuText, title);
}

// Returns true for a label never made or with a changed key, and stores the new keys at once. The
// caller must therefore remake the text on every true, as the next call with the same keys returns
// false.
bool LevelManager::Stale(Label& label, long long a, long long b) {
    if (label.made && label.a == a && label.b == b) return false;
    label.a = a;
    label.b = b;
    label.made = true;
    return true;
}

const std::string& LevelManager::Number(Label& label, long long value) {
    if (Stale(label, value)) label.text = std::to_string(value);
    return label.text;
}

void LevelManager::Update() {
    // The labels are set every frame (a text changed elsewhere is put back), their texts made again only
    // when what they show has changed.
    // The seconds print as rounded in the current rounding mode, as nearbyint rounds them.
    const double shownSeconds = std::nearbyint(static_cast<double>(std::fmod(time, 60.0f)));
    // The second key is the bit pattern of the rounded seconds, which tells -0 from 0, since the
    // two print differently.
    if (Stale(clock_, WholeSeconds(time) / 60, std::bit_cast<long long>(shownSeconds))) clock_.text = FormatCountdown(time);
    const std::string& clock = clock_.text;

    const std::string& killWord = Localisation::GetString("Kill");
    // The word is compared too, so a change of language remakes the text even when the amount is
    // the same.
    if (Stale(popup_, moneyGainedText) || popupWord_ != killWord) {
        popup_.text = killWord + " + " + std::to_string(moneyGainedText);
        popupWord_ = killWord;
    }
    SetText(EnemyKilled_PopUpText, popup_.text);
    const std::string& gained = Number(gained_, Variables::playerMoneyGained);
    SetText(MoneyGainedTextLoseMenu, gained);
    SetText(MoneyGainedTextWonMenu, gained);
    SavedVariables::SaveVariables(saved_);
    const std::string& kills = Number(kills_, EnimesToKill);
    SetText(EnimiesKilledLoseMenuText, kills);
    SetText(EnimiesKilledWonMenuText, kills);
    SetText(TimeLoseMenuText, clock);
    SetText(TimeWonMenuText, clock);
    const std::string& heads = Number(heads_, HeadShots);
    SetText(HeadShotLoseMenuText, heads);
    SetText(HeadShotWonMenuText, heads);
    // Remade when either the kills or the target change; 3 kills of 12 read "3 / 12".
    if (Stale(enemies_, EnimesToKill, randomEnimes)) enemies_.text = kills + " / " + std::to_string(randomEnimes);
    SetText(EnimiesText, enemies_.text);
    SetText(TimeText, clock);

    // The labels above show the time before this frame's share is taken off; the result below is
    // judged after it.
    time -= Time::deltaTime();

    // No latch: while a condition holds, every frame repeats its outcome.
    if (time < 0.0f) {
        FadeIn();
        // Has to follow the clock text written to this label above, which would otherwise stay in
        // the menu.
        SetText(TimeLoseMenuText, "0 : 0");
        StartCoroutine(Co_waitToShowLoseMenu());
    } else if (time >= 0.0f && EnimesToKill >= randomEnimes) {
        // The loss is tested first, so a last kill in the frame where time drops below zero does
        // not win, while exactly zero left still does.
        AwardStars();
        LevelService::SetCompleted(LevelService::CurrentLevelName(), true);
        FadeIn();
        StartCoroutine(Co_waitToShowWonMenu());
    }
}

// Only ever sets stars, so a slower replay cannot take earlier ones away. Repeated calls in later
// frames add none either, because the time left only shrinks.
void LevelManager::AwardStars() {
    const std::string& level = LevelService::CurrentLevelName();
    const int stars = StarsFor(time, timeMultiplier);
    LevelService::SetBool(level, "star_1", true);
    if (stars >= 2) LevelService::SetBool(level, "star_2", true);
    if (stars >= 3) LevelService::SetBool(level, "star_3", true);
}

void LevelManager::FadeOut() {
    if (fadeOutImage) fadeOutImage->CrossFadeAlpha(0.0f, 3.0f);
}

// The fade lasts one second, the same as the wait before an end menu appears.
void LevelManager::FadeIn() {
    if (fadeInImage) fadeInImage->CrossFadeAlpha(1.0f, 1.0f);
}

// Drops the first seven characters of the level name and puts the localised word in their place:
// "Mission4" gives that word, a space and "4". A name of seven characters or fewer leaves just the
// word and the space.
std::string LevelManager::MissionName_Localise() const {
    const std::string& level = LevelService::CurrentLevelName();
    std::string title = std::string(Localisation::GetString("Mission")) + " ";
    if (level.size() > 7) title += level.substr(7);
    return title;
}

Task LevelManager::Co_waitToShowWonMenu() {
    co_await WaitForSeconds{1.0f};
    // A button pressed during the wait is already loading another scene, so the menu must not
    // appear or freeze time.
    if (leaving_) co_return;
    Show(FadeInImage, false);
    Show(WonMenu, true);
    paused = !paused;
    if (paused) Time::setTimeScale(0.0f);
}

Task LevelManager::Co_waitToShowLoseMenu() {
    co_await WaitForSeconds{1.0f};
    if (leaving_) co_return;
    Show(FadeInImage, false);
    // Marks a loss by the clock; when the player dies, the kit hook shows the lost menu without
    // it.
    Show(OutOfTime, true);
    Show(LoseMenu, true);
    paused = !paused;
    if (paused) Time::setTimeScale(0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Buttons

void LevelManager::PauseButtonClicked() {
    // AutoPause calls this too. It stops time but leaves the paused flag alone, so the flip made
    // for an end menu is not upset.
    Show(PauseMenu, true);
    Time::setTimeScale(0.0f);
}

void LevelManager::ResumeButtonPressed() {
    StartCoroutine(Co_ResumeButtonPressed());
    // Play resumes at once, while the menu stays up for another tenth of a second.
    Time::setTimeScale(1.0f);
}

Task LevelManager::Co_ResumeButtonPressed() {
    co_await WaitForSeconds{0.1f};
    Show(PauseMenu, false);
}

void LevelManager::SettingButtonPressed() { StartCoroutine(Co_SettingButtonPressed()); }

Task LevelManager::Co_SettingButtonPressed() {
    // Time runs during the short wait and is frozen again before the panels are swapped, so the
    // mission stays paused behind the settings.
    Time::setTimeScale(1.0f);
    co_await WaitForSeconds{0.1f};
    Time::setTimeScale(0.0f);
    Show(SettingPanal, true);
    Show(PauseMenu, false);
}

void LevelManager::SettingBackButtonPressed() { StartCoroutine(Co_SettingBackButtonPressed()); }

Task LevelManager::Co_SettingBackButtonPressed() {
    Time::setTimeScale(1.0f);
    co_await WaitForSeconds{0.1f};
    Time::setTimeScale(0.0f);
    Show(SettingPanal, false);
    Show(PauseMenu, true);
}

void LevelManager::InventoryButtonPressed() {
    Show(InventoryPanal, true);
    Time::setTimeScale(0.0f);
}

void LevelManager::CanalButtonPressed() {
    StartCoroutine(Co_CanalButtonPressed());
    Time::setTimeScale(1.0f);
}

Task LevelManager::Co_CanalButtonPressed() {
    co_await WaitForSeconds{0.1f};
    Show(InventoryPanal, false);
}

namespace {
// Zeroes and saves the mission's gain before loading the active scene again, so the new try counts
// from nothing; playerMoney itself keeps what was earned.
void Reload(const char* logLine) {
    Log::Info(logLine);
    Time::setTimeScale(1.0f);
    Variables::playerMoneyGained = 0;
    SavedVariables::SaveVariables();
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}
}  // namespace

void LevelManager::RestartButtonPressed() {
    // Set before the reload so that an end-menu coroutine still waiting gives up.
    leaving_ = true;
    Reload("restart");
}

void LevelManager::RetryButtonPressed() { RestartButtonPressed(); }

void LevelManager::ForceRestart() { Reload("force restart"); }

void LevelManager::ContinueButtonPressed() {
    // The time scale is not touched here; a LevelManager in the next scene sets it to 1 in its
    // Start.
    leaving_ = true;
    LevelService::LoadNextLevelAsync();
    Variables::playerMoneyGained = 0;
    SavedVariables::SaveVariables();
}

void LevelManager::menuButtonPressed() {
    leaving_ = true;
    LevelService::LoadLevel("LevelMenu");
    Variables::playerMoneyGained = 0;
    SavedVariables::SaveVariables();
}

void LevelManager::MainMenuButtonPressed() {
    // Set at once, not after the coroutine's wait, so no end menu can open before the main menu
    // loads.
    leaving_ = true;
    StartCoroutine(Co_MainMenuButtonPressed());
    Variables::playerMoneyGained = 0;
    SavedVariables::SaveVariables();
    Time::setTimeScale(1.0f);
}

Task LevelManager::Co_MainMenuButtonPressed() {
    co_await WaitForSeconds{0.1f};
    LevelService::LoadLevel("MainMenu");
}

void LevelManager::RequestRating() {}

void LevelManager::ShareURL() {}

}  // namespace hm
