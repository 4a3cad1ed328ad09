// The frame clock and the scheduler of timed sequences.
//
// Every sequence has a record owned by the scheduler. Its coroutine frame is resumed only from here:
// at StartCoroutine (up to the first wait) and in the frame's due pass, which runs after the updates.
// The awaiters' callbacks (ScheduleAfterGameSeconds, ScheduleNextFrame, OnTaskFinished) are always
// called from inside the sequence that is resuming, so they act on the top of the running stack.
//
// A wait of S seconds started at game time T is due in the first frame whose game time reaches T + S,
// less a tolerance of 1e-5 s: frame times are floats (1/60 s is not exact), and without the tolerance six
// steps of 1/60 s could fall a hair short of a 0.1 s wait. A sequence is never resumed in the frame in
// which it started waiting, so a zero-second wait resumes in the next frame (whatever the time scale,
// like a wait for the next frame); a positive wait also needs game time to have moved, so at time
// scale 0 it never resumes, however short it is.
//
// Hiding or destroying the owner's object ends the sequence. When the sequence itself is the one doing
// the hiding, its frame cannot be destroyed under its feet: it is flagged and destroyed as soon as it
// suspends or returns.
#include <algorithm>
#include <functional>

#include "engine/internal.h"
#include "platform/log.h"
#include "platform/timing.h"

namespace hm {

namespace {
constexpr double kWaitTolerance = 1e-5;
}

namespace Time {
float deltaTime() { return engine::internal::S().deltaTime; }
float unscaledDeltaTime() { return engine::internal::S().unscaledDelta; }
float timeScale() { return engine::internal::S().timeScale; }
void setTimeScale(float scale) {
    // A negative (or NaN) scale would run game time backwards; it stops it instead.
    if (!(scale >= 0.0f)) scale = 0.0f;
    engine::internal::S().timeScale = scale;
}
double time() { return engine::internal::S().gameTime; }
double realtimeSinceStartup() { return engine::internal::S().realTime; }
std::int64_t frameCount() { return engine::internal::S().frame; }
}  // namespace Time

namespace detail {

namespace {
engine::internal::Sequence* Current(std::coroutine_handle<> h) {
    auto& st = engine::internal::S();
    if (st.runningStack.empty()) return nullptr;
    auto& seq = st.sequences[st.runningStack.back()];
    if (seq.handle.address() != h.address()) return nullptr;
    return &seq;
}
}  // namespace

void ScheduleAfterGameSeconds(std::coroutine_handle<> h, float seconds) {
    auto& st = engine::internal::S();
    if (auto* seq = Current(h)) {
        seq->state = engine::internal::Sequence::State::WaitSeconds;
        seq->wakeAt = st.gameTime + static_cast<double>(seconds) - kWaitTolerance;
        seq->waitFrom = st.gameTime;
        seq->needsTime = seconds > 0.0f;
        seq->scheduledFrame = st.frame;
    }
}

void ScheduleNextFrame(std::coroutine_handle<> h) {
    auto& st = engine::internal::S();
    if (auto* seq = Current(h)) {
        seq->state = engine::internal::Sequence::State::WaitFrame;
        seq->scheduledFrame = st.frame;
    }
}

void OnTaskFinished(std::coroutine_handle<> h) {
    if (auto* seq = Current(h)) seq->state = engine::internal::Sequence::State::Done;
}

}  // namespace detail

namespace engine::internal {

namespace {

// Resumes the sequence at `index` and settles its record once it suspends again.
void Resume(std::size_t index) {
    auto& st = S();
    st.sequences[index].running = true;
    st.sequences[index].state = Sequence::State::Running;
    st.runningStack.push_back(index);
    std::coroutine_handle<> h = st.sequences[index].handle;
    h.resume();
    st.runningStack.pop_back();
    Sequence& seq = st.sequences[index];  // the vector may have grown while it ran
    seq.running = false;
    if (seq.state == Sequence::State::Running) {
        // Suspended on something the scheduler does not know: nothing will ever resume it.
        seq.state = Sequence::State::Done;
    }
    if (seq.cancelled || seq.state == Sequence::State::Done) {
        seq.handle.destroy();
        seq.handle = {};
        seq.state = Sequence::State::Done;
    }
}

void EndSequence(Sequence& seq) {
    if (!seq.handle) return;
    if (seq.running) {
        seq.cancelled = true;
        return;
    }
    seq.handle.destroy();
    seq.handle = {};
    seq.state = Sequence::State::Done;
}

// Drops finished records when no sequence is running and no due pass is walking the list.
void Compact() {
    auto& st = S();
    if (!st.runningStack.empty() || st.duePassDepth > 0) return;
    st.sequences.erase(std::remove_if(st.sequences.begin(), st.sequences.end(),
                                      [](const Sequence& s) { return !s.handle; }),
                       st.sequences.end());
}

}  // namespace

void StartSequence(Component* owner, std::coroutine_handle<> h) {
    auto& st = S();
    GameObject* obj = owner->gameObject();
    if (!obj || !obj->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + (obj ? obj->name() : std::string()) +
                         "' is inactive!",
                     obj);
        h.destroy();
        return;
    }
    Compact();
    Sequence seq;
    seq.handle = h;
    seq.owner = owner;
    seq.object = obj;
    seq.scheduledFrame = st.frame;
    st.sequences.push_back(seq);
    Resume(st.sequences.size() - 1);
}

void CancelSequencesOfHidden() {
    for (auto& seq : S().sequences)
        if (seq.handle && !seq.cancelled && !seq.object->activeInHierarchy()) EndSequence(seq);
}

void RunDueSequences() {
    auto& st = S();
    ++st.duePassDepth;
    std::size_t n = st.sequences.size();
    for (std::size_t i = 0; i < n; ++i) {
        Sequence& seq = st.sequences[i];
        if (!seq.handle || seq.running || seq.scheduledFrame >= st.frame) continue;
        bool due = (seq.state == Sequence::State::WaitFrame) ||
                   (seq.state == Sequence::State::WaitSeconds && st.gameTime >= seq.wakeAt &&
                    (!seq.needsTime || st.gameTime > seq.waitFrom));
        if (due) Resume(i);
    }
    --st.duePassDepth;
    Compact();
}

void DestroyAllSequences() {
    auto& st = S();
    for (auto& seq : st.sequences) EndSequence(seq);
    st.sequences.clear();
}

void ForgetComponents(const std::vector<Component*>& sortedDying) {
    auto& st = S();
    auto dying = [&](Component* c) { return c && std::binary_search(sortedDying.begin(), sortedDying.end(), c, std::less<Component*>()); };
    for (auto& seq : st.sequences)
        if (seq.handle && dying(seq.owner)) EndSequence(seq);
    auto drop = [&](std::vector<Component*>& v) { v.erase(std::remove_if(v.begin(), v.end(), dying), v.end()); };
    drop(st.components);
    drop(st.updaters);
    drop(st.unawoken);
    drop(st.unstarted);
    st.fading.erase(std::remove_if(st.fading.begin(), st.fading.end(), [&](Image* img) { return dying(img); }),
                    st.fading.end());
    Compact();
}

}  // namespace engine::internal

}  // namespace hm
