// The engine: the frame loop, the object store and the lifecycle of components, scenes, and the log.
#include "engine/engine.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/internal.h"
#include "engine/pref_store.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

namespace engine::internal {

namespace {

// A background load shows the running scene for this many frames before switching.
constexpr int kAsyncLoadFrames = 3;

// Depth of nested AwakePass calls. An Awake that shows an object starts an inner pass over the
// same list, and compacting there would shift entries under the outer loop.
int g_awakePassDepth = 0;

// The passes set finished entries to null instead of erasing them, so indices stay valid while
// callbacks run; this removes the gaps afterwards.
void CompactNulls(std::vector<Component*>& v) { v.erase(std::remove(v.begin(), v.end(), nullptr), v.end()); }

void CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* ch : o->children()) CollectSubtree(ch, out);
}

void CollectLive(GameObject* o, std::vector<GameObject*>& out) {
    if (o->destroyed()) return;  // a destroyed object's subtree is destroyed too
    out.push_back(o);
    for (GameObject* ch : o->children()) CollectLive(ch, out);
}

// Every object not yet destroyed, depth first, roots in creation order.
void CollectAll(std::vector<GameObject*>& out) {
    for (GameObject* r : S().roots) CollectLive(r, out);
}

void CollectTagged(GameObject* o, std::string_view tag, std::vector<GameObject*>& out) {
    if (o->destroyed()) return;
    if (o->tag() == tag) out.push_back(o);
    for (GameObject* ch : o->children()) CollectTagged(ch, tag, out);
}

void StartPass() {
    auto& st = S();
    // The count is fixed before the loop, so components that wake up during a Start are appended
    // behind it and get their own Start in the next frame.
    std::size_t n = st.unstarted.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = st.unstarted[i];
        if (!c) continue;
        GameObject* o = c->gameObject();
        // A hidden or disabled component stays in the list and is tried again each frame until it
        // can start.
        if (!o->activeInHierarchy() || !c->enabled()) continue;
        // Cleared before the call, since Start may run any code and the entry must not be met
        // again.
        st.unstarted[i] = nullptr;
        EngineAccess::SetStarted(c);
        c->Start();
    }
    CompactNulls(st.unstarted);
}

void UpdatePass() {
    auto& st = S();
    std::size_t n = st.updaters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = st.updaters[i];
        // The started test keeps Update from running before Start, for instance on a component
        // that was disabled during StartPass and enabled by another Update.
        if (!c || !c->started() || !c->enabled()) continue;
        if (!c->gameObject()->activeInHierarchy()) continue;
        c->Update();
    }
}

void FadePass() {
    auto& st = S();
    // AdvanceFade never adds to the list; a finished or stopped fade removes itself afterwards.
    std::size_t n = st.fading.size();
    for (std::size_t i = 0; i < n && i < st.fading.size(); ++i) {
        Image* img = st.fading[i];
        if (img) img->AdvanceFade(st.deltaTime, st.unscaledDelta);
    }
    st.fading.erase(std::remove(st.fading.begin(), st.fading.end(), nullptr), st.fading.end());
}

void ProcessDestroys() {
    auto& st = S();
    // OnDestroy may destroy more objects: keep going until the list is empty.
    while (!st.pendingDestroy.empty()) {
        // The batch is moved out so that OnDestroy can add to the member list meanwhile. If a
        // parent and its child are both queued and the parent goes first, the child's reference
        // yields null and is skipped.
        auto pending = std::move(st.pendingDestroy);
        st.pendingDestroy.clear();
        for (auto& ref : pending)
            if (GameObject* o = ref.get()) DeleteSubtreeNow(o);
    }
}

void DestroySceneObjects(bool keepKept) {
    auto& st = S();
    std::vector<GameObject*> doomed;
    for (GameObject* r : st.roots)
        if (!keepKept || !st.kept.count(EngineAccess::Id(r))) doomed.push_back(r);
    // References instead of raw pointers, because the OnDestroy of one root may delete another
    // root that is still waiting in this list.
    std::vector<GameObject::Ref> refs(doomed.begin(), doomed.end());
    for (auto& ref : refs)
        if (GameObject* o = ref.get()) DeleteSubtreeNow(o);
    st.pendingDestroy.clear();
    if (!keepKept) st.kept.clear();
}

void SwitchScene(const std::string& name) {
    auto& st = S();
    auto it = st.scenes.find(name);
    if (it == st.scenes.end()) return;
    SceneBuilder builder = it->second;  // a builder may register scenes
    ProcessDestroys();
    DestroySceneObjects(true);
    // Comes after the old objects are gone, so preferences written in their OnDestroy are flushed
    // too.
    if (st.prefs) st.prefs->Flush();
    st.activeScene = name;
    // Requests are cleared after the old scene is destroyed, so a load asked for in an OnDestroy
    // is dropped, while one asked for by the builder below stays for the next frame.
    st.pendingScene.clear();
    st.asyncPending = false;
    st.asyncScene.clear();
    st.asyncFramesDone = 0;
    // While the depth is above zero, OnShownChanged and Instantiate do not wake components. They
    // wake together in the pass below, when the whole scene exists.
    ++st.buildDepth;
    if (builder) builder();
    --st.buildDepth;
    AwakePass(nullptr);
}

void SceneSwitchIfRequested() {
    auto& st = S();
    if (!st.pendingScene.empty()) {
        // A copy, because SwitchScene takes a reference and the OnDestroy code it runs may assign
        // pendingScene through LoadScene.
        std::string name = st.pendingScene;
        SwitchScene(name);
        return;
    }
    if (st.asyncPending) {
        // Counts at the end of each frame, the one of the request included: a load asked for in
        // the Update of frame 10 reaches 3 and switches at the end of frame 12.
        ++st.asyncFramesDone;
        if (st.asyncFramesDone >= kAsyncLoadFrames) {
            std::string name = st.asyncScene;
            SwitchScene(name);
        }
    }
}

}  // namespace

void RegisterComponent(Component* c, bool updates) {
    auto& st = S();
    st.components.push_back(c);
    if (updates) st.updaters.push_back(c);
    st.unawoken.push_back(c);
    // Without this mark the next full AwakePass would return at once and the new component would
    // not wake up.
    st.awakeDue = true;
}

bool IsInSubtree(const GameObject* o, const GameObject* root) {
    for (const GameObject* p = o; p; p = p->parent())
        if (p == root) return true;
    return false;
}

// Called after a change, with the visibility from before it. What counts is the state including
// the parents, so activating a child under a hidden parent does nothing yet.
void OnShownChanged(GameObject* o, bool wasShown) {
    bool now = o->activeInHierarchy();
    if (now == wasShown) return;
    if (now) {
        S().awakeDue = true;
        std::vector<GameObject*> sub;
        CollectSubtree(o, sub);
        for (GameObject* g : sub)
            if (g->activeInHierarchy()) EngineAccess::SetEverShown(g);
        if (S().buildDepth == 0) AwakePass(o);
    } else {
        CancelSequencesOfHidden();
    }
}

void AwakePass(GameObject* subtree) {
    auto& st = S();
    // With nothing added or shown since the last full pass, every component still waiting is hidden.
    if (!subtree) {
        if (!st.awakeDue) return;
        // Cleared before the loop, so an Awake that adds or shows something sets it again and the
        // next full pass looks once more.
        st.awakeDue = false;
    }
    ++g_awakePassDepth;
    // The size is read anew each round, so components registered by an Awake are reached in this
    // same pass, unlike in StartPass.
    for (std::size_t i = 0; i < st.unawoken.size(); ++i) {
        Component* c = st.unawoken[i];
        if (!c) continue;
        GameObject* o = c->gameObject();
        if (!o->activeInHierarchy()) continue;
        if (subtree && !IsInSubtree(o, subtree)) continue;
        // The entry is emptied and the component marked before Awake runs, so a nested pass
        // started from that Awake cannot wake it a second time.
        st.unawoken[i] = nullptr;
        EngineAccess::SetAwoken(c);
        st.unstarted.push_back(c);
        c->Awake();
    }
    if (--g_awakePassDepth == 0) CompactNulls(st.unawoken);
}

// Keeps the roots sorted by id, which the binary search itself relies on. With roots 2, 5 and 9,
// an object with id 7 goes in before 9 and not at the end.
void InsertRoot(GameObject* o) {
    auto& roots = S().roots;
    auto pos = std::lower_bound(roots.begin(), roots.end(), o, [](const GameObject* a, const GameObject* b) {
        return EngineAccess::Id(a) < EngineAccess::Id(b);
    });
    roots.insert(pos, o);
}

void RemoveRoot(GameObject* o) {
    auto& roots = S().roots;
    roots.erase(std::remove(roots.begin(), roots.end(), o), roots.end());
}

// Deletes an object and everything below it at once. The order matters: mark all, stop their
// sequences, run OnDestroy while the objects still exist, remove the components from the engine's
// lists, unlink the top object, then free it.
void DeleteSubtreeNow(GameObject* o) {
    auto& st = S();
    std::vector<GameObject*> sub;
    CollectSubtree(o, sub);
    for (GameObject* g : sub) EngineAccess::MarkDestroyed(g);
    CancelSequencesOfHidden();
    // OnDestroy for every component that woke up; the objects are all still there while it runs.
    for (GameObject* g : sub) {
        // The count is taken once, so a component added by an OnDestroy is not visited; the second
        // bound in the loop covers removals.
        std::size_t n = g->components().size();
        for (std::size_t i = 0; i < n && i < g->components().size(); ++i) {
            Component* c = g->components()[i].get();
            if (c->awoken()) c->OnDestroy();
        }
    }
    // OnDestroy may have re-parented or deleted things; collect again from what is left.
    sub.clear();
    CollectSubtree(o, sub);
    std::vector<Component*> dying;
    for (GameObject* g : sub)
        for (auto& c : g->components()) dying.push_back(c.get());
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // comparison does not promise.
    std::sort(dying.begin(), dying.end(), std::less<Component*>());
    // Must happen before DeleteObject, or the engine's lists would go on pointing at freed
    // components.
    ForgetComponents(dying);
    if (GameObject* p = o->parent()) {
        auto& sib = EngineAccess::Children(p);
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        EngineAccess::SetParentRaw(o, nullptr);
    } else {
        RemoveRoot(o);
        st.kept.erase(EngineAccess::Id(o));
    }
    EngineAccess::DeleteObject(o);
}

}  // namespace engine::internal

// ----------------------------------------------------------------------------------------------------
// Log

namespace Log {
void Write(LogLevel level, std::string_view text, const GameObject* context) {
    auto& st = engine::internal::S();
    engine::LogRecord rec;
    rec.level = level;
    rec.text = std::string(text);
    // The path is stored as text, so a record stays readable after its object has been deleted.
    if (context) rec.contextPath = context->Path();
    if (st.log.size() >= engine::kLogCapacity) {
        // A long session keeps the newest records only; the count of those let go stays known.
        auto drop = static_cast<std::ptrdiff_t>(engine::kLogCapacity / 2);
        st.log.erase(st.log.begin(), st.log.begin() + drop);
        st.logDropped += static_cast<std::uint64_t>(drop);
    }
    st.log.push_back(std::move(rec));
    // The sink receives a reference into the log. It must copy what it wants to keep, since later
    // writes can move or drop the records.
    if (st.sink) st.sink(st.log.back());
}
void Info(std::string_view text, const GameObject* context) { Write(LogLevel::Info, text, context); }
void Warning(std::string_view text, const GameObject* context) { Write(LogLevel::Warning, text, context); }
void Error(std::string_view text, const GameObject* context) { Write(LogLevel::Error, text, context); }
}  // namespace Log

// ----------------------------------------------------------------------------------------------------
// Scenes and objects

namespace SceneManager {

void Register(const std::string& name, SceneBuilder builder) { engine::internal::S().scenes[name] = std::move(builder); }

bool IsRegistered(std::string_view name) {
    auto& sc = engine::internal::S().scenes;
    return sc.find(name) != sc.end();
}

// Only records the request; the switch happens at the end of a frame, so the caller's objects live
// on until then. It also cancels a background load, and an unknown name leaves earlier requests
// standing.
void LoadScene(const std::string& name) {
    auto& st = engine::internal::S();
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not a registered scene");
        return;
    }
    st.pendingScene = name;
    st.asyncPending = false;
    st.asyncScene.clear();
    st.asyncFramesDone = 0;
}

void LoadSceneAsync(const std::string& name) {
    auto& st = engine::internal::S();
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not a registered scene");
        return;
    }
    // A direct load still waiting is withdrawn here, so of several requests in one frame the last
    // one wins.
    st.pendingScene.clear();
    st.asyncPending = true;
    st.asyncScene = name;
    st.asyncFramesDone = 0;
}

// Gives -1 when no background load is running, otherwise the share of frames done: 0, then 1/3,
// then 2/3. A value of 1 is not seen between frames, because the third count switches the scene
// and ends the load.
float LoadProgress() {
    auto& st = engine::internal::S();
    if (!st.asyncPending) return -1.0f;
    return static_cast<float>(st.asyncFramesDone) / static_cast<float>(engine::internal::kAsyncLoadFrames);
}

const std::string& ActiveSceneName() { return engine::internal::S().activeScene; }

}  // namespace SceneManager

GameObject* CreateObject(std::string name, GameObject* parent) {
    GameObject* o = EngineAccess::NewObject(std::move(name));
    if (parent) {
        EngineAccess::SetParentRaw(o, parent);
        EngineAccess::Children(parent).push_back(o);
    } else {
        engine::internal::InsertRoot(o);
    }
    if (o->activeInHierarchy()) EngineAccess::SetEverShown(o);
    return o;
}

// Marks the whole subtree at once, so that lookups skip it, but leaves the deletion to
// ProcessDestroys. Pointers to it therefore hold for the rest of the frame's updates, and a second
// call does nothing.
void Destroy(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    auto& st = engine::internal::S();
    bool wasShown = obj->activeInHierarchy();
    std::vector<GameObject*> sub;
    engine::internal::CollectSubtree(obj, sub);
    for (GameObject* g : sub) EngineAccess::MarkDestroyed(g);
    if (wasShown) engine::internal::CancelSequencesOfHidden();
    st.pendingDestroy.emplace_back(obj);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // DestroySceneObjects only looks at roots, so passing a child keeps its whole tree.
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    engine::internal::S().kept.insert(EngineAccess::Id(root));
}

// Hidden objects are included here, unlike in FindWithTag. The walk goes tree by tree, so the sort
// is what puts the result in id order.
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* r : engine::internal::S().roots) engine::internal::CollectTagged(r, tag, out);
    std::sort(out.begin(), out.end(),
              [](const GameObject* a, const GameObject* b) { return EngineAccess::Id(a) < EngineAccess::Id(b); });
    return out;
}

namespace {
// The oldest shown object with the tag in the subtree (kept in `best`), without building a list.
void OldestShownTagged(GameObject* o, std::string_view tag, GameObject*& best) {
    if (o->destroyed()) return;
    if (o->tag() == tag && (!best || EngineAccess::Id(o) < EngineAccess::Id(best)) && o->activeInHierarchy()) best = o;
    for (GameObject* ch : o->children()) OldestShownTagged(ch, tag, best);
}
}  // namespace

GameObject* FindWithTag(std::string_view tag) {
    auto& st = engine::internal::S();
    auto lookup = std::find_if(st.tagLookups.begin(), st.tagLookups.end(), [&](const auto& l) { return l.tag == tag; });
    if (lookup == st.tagLookups.end()) lookup = st.tagLookups.insert(lookup, {std::string(tag)});
    // The last answer, null included, is reused while neither the shown epoch nor the next object
    // id has moved. This spares a walk over all trees when callers such as MainCamera ask often.
    if (lookup->epoch != EngineAccess::ShownEpoch() || lookup->nextObjectId != st.nextObjectId) {
        lookup->found = nullptr;
        for (GameObject* r : st.roots) OldestShownTagged(r, tag, lookup->found);
        lookup->epoch = EngineAccess::ShownEpoch();
        lookup->nextObjectId = st.nextObjectId;
    }
    return lookup->found;
}

namespace {
// Matches the start of the path against the object's own name and hands the rest to the children:
// for "HUD/Panel", the object "HUD" passes on "Panel". If one child fails, the next is tried, so
// equal names among siblings do not end the search.
GameObject* FindByPathIn(GameObject* o, std::string_view path) {
    std::string_view name = o->name();
    if (path.size() < name.size() || path.substr(0, name.size()) != name) return nullptr;
    if (path.size() == name.size()) return o;
    // Without the separator test, the object "HUD" would also accept the path "HUDPanel".
    if (path[name.size()] != '/') return nullptr;
    std::string_view rest = path.substr(name.size() + 1);
    for (GameObject* ch : o->children())
        if (!ch->destroyed())
            if (GameObject* f = FindByPathIn(ch, rest)) return f;
    return nullptr;
}
}  // namespace

GameObject* FindByPath(std::string_view path) {
    for (GameObject* r : engine::internal::S().roots)
        if (!r->destroyed())
            if (GameObject* f = FindByPathIn(r, path)) return f;
    return nullptr;
}

std::vector<GameObject*> RootObjects() {
    std::vector<GameObject*> out;
    for (GameObject* r : engine::internal::S().roots)
        if (!r->destroyed()) out.push_back(r);
    return out;
}

void ForEachRootObject(const std::function<void(GameObject*)>& visit) {
    const auto& roots = engine::internal::S().roots;
    // Roots created by the visitor get ids from this value on and are skipped, so a visitor that
    // creates objects does not lengthen its own walk.
    const std::uint64_t nextId = engine::internal::S().nextObjectId;
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (!roots[i]->destroyed() && EngineAccess::Id(roots[i]) < nextId) visit(roots[i]);
}

GameObject* MainCamera() { return FindWithTag("MainCamera"); }

GameObject* Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Vec3& eulerAngles, GameObject* parent) {
    auto& st = engine::internal::S();
    if (!tmpl.build) {
        Log::Error("Instantiate: the template '" + tmpl.name + "' has nothing to build");
        return nullptr;
    }
    ++st.buildDepth;
    GameObject* root = tmpl.build(parent);
    --st.buildDepth;
    if (!root) return nullptr;
    if (parent && root->parent() != parent) root->SetParent(parent);
    root->setPosition(position);
    root->setEulerAngles(eulerAngles);
    // Runs after position and angles are set, so an Awake started here reads the final placement.
    // Inside another build, waking is left to the pass that ends the outer one.
    if (st.buildDepth == 0) engine::internal::AwakePass(root);
    return root;
}

// ----------------------------------------------------------------------------------------------------
// Engine

namespace engine {

using internal::S;

namespace {
void NewPrefStore(internal::State& st) {
    // Carries the old store's count over and adds one for the replacement itself. After 7 changes
    // the base becomes 8, so the total differs from any earlier one even if the new store counts
    // from 0.
    if (st.prefs) st.prefsChangesBefore += st.prefs->changeCount();
    ++st.prefsChangesBefore;
    st.prefs = std::make_unique<PrefStore>();
}
}  // namespace

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

void Engine::Init(const EngineConfig& config) {
    auto& st = S();
    if (st.initialised) Shutdown();
    st.config = config;
    // The log is emptied here and not in Shutdown, so the records of a finished run can still be
    // read until the next Init.
    st.log.clear();
    st.logDropped = 0;
    st.timeScale = 1.0f;
    st.deltaTime = st.unscaledDelta = 0.0f;
    st.gameTime = st.realTime = 0.0;
    st.frame = 0;
    st.inFrame = false;
    st.nextInput = st.input = FrameInput{};
    st.pendingScene.clear();
    st.asyncScene.clear();
    st.asyncPending = false;
    st.asyncFramesDone = 0;
    st.activeScene.clear();
    internal::ResetServices();
    Random::InitState(config.seed);

    NewPrefStore(st);
    if (config.dataDir.empty()) {
        st.prefs->OpenInMemory();
        Log::Info("Preference store kept in memory only");
    } else if (st.prefs->Open(config.dataDir)) {
        Log::Info("Preference store opened in " + config.dataDir.string());
    } else {
        Log::Warning("Preference store in " + config.dataDir.string() + " started fresh");
    }
    st.initialised = true;
}

void Engine::Shutdown() {
    auto& st = S();
    // Objects go first, while the preference store is still open, so that OnDestroy can write to
    // it; Close comes only after the lists are empty.
    internal::ProcessDestroys();
    internal::DestroySceneObjects(false);
    internal::DestroyAllSequences();
    st.components.clear();
    st.updaters.clear();
    st.unawoken.clear();
    st.unstarted.clear();
    st.fading.clear();
    st.roots.clear();
    st.kept.clear();
    st.pendingScene.clear();
    st.asyncPending = false;
    st.activeScene.clear();
    if (st.prefs) st.prefs->Close();
    st.initialised = false;
}

bool Engine::initialised() const { return S().initialised; }

void Engine::RunFrame(float realDelta) {
    auto& st = S();
    // Written as a negation so that a NaN, for which every comparison is false, becomes 0 just
    // like a negative value.
    if (!(realDelta >= 0.0f)) realDelta = 0.0f;
    st.inFrame = true;
    ++st.frame;
    st.input = st.nextInput;
    // Key presses and look movement belong to one frame; held controls stay until changed.
    st.nextInput.backKeyDown = false;
    st.nextInput.fireDown = false;
    st.nextInput.jumpDown = false;
    st.nextInput.look = Vec2{};
    st.nextInput.keyDown.clear();
    st.unscaledDelta = realDelta;
    // Game time follows the scale and real time does not: 0.02 s at scale 0.5 adds 0.01 to
    // gameTime and 0.02 to realTime, and at scale 0 only realTime moves.
    st.deltaTime = realDelta * st.timeScale;
    st.gameTime += st.deltaTime;
    st.realTime += realDelta;

    // The order lets a visible, enabled component wake, start and update within one frame.
    // Deletions wait until updates, sequences and fades are done, and the scene switch follows
    // them, so no pass runs over a half-replaced scene.
    internal::AwakePass(nullptr);
    internal::StartPass();
    internal::UpdatePass();
    internal::RunDueSequences();
    internal::FadePass();
    internal::ProcessDestroys();
    internal::SceneSwitchIfRequested();
    if (st.prefs) st.prefs->MaybeFlush();
    internal::ReapChildren();
    st.inFrame = false;
}

// Replaces the whole input for the next RunFrame, so two calls before a frame do not add up: a
// press given only in the first is lost.
void Engine::SetFrameInput(const FrameInput& input) { S().nextInput = input; }

void Engine::SendApplicationPause(bool paused) {
    auto& st = S();
    std::size_t n = st.components.size();
    for (std::size_t i = 0; i < n && i < st.components.size(); ++i) {
        Component* c = st.components[i];
        if (!c || !c->awoken() || !c->gameObject()->activeInHierarchy()) continue;
        c->OnApplicationPause(paused);
    }
    // Comes after the callbacks, so what they store is written too; a paused application may be
    // ended without another chance to save.
    if (paused && st.prefs) st.prefs->Flush();
}

void Engine::DrawGui(ImmediateGui& gui) {
    auto& st = S();
    std::size_t n = st.components.size();
    for (std::size_t i = 0; i < n && i < st.components.size(); ++i) {
        Component* c = st.components[i];
        if (!c || !c->awoken() || !c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        c->OnGUI(gui);
    }
}

const std::vector<LogRecord>& Engine::LogRecords() const { return S().log; }
std::uint64_t Engine::LogRecordsDropped() const { return S().logDropped; }

void Engine::SetLogSink(std::function<void(const LogRecord&)> sink) { S().sink = std::move(sink); }

PrefStore& Engine::Prefs() {
    auto& st = S();
    // Lets preferences work before Init, in memory only; Init later puts its own store in this
    // one's place.
    if (!st.prefs) {
        NewPrefStore(st);
        st.prefs->OpenInMemory();
    }
    return *st.prefs;
}

std::uint64_t Engine::PrefsChangeCount() {
    // Must stay a statement of its own before the sum: opening the first store also raises
    // prefsChangesBefore, which has to be read afterwards.
    const std::uint64_t current = Prefs().changeCount();  // may open the first store
    return S().prefsChangesBefore + current;
}

const EngineConfig& Engine::config() const { return S().config; }

void Engine::SetLanguage(const std::string& name) {
    S().config.language = name;
    S().languageResolved = false;
}

std::vector<GameObject*> Engine::AllObjects() const {
    std::vector<GameObject*> out;
    internal::CollectAll(out);
    return out;
}

bool Engine::SceneChangePending() const { return !S().pendingScene.empty() || S().asyncPending; }

bool Engine::QuitRequested() const { return S().quitRequested; }

}  // namespace engine

}  // namespace hm
