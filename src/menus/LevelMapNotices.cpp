/*
 * Drives two labels of the level map by polling. The hook set by Install leads a locked tap to
 * Show, which starts a countdown that Update runs down; the star total is recounted from stored
 * progress when its inputs change.
 */
#include "menus/LevelMapNotices.h"

#include <string>

#include "localisation/Localisation.h"
#include "menus/TextFormat.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "platform/timing.h"

namespace hm {

void LockedMissionNotice::Install() {
    LevelGridHooks::onLockedTap = [](LevelGrid& grid, int missionNumber) {
        if (auto* n = grid.gameObject()->GetComponent<LockedMissionNotice>()) n->Show(missionNumber);
    };
}

void LockedMissionNotice::Show(int missionNumber) {
    // Completing a mission unlocks the next one.
    if (!notice || missionNumber <= 1) return;
    // Tapping locked mission 7 names mission 6.
    notice->text = FormatText(Localisation::GetString("level_locked_notice"), {std::to_string(missionNumber - 1)});
    notice->gameObject()->SetActive(true);
    left_ = kShownSeconds;
}

void LockedMissionNotice::Update() {
    // Show makes left_ positive after checking notice, which the code below relies on.
    if (left_ <= 0.0f) return;
    // Unscaled time keeps the countdown running while game time is frozen.
    left_ -= Time::unscaledDeltaTime();
    if (left_ <= 0.0f) notice->gameObject()->SetActive(false);
}

void WorldStarsTotal::Update() {
    auto* label = gameObject()->GetComponent<Text>();
    if (!label) return;
    // The test for an empty text forces the first count, whatever the counters hold.
    if (countedWorld_ != world || countedAt_ != PlayerPrefs::ChangeCount() || shown_.empty()) {
        int earned = 0, missions = 0;
        for (const LevelRecord& r : LevelService::ActiveConfiguration().Levels()) {
            if (r.missionNumber <= 0 || r.world != world) continue;
            ++missions;
            for (const char* star : {"star_1", "star_2", "star_3"}) earned += LevelService::GetBool(r.name, star) ? 1 : 0;
        }
        // With 50 missions the total shown is 150.
        shown_ = "\u2605 " + std::to_string(earned) + " / " + std::to_string(missions * 3);
        countedAt_ = PlayerPrefs::ChangeCount();
        countedWorld_ = world;
    }
    if (label->text != shown_) label->text = shown_;
}

}  // namespace hm
