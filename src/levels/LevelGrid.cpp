// The level grid: one world's missions as a page of buttons with their lock and stars.
#include <algorithm>
#include <string>

#include "levels/LevelProfile.h"
#include "platform/layout.h"
#include "platform/levels.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace hm {

namespace {
constexpr Color kOpenColor{0.20f, 0.30f, 0.42f, 1.0f};
constexpr Color kDoneColor{0.22f, 0.46f, 0.30f, 1.0f};
constexpr Color kLockedColor{0.14f, 0.15f, 0.18f, 1.0f};
constexpr Color kStarColor{0.98f, 0.78f, 0.18f, 1.0f};
constexpr Color kTextColor{0.95f, 0.95f, 0.92f, 1.0f};

GameObject* Child(const std::string& name, GameObject* parent, const RectAnchors& at) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    return o;
}
}  // namespace

// Builds the page once: picks the missions of this world, shares the area out among them, and
// creates a button with caption, number, lock and stars for each. The cells keep pointers to the
// parts that Refresh later recolours.
void LevelGrid::Awake() {
    cells_.clear();
    std::vector<const LevelRecord*> missions;
    // The menu levels have mission number 0 and drop out here. Keeping pointers to the records
    // works because the active configuration is a static constant that lives until the program
    // ends.
    for (const LevelRecord& r : LevelService::ActiveConfiguration().Levels())
        if (r.missionNumber > 0 && r.world == world) missions.push_back(&r);
    // An empty world must stop here: rows would come out as 0 and cellH divides by it.
    if (missions.empty()) return;

    const int cols = std::max(1, columns);
    // Rounds up so that a part-filled last row counts: 50 missions in 7 columns give (50 + 6) / 7
    // = 8 rows.
    const int rows = (static_cast<int>(missions.size()) + cols - 1) / cols;
    const float cellW = area.w / static_cast<float>(cols);
    const float cellH = area.h / static_cast<float>(rows);
    // The margin is taken off both sides of a cell. A 100 by 80 cell has a margin of 6.4 and
    // leaves 87.2 by 67.2 for the button.
    const float margin = std::min(cellW, cellH) * 0.08f;
    const Vec2 size{cellW - 2 * margin, cellH - 2 * margin};
    // The cells share out the room of the grid's rect (or the canvas) that `area` leaves inside its margins.
    const Rect p = layout::ComputedAt(*gameObject(), Vec2{kCanvasWidth, kCanvasHeight});
    const float left = area.x - p.x, top = area.y - p.y;
    const float right = p.x + p.w - area.x - area.w, bottom = p.y + p.h - area.y - area.h;

    cells_.reserve(missions.size());
    for (std::size_t i = 0; i < missions.size(); ++i) {
        const LevelRecord& rec = *missions[i];
        const int col = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;

        Cell cell;
        cell.mission = rec.missionNumber;
        cell.name = rec.name;
        // The keys are built once because ProfileKey searches the configuration and joins strings,
        // while Refresh needs them on every update.
        cell.lockedKey = levels::ProfileKey(rec.name, "locked");
        cell.completedKey = levels::ProfileKey(rec.name, "completed");
        for (int s = 0; s < 3; ++s) cell.starKeys[s] = levels::ProfileKey(rec.name, "star_" + std::to_string(s + 1));
        cell.lockedByDefault = rec.lockedByDefault;

        GameObject* o = Child("Level " + std::to_string(rec.missionNumber), gameObject(),
                              layout::GridCell(Vec2{static_cast<float>(col), static_cast<float>(row)},
                                               Vec2{static_cast<float>(cols), static_cast<float>(rows)}, margin, left,
                                               top, right, bottom));
        cell.background = o->AddComponent<Image>();
        cell.background->color = kOpenColor;
        cell.button = o->AddComponent<Button>();
        cell.button->normalColor = kOpenColor;
        cell.button->onClick.AddListener(HM_METHOD(LevelGrid, LoadLevel).OnShowing(rec.name, this, rec.missionNumber));

        // A caption with the localised word across the top, the number, the lock beside it and the stars at
        // the bottom; the number's band takes the height the cell has.
        const float captionH = std::min(20.0f, size.y * 0.24f);
        // A quarter of the width at most, so three stars side by side always fit.
        const float starSize = std::min(size.x / 4.0f, size.y * 0.26f);
        GameObject* captionObj = Child("Caption", o, layout::StretchX(0, 2, captionH));
        captionObj->setTag("loc_Mission");
        auto* caption = captionObj->AddComponent<Text>();
        caption->text = "Mission";
        caption->fontSize = captionH * 0.75f;
        caption->color = Color{0.75f, 0.78f, 0.82f, 1.0f};
        captionObj->AddComponent<LevelText>();

        // For a size of 87.2 by 67.2 the caption takes 16.1, the stars 17.5 and the gap 3.2, which
        // leaves 30.4 for the number. The floor of 10 keeps a band in very low cells.
        const float numberH = std::max(10.0f, size.y - captionH - starSize - margin * 0.5f);
        const float underNumber = size.y - captionH - numberH;
        // The number stays centred, clear of the lock on its right (and of the same width on its left).
        const float lockSize = std::min(numberH * 0.7f, size.x * 0.22f);
        const float numberInset = lockSize + margin;
        auto* number =
            Child("Text", o, layout::Stretch(numberInset, captionH, numberInset, underNumber))->AddComponent<Text>();
        number->text = std::to_string(rec.missionNumber);
        number->fontSize = std::min(30.0f, numberH * 0.8f);
        number->color = kTextColor;

        // The lock is anchored at the cell's mid-height, so half the difference between the space
        // above and below the number's band shifts it to the middle of that band.
        cell.lock = Child("Lock", o, layout::At(layout::kRight, -margin, (captionH - underNumber) / 2, lockSize, lockSize));
        auto* lockImage = cell.lock->AddComponent<Image>();
        lockImage->sprite = "lock";
        lockImage->color = Color{0.85f, 0.85f, 0.88f, 1.0f};

        for (int s = 0; s < 3; ++s) {
            GameObject* so = Child("Star" + std::to_string(s + 1), o,
                                   layout::At(layout::kBottom, static_cast<float>(s - 1) * starSize, -margin * 0.5f,
                                              starSize, starSize));
            cell.stars[s] = so->AddComponent<Image>();
            cell.stars[s]->color = kStarColor;
            cell.stars[s]->sprite = "star_empty";
        }
        cells_.push_back(std::move(cell));
    }
    // Replaces the open colour and empty stars set above with the stored state.
    Refresh();
}

// Noting the frame here keeps the first Update from taking the start for a return from hiding.
void LevelGrid::Start() {
    OnEnableCheck();
    lastShownFrame_ = Time::frameCount();
}

void LevelGrid::Update() {
    const std::int64_t frame = Time::frameCount();
    // A gap in the updates means the grid was hidden and has just been shown again.
    if (lastShownFrame_ < frame - 1) OnEnableCheck();
    // Must follow the gap test, which needs the previous value: after frame 100, frame 101 passes
    // as continuous, but frame 150 counts as shown again.
    lastShownFrame_ = frame;
    // Reading the flags on each update shows a change made elsewhere without any notification.
    Refresh();
}

void LevelGrid::OnEnableCheck() {
    if (Time::timeScale() == 0.0f) {
        Log::Warning("LevelGrid: time scale was 0, set back to 1", gameObject());
        Time::setTimeScale(1.0f);
    }
    Refresh();
}

void LevelGrid::Refresh() {
    for (Cell& c : cells_) {
        // A flag never written falls back to the configuration's default, the same rule
        // LevelService::IsLocked follows.
        const bool locked = PlayerPrefs::GetInt(c.lockedKey, c.lockedByDefault ? 1 : 0) != 0;
        const bool done = PlayerPrefs::GetInt(c.completedKey, 0) != 0;
        // The lock wins over completion, so a mission that is both shows as locked.
        const Color bg = locked ? kLockedColor : (done ? kDoneColor : kOpenColor);
        c.background->color = bg;
        c.button->normalColor = bg;
        c.lock->SetActive(locked);
        for (int s = 0; s < 3; ++s)
            c.stars[s]->sprite = PlayerPrefs::GetInt(c.starKeys[s], 0) != 0 ? "star" : "star_empty";
    }
}

// Rebuilds the configured name from the number, 7 giving "Mission 7", and asks the service for the
// lock afresh instead of relying on what the cell shows.
void LevelGrid::LoadLevel(int missionNumber) {
    const std::string name = "Mission " + std::to_string(missionNumber);
    // A locked mission loads nothing when tapped; the game may say what unlocks it.
    if (LevelService::IsLocked(name)) {
        if (LevelGridHooks::onLockedTap) LevelGridHooks::onLockedTap(*this, missionNumber);
        return;
    }
    LevelService::LoadLevel(name);
}

// The component changes nothing itself; without a hook the caption is left as it is.
void LevelText::Start() {
    if (LevelTextHooks::onStart) LevelTextHooks::onStart(*this);
}

}  // namespace hm
