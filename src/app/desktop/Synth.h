// The game's sounds, made by the program: a small synthesiser renders each clip the game names ("click",
// "shot_mp5", "explosion", "music" ...) once, and a mixer plays the sounds the engine reports
// (Audio::recent / playedCount) through an SDL audio queue fed from the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/math.h"

namespace hm::desktop {

inline constexpr int kSampleRate = 44100;

// Renders the named clip as mono samples in -1..1. Unknown names get a short soft tone of their own.
std::vector<float> SynthesizeClip(const std::string& name);

class Mixer {
public:
    // Mixes `frames` stereo frames (interleaved) of the voices playing; silent voices are dropped.
    void Mix(float* out, int frames);
    // `pan` from -1 (left only) through 0 (centre) to 1 (right only).
    void Play(const std::string& clip, float volume, bool loop, float pan = 0.0f);
    // Stops the looping voices of this clip.
    void StopLoop(const std::string& clip);
    // Renders a clip ahead of its first use (the music takes a sixth of a second to make).
    void Prewarm(const std::string& clip) { Clip(clip); }
    int voices() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        const std::vector<float>* samples;
        std::string clip;
        std::size_t pos = 0;
        float volume = 1.0f;
        bool loop = false;
        float left = 1.0f, right = 1.0f;  // the pan's gains
    };
    const std::vector<float>& Clip(const std::string& name);
    std::map<std::string, std::vector<float>> clips_;
    std::vector<Voice> voices_;
};

// A sound played at `at`, as heard from the main camera: fainter with the distance (scales `volume`) and
// panned to the side it comes from (`pan`). Without a camera both stay as they are.
void PlaceSound(const Vec3& at, float& volume, float& pan);

// The SDL side: opens the default output device, feeds the mixer's output ahead of the play position,
// starts the engine's newly reported sounds and keeps silence while the game's audio is paused.
class AudioOut {
public:
    AudioOut() = default;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;
    ~AudioOut();
    bool Open();
    void Close();
    bool open() const { return device_ != 0; }
    // Once per frame: picks up new sounds and tops up the device queue.
    void Pump();
    const Mixer& mixer() const { return mixer_; }

private:
    std::uint32_t device_ = 0;
    std::uint64_t seen_ = 0;
    Mixer mixer_;
    std::vector<float> buffer_;
};

}  // namespace hm::desktop
