/*
 * Makes the game's sounds from formulas and plays them through SDL. SynthesizeClip picks a recipe
 * by name and returns mono samples, Mixer keeps each clip after its first use and sums the playing
 * voices into stereo, and AudioOut feeds the mix to the device. Pump is the regular step: it takes
 * new sounds from Audio's list, places positional ones around the camera, starts them in the mixer
 * and tops up SDL's queue.
 */
#include "app/desktop/Synth.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/scene.h"
#include "platform/ui.h"

namespace hm::desktop {
namespace {

constexpr float kTau = 6.2831853f;

// A small deterministic noise source (the same clip always sounds the same).
struct Noise {
    // The upper 24 bits are used because the low bits of such a generator repeat quickly. They run
    // from 0 to 16777215, so Next returns values from -1 up to just below 1.
    std::uint32_t s = 0x9E3779B9u;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
};

// A low-pass filter that remembers its last output, so each signal needs its own instance. Callers
// get a high-pass by subtracting the result from the input.
struct OnePole {
    float y = 0.0f;
    float Low(float x, float cutoffHz) {
        // For a positive cutoff this lies between 0 and 1, so the output moves towards the input
        // without overshooting, even if the cutoff changes at each sample.
        float a = 1.0f - std::exp(-kTau * cutoffHz / kSampleRate);
        y += a * (x - y);
        return y;
    }
};

std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kSampleRate), 0.0f); }

// Scales the loudest sample to the given peak: with a maximum of 0.5 and a peak of 0.8, everything
// grows by 1.6. The threshold keeps a silent buffer from being divided by zero.
void Normalise(std::vector<float>& b, float peak) {
    float m = 0.0f;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 1e-6f)
        for (float& v : b) v *= peak / m;
}

struct ShotParams {
    float length, cutoff, thumpHz, thump, decay, crack;
};

// Layers filtered noise, a falling low tone and a short burst at the start. The same parameters
// and seed give the same samples.
std::vector<float> Shot(const ShotParams& p, std::uint32_t seed) {
    auto b = Buffer(p.length);
    Noise n{seed};
    OnePole lp, lp2;
    float phase = 0.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float env = std::exp(-t / p.decay);
        // The noise grows duller as it fades: with a cutoff of 4200 it starts there and sinks
        // towards 1050.
        float cutoff = p.cutoff * (0.25f + 0.75f * std::exp(-t / (p.decay * 0.6f)));
        float noise = lp2.Low(lp.Low(n.Next(), cutoff), cutoff * 1.5f);
        float f = p.thumpHz * (1.0f + 1.5f * std::exp(-t / 0.015f));
        // The phase is summed step by step because the frequency changes; computing the sine from
        // f * t would bend the pitch. At 150 Hz the thump starts at 375 Hz and settles towards
        // 150.
        phase += kTau * f / kSampleRate;
        float thump = std::sin(phase) * std::exp(-t / (p.decay * 0.7f)) * p.thump;
        // The burst lasts 4 ms, falls in a straight line to zero and is added outside the
        // envelope.
        float crack = t < 0.004f ? n.Next() * p.crack * (1.0f - t / 0.004f) : 0.0f;
        b[i] = (noise * 1.6f + thump) * env + crack;
    }
    Normalise(b, 0.8f);
    return b;
}

std::vector<float> Music() {
    // Eight bars at 100 beats a minute: a minor progression on soft pads, a walking bass, kick and hats.
    const float beat = 0.6f;
    const int bars = 8;
    auto b = Buffer(beat * 4 * bars);
    const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};       // A2, F2, C3, G2
    const float thirds[4] = {1.1892f, 1.2599f, 1.2599f, 1.2599f};  // minor on A, major on the others
    Noise n{12345u};
    OnePole padLp, hatHp;
    float padPh[6] = {}, bassPh = 0.0f, kickPh = 0.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        int bar = static_cast<int>(t / (beat * 4)) % bars;
        // Each chord lasts two bars: at 10 seconds the bar is 4 and the chord 2, the C.
        int chord = (bar / 2) % 4;
        float inBar = std::fmod(t, beat * 4);
        float inBeat = std::fmod(t, beat);
        int beatNo = static_cast<int>(inBar / beat);
        // Pad: root, third and fifth an octave up, two slightly detuned saws each, low-passed.
        float freqs[3] = {roots[chord] * 2.0f, roots[chord] * 2.0f * thirds[chord], roots[chord] * 3.0f};
        float pad = 0.0f;
        for (int k = 0; k < 6; ++k) {
            // The second three voices repeat the first three at 1.004 times the frequency, and the
            // slow beating between them widens the sound.
            float f = freqs[k % 3] * (k < 3 ? 1.0f : 1.004f);
            padPh[k] += f / kSampleRate;
            // Keeping only the fraction holds the phase in 0 to 1, where a float stays precise
            // over the whole piece. It also serves directly as the saw's ramp.
            padPh[k] -= std::floor(padPh[k]);
            pad += padPh[k] * 2.0f - 1.0f;
        }
        // One swell takes 8 beats, or 4.8 seconds, so four fit exactly into the 19.2 seconds and
        // the filter meets itself at the loop. The cutoff moves between 1000 and 1400 Hz.
        float swell = 0.6f + 0.4f * std::sin(kTau * t / (beat * 8));
        pad = padLp.Low(pad, 900.0f + 500.0f * swell) * 0.12f;
        // Bass: the root on each beat, the fifth on the last.
        float bf = roots[chord] * (beatNo == 3 ? 1.5f : 1.0f);
        bassPh += bf / kSampleRate;
        bassPh -= std::floor(bassPh);
        float bassEnv = std::exp(-inBeat / 0.35f);
        float bass = (std::sin(kTau * bassPh) + 0.3f * std::sin(2.0f * kTau * bassPh)) * bassEnv * 0.32f;
        // Kick on beats 1 and 3, hats on the off-beats.
        float kick = 0.0f;
        if (beatNo % 2 == 0) {
            float kf = 50.0f + 90.0f * std::exp(-inBeat / 0.03f);
            kickPh += kf / kSampleRate;
            kick = std::sin(kTau * kickPh) * std::exp(-inBeat / 0.12f) * 0.5f;
        } else {
            // Resetting on the beats between lets each kick start from phase zero, with the same
            // attack.
            kickPh = 0.0f;
        }
        // Zero halfway through each beat, at 0.3 seconds, 0.9 and so on, which is where the hat
        // strikes.
        float off = std::fmod(t + beat * 0.5f, beat);
        float nz = n.Next();
        float hat = (nz - hatHp.Low(nz, 6000.0f)) * std::exp(-off / 0.03f) * 0.12f;
        b[i] = pad + bass + kick + hat;
    }
    Normalise(b, 0.5f);
    // Smooth the loop's seam.
    const std::size_t fade = 512;
    for (std::size_t i = 0; i < fade && i < b.size(); ++i) {
        float k = static_cast<float>(i) / fade;
        // Both ends ramp to zero, so the jump from the last sample back to the first makes no
        // click.
        b[i] *= k;
        b[b.size() - 1 - i] *= k;
    }
    return b;
}

// The 32-bit FNV-1a hash, which gives the same value in each run. The unsigned char keeps bytes
// above 127 from being sign-extended.
std::uint32_t Hash(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

// Names are matched exactly, except that anything beginning with "shot_" is a shot. A name with no
// recipe still gets a sound of its own.
std::vector<float> SynthesizeClip(const std::string& name) {
    if (name == "music") return Music();
    if (name.rfind("shot_", 0) == 0 || name == "shot") {
        // These values stand for a shot that has no line below. Its name still seeds the noise, so
        // two such shots differ.
        ShotParams p{0.25f, 5000.0f, 120.0f, 0.6f, 0.06f, 0.6f};
        if (name == "shot_pistol") p = {0.3f, 4200.0f, 150.0f, 0.7f, 0.07f, 0.7f};
        else if (name == "shot_mp5") p = {0.18f, 6000.0f, 170.0f, 0.5f, 0.045f, 0.6f};
        else if (name == "shot_ak48") p = {0.35f, 3600.0f, 95.0f, 0.9f, 0.08f, 0.8f};
        else if (name == "shot_m16") p = {0.28f, 5200.0f, 120.0f, 0.7f, 0.065f, 0.8f};
        else if (name == "shot_sniper") p = {0.9f, 3000.0f, 70.0f, 1.0f, 0.2f, 1.0f};
        else if (name == "shot_shotgun") p = {0.6f, 2600.0f, 60.0f, 1.0f, 0.14f, 1.0f};
        else if (name == "shot_m249") p = {0.22f, 4400.0f, 110.0f, 0.8f, 0.055f, 0.7f};
        else if (name == "shot_enemy") p = {0.3f, 2400.0f, 110.0f, 0.5f, 0.07f, 0.3f};  // muffled: far off
        return Shot(p, Hash(name));
    }
    if (name == "explosion") {
        auto b = Buffer(1.8f);
        Noise n{77u};
        OnePole lp, lp2;
        float ph = 0.0f;
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            float cutoff = 200.0f + 2500.0f * std::exp(-t / 0.15f);
            float rumble = lp2.Low(lp.Low(n.Next(), cutoff), cutoff);
            ph += kTau * (38.0f + 60.0f * std::exp(-t / 0.08f)) / kSampleRate;
            float sub = std::sin(ph) * std::exp(-t / 0.4f);
            // The rumble is raised threefold because two low-pass filters take away much of the
            // noise's strength. The 3 ms ramp softens the start.
            b[i] = (rumble * 3.0f + sub * 0.8f) * std::exp(-t / 0.5f) * std::min(1.0f, t / 0.003f);
        }
        Normalise(b, 0.95f);
        return b;
    }
    if (name == "click") {
        auto b = Buffer(0.05f);
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            b[i] = (std::sin(kTau * 1900.0f * t) * 0.7f + std::sin(kTau * 3100.0f * t) * 0.3f) * std::exp(-t / 0.008f);
        }
        Normalise(b, 0.5f);
        return b;
    }
    if (name == "knife" || name == "swing" || name == "punch" || name == "grenade_throw") {
        auto b = Buffer(0.28f);
        Noise n{5u};
        OnePole lp, hp;
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            float x = t / 0.28f;
            // The cutoff rises from 800 to 5800 Hz at the middle and falls back, which gives the
            // whoosh its passing movement.
            float cutoff = 800.0f + 5000.0f * std::sin(3.14159f * x);
            float nz = lp.Low(n.Next(), cutoff);
            nz -= hp.Low(nz, 500.0f);
            // The squared sine is zero at the start and nearly zero at the end, so no click is
            // heard at either.
            b[i] = nz * std::sin(3.14159f * x) * std::sin(3.14159f * x);
        }
        Normalise(b, 0.55f);
        return b;
    }
    if (name == "hit" || name == "player_hurt") {
        auto b = Buffer(0.14f);
        Noise n{9u};
        OnePole lp;
        float ph = 0.0f;
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            ph += kTau * (70.0f + 90.0f * std::exp(-t / 0.02f)) / kSampleRate;
            // The tone falls from 160 towards 70 Hz under an envelope shared with the noise.
            b[i] = (std::sin(ph) * 0.8f + lp.Low(n.Next(), 1800.0f) * 0.8f) * std::exp(-t / 0.04f);
        }
        Normalise(b, 0.6f);
        return b;
    }
    if (name == "headshot") {
        auto b = Buffer(0.6f);
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            b[i] = (std::sin(kTau * 1180.0f * t) + 0.6f * std::sin(kTau * 1735.0f * t) +
                    0.4f * std::sin(kTau * 2650.0f * t)) *
                   std::exp(-t / 0.14f);
        }
        Normalise(b, 0.55f);
        return b;
    }
    if (name == "pickup" || name == "heal" || name == "health_pack") {
        auto b = Buffer(0.36f);
        const float notes[3] = {660.0f, 880.0f, 1320.0f};
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            // Notes change every 0.09 seconds and the last one rings on: at 0.3 seconds the
            // division gives 3, which is held at 2.
            int k = std::min(2, static_cast<int>(t / 0.09f));
            // Time since the note began, so each note gets its own fresh decay.
            float lt = t - static_cast<float>(k) * 0.09f;
            float s = std::sin(kTau * notes[k] * t);
            b[i] = (s + 0.25f * std::sin(3.0f * kTau * notes[k] * t)) * std::exp(-lt / 0.08f);
        }
        Normalise(b, 0.5f);
        return b;
    }
    if (name == "pull" || name == "grenade_pull" || name == "reload" || name == "switch") {
        auto b = Buffer(0.25f);
        Noise n{31u};
        OnePole hp;
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            float v = 0.0f;
            // Two clicks, 0.12 seconds apart, share one noise source and one filter. The second is
            // skipped until its time comes, so before that only one noise value is drawn per
            // sample.
            for (float at : {0.0f, 0.12f}) {
                float lt = t - at;
                if (lt < 0.0f) continue;
                float nz = n.Next();
                nz -= hp.Low(nz, 2500.0f);
                v += (nz * 0.8f + std::sin(kTau * 2400.0f * lt) * 0.5f) * std::exp(-lt / 0.012f);
            }
            b[i] = v;
        }
        Normalise(b, 0.5f);
        return b;
    }
    if (name == "dry_fire") {
        // The hammer on an empty chamber: a dry, metallic snap.
        auto b = Buffer(0.07f);
        Noise n{41u};
        OnePole hp;
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            float nz = n.Next();
            nz -= hp.Low(nz, 3000.0f);
            b[i] = (nz * 0.7f + std::sin(kTau * 3400.0f * t) * 0.4f) * std::exp(-t / 0.006f);
        }
        Normalise(b, 0.45f);
        return b;
    }
    if (name == "heartbeat") {
        // Two low thumps, the second softer.
        auto b = Buffer(0.5f);
        for (std::size_t i = 0; i < b.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            float v = 0.0f;
            for (auto [at, gain] : {std::pair{0.0f, 1.0f}, std::pair{0.2f, 0.7f}}) {
                // Time since this thump began, so the second repeats the first's pitch fall and
                // decay at 0.7 of its strength.
                float lt = t - at;
                if (lt < 0.0f) continue;
                v += gain * std::sin(kTau * (48.0f + 30.0f * std::exp(-lt / 0.03f)) * lt) * std::exp(-lt / 0.06f) *
                     std::min(1.0f, lt / 0.004f);
            }
            b[i] = v;
        }
        Normalise(b, 0.7f);
        return b;
    }
    // Any other name: a short soft tone whose pitch follows the name.
    auto b = Buffer(0.16f);
    // The remainder keeps the pitch between 400 and 1199 Hz.
    float f = 400.0f + static_cast<float>(Hash(name) % 800u);
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        b[i] = std::sin(kTau * f * t) * std::exp(-t / 0.05f) * std::min(1.0f, t / 0.004f);
    }
    Normalise(b, 0.4f);
    return b;
}

// The first request for a name pays for its synthesis, and later ones return the stored samples.
const std::vector<float>& Mixer::Clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) it = clips_.emplace(name, SynthesizeClip(name)).first;
    return it->second;
}

void Mixer::Play(const std::string& clip, float volume, bool loop, float pan) {
    if (clip.empty()) return;
    if (loop)
        for (auto& v : voices_)
            if (v.loop && v.clip == clip) {  // one music keeper: a looping clip plays once
                // Only the volume is taken over: the loop keeps its position and its pan, so
                // asking for the music repeatedly does not restart it.
                v.volume = volume;
                return;
            }
    // Many shots at once only make noise: keep the voice count bounded.
    if (voices_.size() >= 24) voices_.erase(voices_.begin() + (voices_.front().loop ? 1 : 0));
    // Equal power across the two sides: a sound in the middle keeps both at full.
    const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    const float left = std::min(1.0f, std::cos(a) * 1.41421356f), right = std::min(1.0f, std::sin(a) * 1.41421356f);
    // The voice holds a pointer to the stored clip, so that entry must stay in place for as long
    // as the voice plays.
    voices_.push_back(Voice{&Clip(clip), clip, 0, std::clamp(volume, 0.0f, 2.0f), loop, left, right});
}

// Voices playing the same clip once are left to finish.
void Mixer::StopLoop(const std::string& clip) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.loop && v.clip == clip; }),
                  voices_.end());
}

// Overwrites `out`, which must hold two floats per frame, left then right. Each voice reads on
// from its own position, so consecutive calls join without a gap.
void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames * 2, 0.0f);
    for (auto& v : voices_) {
        const auto& s = *v.samples;
        // A loop over an empty clip would otherwise wrap to position 0 and read a sample that is
        // not there.
        if (s.empty()) continue;
        const float gain = v.volume * Audio::ClipGain(v.clip);  // the player's volumes, heard at once
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= s.size()) {
                if (!v.loop) break;
                v.pos = 0;
            }
            float x = s[v.pos++] * gain;
            out[2 * i] += x * v.left;
            out[2 * i + 1] += x * v.right;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.pos >= v.samples->size(); }),
                  voices_.end());
    // Bends loud sums smoothly into -1 to 1 instead of cutting them off: 1.6 becomes about 0.92,
    // while 0.5 only drops to about 0.46.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i]);
}

// Multiplies the volume it is given and replaces the pan. Without a main camera both stay as the
// caller set them.
void PlaceSound(const Vec3& at, float& volume, float& pan) {
    const GameObject* ear = MainCamera();
    if (!ear) return;
    const Vec3 to = at - ear->position();
    const float dist = to.Length();
    // Full within a few metres, then fainter: half at 18 m, a fifth at 63 m.
    volume *= 1.0f / (1.0f + std::max(0.0f, dist - 3.0f) / 15.0f);
    // Closer than half a metre the direction means little and the division nears zero, so the pan
    // is left alone. The factor 0.8 keeps a sound straight to one side audible in the far ear, at
    // about 0.22.
    if (dist > 0.5f) pan = 0.8f * std::clamp(Dot(to / dist, ear->right()), -1.0f, 1.0f);
}

AudioOut::~AudioOut() { Close(); }

// On failure the audio subsystem is released again, so a false return leaves nothing for Close to
// undo.
bool AudioOut::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // With no callback in `want`, SDL plays what is queued, so mixing happens in Pump and not on
    // an audio thread. Allowing no changes makes SDL convert for the device, so the mix stays
    // stereo floats at kSampleRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    seen_ = Audio::playedCount();  // sounds from before the window opened are not replayed
    for (const char* clip : {"music", "click"}) mixer_.Prewarm(clip);
    // The device opens paused and starts only once the prewarmed clips are ready.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Does nothing when no device is open, so it may be called before the destructor calls it again.
void AudioOut::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Pump() {
    // New sounds since the last frame (the engine keeps the last 256).
    std::uint64_t count = Audio::playedCount();
    if (count > seen_) {
        const auto& recent = Audio::recent();
        // Only what is still in the list can be played: if 300 sounds came in and it holds 256,
        // the oldest 44 are skipped.
        std::uint64_t fresh = std::min<std::uint64_t>(count - seen_, recent.size());
        bool paused = Audio::paused();
        for (std::size_t i = recent.size() - static_cast<std::size_t>(fresh); i < recent.size(); ++i) {
            const auto& s = recent[i];
            // Loops are let through, so music started during a pause is heard once it ends.
            if (paused && !s.loop) continue;  // a sound started while the game's audio is paused is never heard
            if (!device_) continue;
            float volume = s.volume, pan = 0.0f;
            if (s.positional) PlaceSound(s.position, volume, pan);
            mixer_.Play(s.clip, volume, s.loop, pan);
        }
        // Moves on even if sounds were skipped for a pause or a missing device, so they are not
        // played late.
        seen_ = count;
    }
    if (!device_) return;
    if (Audio::paused()) {
        // Drops the sound already queued, so a pause is silent at once. No voice advances until
        // Mix runs again.
        SDL_ClearQueuedAudio(device_);
        return;
    }
    // Keep about a tenth of a second queued ahead of the play position.
    const int target = kSampleRate / 10;
    // The queue is measured in bytes, and a frame is two floats, or 8 bytes: 8000 bytes are 1000
    // frames.
    int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
    int need = target - queued;
    // The queue already reaches far enough ahead, so the voices wait for a later call.
    if (need <= 0) return;
    buffer_.resize(static_cast<std::size_t>(need) * 2);
    mixer_.Mix(buffer_.data(), need);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace hm::desktop
