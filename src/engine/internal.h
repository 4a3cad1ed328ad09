// Engine internals shared by the engine's own source files: the object store, the component lists, the
// timed-sequence scheduler and the frame clock. Nothing outside src/engine/ includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/pref_store.h"
#include "platform/device.h"
#include "platform/object.h"
#include "platform/portability.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm {

// The engine's private door into GameObject and Component (both name it as a friend).
struct EngineAccess {
    static GameObject* NewObject(std::string name);
    static void DeleteObject(GameObject* o) { delete o; }
    static std::uint64_t Id(const GameObject* o) { return o->id_; }
    static std::uint64_t ShownEpoch() { return GameObject::shownEpoch_; }
    static void SetId(GameObject* o, std::uint64_t id) { o->id_ = id; }
    static std::vector<GameObject*>& Children(GameObject* o) { return o->children_; }
    static void SetParentRaw(GameObject* o, GameObject* p) {
        o->parent_ = p;
        ++GameObject::shownEpoch_;
        ++GameObject::treeChanges_;
    }
    static void MarkDestroyed(GameObject* o) {
        o->destroyed_ = true;
        ++GameObject::shownEpoch_;
    }
    static bool EverShown(const GameObject* o) { return o->everShown_; }
    static void SetEverShown(GameObject* o) { o->everShown_ = true; }
    static void KillRefs(GameObject* o) { o->alive_.reset(); }
    static auto& Turned(const GameObject* o) { return o->turned_; }

    static void SetAwoken(Component* c) { c->awoken_ = true; }
    static void SetStarted(Component* c) { c->started_ = true; }
    static std::uint64_t Order(const Component* c) { return c->order_; }
    static void SetOrder(Component* c, std::uint64_t o) { c->order_ = o; }
    static void SetOwner(Component* c, GameObject* o) { c->owner_ = o; }
};

}  // namespace hm

namespace hm::engine::internal {

// How many of the latest sounds started the engine keeps for Audio::recent.
inline constexpr std::size_t kRecentSounds = 256;

// One timed sequence under the scheduler.
struct Sequence {
    enum class State { Running, WaitSeconds, WaitFrame, Done };
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    GameObject* object = nullptr;
    State state = State::Running;
    bool running = false;    // on the call stack right now (resumed and not yet suspended)
    bool cancelled = false;  // its object went away while it ran: destroy the frame once it suspends
    double wakeAt = 0.0;     // game time at which a WaitSeconds is due
    double waitFrom = 0.0;   // game time when a positive WaitSeconds began (it needs time to pass)
    bool needsTime = false;  // a positive WaitSeconds: never due while game time stands still
    std::int64_t scheduledFrame = 0;
};

struct State {
    bool initialised = false;
    EngineConfig config;
    std::unique_ptr<PrefStore> prefs;
    // What the stores before this one counted, and one more for each new store, so that the change count
    // the game sees never comes back to a value it had with other stored values.
    std::uint64_t prefsChangesBefore = 0;

    // Log.
    std::vector<LogRecord> log;
    std::uint64_t logDropped = 0;  // oldest records let go to keep a long session's memory bounded
    std::function<void(const LogRecord&)> sink;

    // Clock.
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDelta = 0.0f;
    double gameTime = 0.0;
    double realTime = 0.0;
    std::int64_t frame = 0;
    bool inFrame = false;

    // Input: the state set for the next frame, and the state of the running frame.
    FrameInput nextInput;
    FrameInput input;

    // Objects: top-level objects in creation order (kept ones included), ids of the kept roots.
    std::vector<GameObject*> roots;
    std::set<std::uint64_t> kept;
    std::uint64_t nextObjectId = 1;
    // FindWithTag's answers, each good while no object has been created, shown, hidden, moved in the
    // tree, destroyed or tagged since.
    struct TagLookup {
        std::string tag;
        GameObject* found = nullptr;
        std::uint64_t epoch = 0, nextObjectId = 0;
    };
    std::vector<TagLookup> tagLookups;
    std::uint64_t nextComponentOrder = 1;

    // Components in creation order (null entries are compacted at the end of the frame), those not yet
    // awoken, and those awoken but not yet started.
    std::vector<Component*> components;
    std::vector<Component*> updaters;  // those of classes with an Update of their own, in creation order
    std::vector<Component*> unawoken;
    bool awakeDue = false;  // a component was added or an object shown since the last full awake pass
    std::vector<Component*> unstarted;
    bool componentsDirty = false;

    // Builder / template nesting: while > 0, awakes wait until the outermost build returns.
    int buildDepth = 0;

    // Objects whose Destroy was called, in call order, removed at the end of the frame.
    std::vector<GameObject::Ref> pendingDestroy;

    // The screen the UI canvas covers, in pixels.
    Vec2 screenSize{kCanvasWidth, kCanvasHeight};

    // Images with a running cross-fade.
    std::vector<Image*> fading;

    // Scheduler.
    std::vector<Sequence> sequences;
    std::vector<std::size_t> runningStack;  // indices into sequences
    int duePassDepth = 0;

    // Scenes.
    std::map<std::string, SceneBuilder, std::less<>> scenes;
    std::string activeScene;
    std::string pendingScene;      // LoadScene target
    std::string asyncScene;        // LoadSceneAsync target
    int asyncFramesDone = 0;
    bool asyncPending = false;

    // Templates.
    std::map<std::string, ObjectTemplate, std::less<>> templates;

    // Audio.
    bool audioPaused = false;
    float volumes[3] = {1.0f, 1.0f, 1.0f};  // by Audio::Channel
    std::vector<Audio::PlayedSound> recentSounds;  // the last kRecentSounds at most (room for all kept)
    std::uint64_t playedCount = 0;

    // Device.
    int qualityLevel = 5;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    int requestedWidth = 0;
    int requestedHeight = 0;
    bool cursorVisible = true;
    CursorLockMode cursorLock = CursorLockMode::None;
    bool quitRequested = false;
    bool languageResolved = false;
    SystemLanguage language = SystemLanguage::English;
    std::vector<int> spawnedChildren;  // xdg-open processes not yet reaped
};

// The engine's state, made at its first use (whenever that comes).
inline State& S() {
    static State state;
    return state;
}

// Objects.
void RegisterComponent(Component* c, bool updates);
void OnShownChanged(GameObject* o, bool wasShown);
void AwakePass(GameObject* subtree);  // awakes shown components not yet awoken (all of them, or a subtree's)
bool IsInSubtree(const GameObject* o, const GameObject* root);
void InsertRoot(GameObject* o);
void RemoveRoot(GameObject* o);
void DeleteSubtreeNow(GameObject* o);

// Image cross-fades advanced by the frame (a stopped fade leaves a null entry, dropped after the pass).
void RegisterFade(Image* img);
void UnregisterFade(Image* img);

// Scheduler.
void StartSequence(Component* owner, std::coroutine_handle<> h);
void CancelSequencesOfHidden();       // ends the sequences whose object is no longer shown
void RunDueSequences();
void DestroyAllSequences();
void ForgetComponents(const std::vector<Component*>& sortedDying);

// Services reset at Init.
void ResetServices();
void ReapChildren();

// Resolves the device language from a name or a locale string (exposed for tests).
SystemLanguage LanguageFromLocale(std::string_view locale);

}  // namespace hm::engine::internal
