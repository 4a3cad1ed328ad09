#include "scenes/WonMenuStars.h"

#include <cmath>

#include "localisation/Localisation.h"
#include "menus/TextFormat.h"
#include "mission/LevelManager.h"
#include "platform/layout.h"
#include "platform/scene.h"
#include "scenes/SceneKit.h"

namespace hm {

int WonMenuStars::StarsFor(float timeLeft, float timeMultiplier) {
    if (timeLeft >= 80.0f * timeMultiplier) return 3;
    if (timeLeft >= 40.0f * timeMultiplier) return 2;
    return 1;
}

std::optional<float> WonMenuStars::NextStarTimeLeft(int stars, float timeMultiplier) {
    if (stars >= 3) return std::nullopt;
    return (stars == 2 ? 80.0f : 40.0f) * timeMultiplier;
}

std::string WonMenuStars::Clock(float seconds) {
    const long whole = std::isfinite(seconds) && seconds > 0.0f ? std::lround(std::ceil(seconds)) : 0;
    const long s = whole % 60;
    return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void WonMenuStars::Update() {
    if (won_ || !manager || manager->randomEnimes <= 0) return;
    // The controller's win: time not run out and the kills reached (its lost test comes first).
    if (!(manager->time >= 0.0f) || LevelManager::EnimesToKill < manager->randomEnimes) return;
    won_ = true;
    const int earned = StarsFor(manager->time, manager->timeMultiplier);
    stars->text.clear();
    for (int i = 0; i < 3; ++i) stars->text += i < earned ? "\u2605" : "\u2606";
    const auto next = NextStarTimeLeft(earned, manager->timeMultiplier);
    nextStar->text = next ? FormatText(Localisation::GetString("won_next_star"), {Clock(*next)})
                          : Localisation::GetString("won_all_stars");
}

WonMenuStars* BuildWonMenuStars(GameObject* wonPanel, LevelManager* manager) {
    using namespace layout;
    // One line under the result rows: the stars at its left, the time for the next star at its right.
    GameObject* line = CreateObject("Stars", wonPanel);
    line->SetAnchors(StretchX(0, 312, 34, 20, 20));
    // The watcher lives outside the menu, which stays hidden until the win is shown.
    auto* watcher = CreateObject("WonMenuStars")->AddComponent<WonMenuStars>();
    watcher->manager = manager;
    watcher->stars = scenekit::Label("Earned", line, StretchY(0, 20, 110), "", 32.0f, TextAlign::Left,
                                     Color{0.98f, 0.78f, 0.18f, 1.0f});
    watcher->nextStar = scenekit::Label("NextStar", line, Stretch(130, 0, 20, 0), "", 20.0f, TextAlign::Right,
                                        scenekit::colors::kTextDim);
    return watcher;
}

}  // namespace hm
