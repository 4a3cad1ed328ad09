// Small platform services: the random source, packaged resources, the device and the input of a frame.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/internal.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"

// Serves seeded random draws, packaged text and object templates, the player's language, device
// settings and the input of a frame. Nearly all of it reads or writes the shared state behind S();
// the random generator is the exception, a global of its own. ResetServices puts the settings back
// to their defaults and works out the language from the config, so the config has to be filled in
// before it runs. OpenURL may start a child process and notes its pid, which ReapChildren later
// collects.
extern char** environ;

#ifdef __EMSCRIPTEN__
// In the browser an address opens in a new tab, handed over as a plain string.
EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); })
#endif

#ifndef HM_DEFAULT_RESOURCE_DIR
#define HM_DEFAULT_RESOURCE_DIR "resources"
#endif

namespace hm {

// ----------------------------------------------------------------------------------------------------
// Random: xoshiro256** seeded through splitmix64. Whole numbers come from the top bits by a multiply
// (no std distributions, whose output differs between standard libraries), so a seed gives the same
// draws everywhere.

namespace {

struct Xoshiro {
    // A non-zero start lets draws work before any seeding. The state must never be all zero: Next
    // would then return 0 for ever.
    std::uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};

    // Moves x on through the reference, so repeated calls with the same variable walk along one
    // sequence.
    static std::uint64_t SplitMix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void Seed(std::uint64_t seed) {
        std::uint64_t x = seed;
        // The mixing maps different inputs to different outputs, so the four words all differ and
        // cannot all be zero, even for seed 0.
        for (auto& v : s) v = SplitMix(x);
    }
    // k must lie in 1..63, because a shift by 64 is undefined; the callers use 7 and 45.
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t Next() {
        std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        // Taken before s[1] is overwritten below: the later s[2] ^= t needs the old value. The
        // order of the following lines is part of the algorithm, and changing it changes every
        // seeded sequence.
        std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    // Uniform in [0, n) for 1 <= n <= 2^32: the top 32 bits scaled by a multiply (the bias is below
    // n / 2^32, far under anything the game could notice), identical on every machine.
    std::uint64_t Below(std::uint64_t n) { return ((Next() >> 32) * n) >> 32; }
};

// The one sequence behind all of Random. Each draw moves it on, so an added or dropped draw
// anywhere shifts the results of those after it.
Xoshiro g_random;

}  // namespace

namespace Random {

void InitState(std::uint64_t seed) { g_random.Seed(seed); }

int Range(int minInclusive, int maxExclusive) {
    // Equal bounds give that value without a draw, so the sequence does not move.
    if (minInclusive == maxExclusive) return minInclusive;
    if (minInclusive < maxExclusive) {
        // Widened to 64 bits before subtracting, since the span can exceed an int: from the lowest
        // int to the highest it is 4294967295, still within what Below accepts.
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(g_random.Below(span)));
    }
    // Reversed bounds: uniform over (maxExclusive, minInclusive].
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(minInclusive) - maxExclusive);
    // Range(5, 2) has span 3, Below gives 0..2, and the result is 3, 4 or 5: the first bound stays
    // included and the second excluded, as in the normal order.
    return static_cast<int>(static_cast<std::int64_t>(maxExclusive) + 1 + static_cast<std::int64_t>(g_random.Below(span)));
}

float Range(float min, float max) {
    // Unlike the int overload, swapped bounds mean the same interval here, and equal bounds still
    // use up a draw.
    if (min > max) std::swap(min, max);
    // 24 random bits over [0, 1] inclusive.
    float u = static_cast<float>(g_random.Next() >> 40) / static_cast<float>((1u << 24) - 1);
    float v = min + (max - min) * u;
    // Rounding in the line above can land a hair outside the interval, so the result is pulled
    // back to its ends.
    return std::clamp(v, min, max);
}

// Uniform in [0, 1): the largest draw is 16777215 / 16777216. A float holds 24 bits exactly, so
// nothing rounds up to 1.
float Value() { return static_cast<float>(g_random.Next() >> 40) * (1.0f / static_cast<float>(1u << 24)); }

}  // namespace Random

// ----------------------------------------------------------------------------------------------------
// Resources

namespace Resources {

namespace {
std::filesystem::path ResourceDir() {
    // The configured folder wins; the compiled-in default applies only when the config leaves it
    // empty.
    const auto& dir = engine::internal::S().config.resourceDir;
    return dir.empty() ? std::filesystem::path(HM_DEFAULT_RESOURCE_DIR) : dir;
}

// A resource name is a relative path inside the resource folder: nothing absolute, no "..", no NUL.
bool SafeName(std::string_view name) {
    if (name.empty()) return false;
    // A string_view may hold a NUL, at which the system would end the path and so open another
    // file than the one checked here.
    if (name.find('\0') != std::string_view::npos) return false;
    // Refused anywhere in the name, so "a..b" fails as well as "../a".
    if (name.find("..") != std::string_view::npos) return false;
    // The backslash is tested by hand because a POSIX path treats it as an ordinary character.
    if (name.front() == '/' || name.front() == '\\') return false;
    std::filesystem::path p{std::string(name)};
    return !p.is_absolute() && !p.has_root_name() && !p.has_root_directory();
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports trouble as false instead of throwing, so a missing file, a
    // folder and an unreadable path all end as nullopt.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file inserts nothing, which only sets a fail flag on ss; the result is then an
    // empty string, not nullopt.
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

std::optional<std::string> LoadText(std::string_view name) {
    if (!SafeName(name)) {
        Log::Warning("Resources: refused the resource name '" + std::string(name) + "'");
        return std::nullopt;
    }
    std::filesystem::path base = ResourceDir() / std::string(name);
    // The first file that can be read wins: "intro" tries intro.xml, intro.txt, then intro. A name
    // that already has an extension is found by the last, empty entry.
    for (const char* ext : {".xml", ".txt", ""}) {
        std::filesystem::path file = base;
        // Appends to the file name as text, where / would begin a new path component.
        file += ext;
        if (auto text = ReadFile(file)) return text;
    }
    return std::nullopt;
}

void RegisterTemplate(ObjectTemplate tmpl) {
    std::string name = tmpl.name;
    // Registering a name again replaces the earlier template.
    engine::internal::S().templates[name] = std::move(tmpl);
}

// Gives a pointer to the stored template, not a copy, or null when the name was never registered.
const ObjectTemplate* LoadTemplate(std::string_view name) {
    auto& t = engine::internal::S().templates;
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace Resources

// ----------------------------------------------------------------------------------------------------
// Languages

namespace {
// Indexed by the enum value, and searched to turn a name back into one, so the order must follow
// SystemLanguage exactly.
constexpr std::array<const char*, 43> kLanguageNames = {
    "Afrikaans", "Arabic",   "Basque",     "Belarusian", "Bulgarian",  "Catalan",     "Chinese",
    "Czech",     "Danish",   "Dutch",      "English",    "Estonian",   "Faroese",     "Finnish",
    "French",    "German",   "Greek",      "Hebrew",     "Hungarian",  "Icelandic",   "Indonesian",
    "Italian",   "Japanese", "Korean",     "Latvian",    "Lithuanian", "Norwegian",   "Polish",
    "Portuguese", "Romanian", "Russian",   "SerboCroatian", "Slovak",  "Slovenian",   "Spanish",
    "Swedish",   "Thai",     "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown"};
// Stops the build when a language is added to the enum without a name here. It compares the counts
// only, not the order.
static_assert(kLanguageNames.size() == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);

struct CodeLanguage {
    const char* code;
    SystemLanguage lang;
};
// Several codes may lead to one language, such as the older "iw" and "in" beside "he" and "id".
// Chinese is absent because LanguageFromLocale settles it by region first.
constexpr CodeLanguage kLanguageCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},     {"da", SystemLanguage::Danish},     {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},   {"et", SystemLanguage::Estonian},   {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},   {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},     {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},    {"lv", SystemLanguage::Latvian},    {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian}, {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},    {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},   {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian}, {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},      {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative values, which a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

const char* SystemLanguageName(SystemLanguage lang) {
    auto i = static_cast<std::size_t>(lang);
    return i < kLanguageNames.size() ? kLanguageNames[i] : "Unknown";
}

// The match is exact, case included: "English" is found, "english" gives Unknown.
SystemLanguage SystemLanguageFromName(std::string_view name) {
    for (std::size_t i = 0; i < kLanguageNames.size(); ++i)
        if (name == kLanguageNames[i]) return static_cast<SystemLanguage>(i);
    return SystemLanguage::Unknown;
}

namespace engine::internal {

// For "pt_BR.UTF-8" the codeset is cut off, "pt" is looked up and the region plays no part, which
// gives Portuguese.
SystemLanguage LanguageFromLocale(std::string_view locale) {
    // "ll_RR.codeset@modifier": only the language and the region matter.
    std::string_view s = locale;
    if (auto cut = s.find_first_of(".@"); cut != std::string_view::npos) s = s.substr(0, cut);
    // Tested after the cut, so "C.UTF-8" counts as "C" too.
    if (s.empty() || s == "C" || s == "POSIX") return SystemLanguage::English;
    std::string_view lang = s, region;
    if (auto sep = s.find_first_of("_-"); sep != std::string_view::npos) {
        lang = s.substr(0, sep);
        region = s.substr(sep + 1);
    }
    std::string l = Lower(lang);
    std::string r = Lower(region);
    // "zh_TW" gives ChineseTraditional, "zh_CN" ChineseSimplified, and a bare "zh" or another
    // region plain Chinese.
    if (l == "zh") {
        if (r == "tw" || r == "hk" || r == "mo" || r == "hant") return SystemLanguage::ChineseTraditional;
        if (r == "cn" || r == "sg" || r == "hans") return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    for (const auto& e : kLanguageCodes)
        if (l == e.code) return e.lang;
    return SystemLanguage::Unknown;
}

namespace {
SystemLanguage ResolveLanguage(const std::string& configured) {
    if (!configured.empty()) {
        SystemLanguage byName = SystemLanguageFromName(configured);
        // A configured name that matches nothing still decides the result: it is Unknown, with a
        // warning, and the environment is not asked. "Unknown" written out is a valid choice and
        // passes silently.
        if (byName == SystemLanguage::Unknown && configured != "Unknown")
            Log::Warning("Device: unknown language name '" + configured + "'");
        return byName;
    }
    // The usual POSIX precedence. An empty variable counts as unset, and the first one with a
    // value decides even if its language turns out Unknown.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LanguageFromLocale(v);
    }
    return SystemLanguage::English;
}
}  // namespace

// Leaves the spawned children, the templates and the input alone, so ReapChildren can still
// collect processes started before a reset.
void ResetServices() {
    auto& st = S();
    // The index of "Ultra", the last entry of qualityNames().
    st.qualityLevel = 5;
    st.targetFrameRate = -1;
    st.vSyncCount = 1;
    st.requestedWidth = st.requestedHeight = 0;
    st.cursorVisible = true;
    st.cursorLock = CursorLockMode::None;
    st.quitRequested = false;
    st.audioPaused = false;
    std::fill(std::begin(st.volumes), std::end(st.volumes), 1.0f);
    st.recentSounds.clear();
    st.recentSounds.reserve(kRecentSounds);  // a fight's sounds never make the list grow mid-mission
    st.playedCount = 0;
    st.language = ResolveLanguage(st.config.language);
    st.languageResolved = true;
}

void ReapChildren() {
    auto& kids = S().spawnedChildren;
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [](int pid) {
                                  int status = 0;
                                  // waitpid returns 0 while the child still runs, and only then is
                                  // the pid kept. An ended child is collected here and dropped; an
                                  // error drops the pid too, as there is nothing left to wait for.
                                  return waitpid(pid, &status, WNOHANG) != 0;
                              }),
               kids.end());
}

}  // namespace engine::internal

// ----------------------------------------------------------------------------------------------------
// Device

namespace Device {

using engine::internal::S;

SystemLanguage systemLanguage() {
    auto& st = S();
    // Covers a call that comes before ResetServices; afterwards the stored answer is returned
    // without reading the environment again.
    if (!st.languageResolved) {
        st.language = engine::internal::ResolveLanguage(st.config.language);
        st.languageResolved = true;
    }
    return st.language;
}

const std::vector<std::string>& qualityNames() {
    static const std::vector<std::string> names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return names;
}
int qualityLevel() { return S().qualityLevel; }
void setQualityLevel(int index) {
    // Out-of-range levels go to the nearest end: -3 becomes 0 and 9 becomes 5.
    S().qualityLevel = std::clamp(index, 0, static_cast<int>(qualityNames().size()) - 1);
}

int targetFrameRate() { return S().targetFrameRate; }
void setTargetFrameRate(int fps) { S().targetFrameRate = fps; }
int vSyncCount() { return S().vSyncCount; }
void setVSyncCount(int count) { S().vSyncCount = count; }

// Only notes the wanted size for requestedWidth() and requestedHeight(); the last two arguments
// are ignored.
void setResolution(int width, int height, bool /*fullScreen*/, int /*refreshRate*/) {
    S().requestedWidth = width;
    S().requestedHeight = height;
}
int requestedWidth() { return S().requestedWidth; }
int requestedHeight() { return S().requestedHeight; }

bool cursorVisible() { return S().cursorVisible; }
void setCursorVisible(bool visible) { S().cursorVisible = visible; }
CursorLockMode cursorLockMode() { return S().cursorLock; }
void setCursorLockMode(CursorLockMode mode) { S().cursorLock = mode; }

bool OpenURL(const std::string& url) {
    if (url.empty()) {
        Log::Warning("OpenURL: empty address");
        return false;
    }
    Log::Info("OpenURL: " + url);
    // A headless run reports success after the log line without opening anything.
    if (S().config.headless) return true;
#ifdef __EMSCRIPTEN__
    OpenInNewTab(url.c_str());
    return true;
#else
    // The address goes to xdg-open as one argument of its own: no shell ever parses it.
    std::string prog = "xdg-open";
    // argv wants writable characters, so the address is copied; both strings need to live only
    // until the spawn call returns.
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Returns an error number directly instead of setting errno; pid is meaningful only when it is
    // 0.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("OpenURL: could not start xdg-open");
        return false;
    }
    // Without this note ReapChildren could not collect the ended process, which would linger as a
    // zombie.
    S().spawnedChildren.push_back(static_cast<int>(pid));
    return true;
#endif
}

// Ends nothing by itself: it raises a flag that quitRequested() reports until ResetServices clears
// it.
void Quit() { S().quitRequested = true; }
bool quitRequested() { return S().quitRequested; }

}  // namespace Device

// ----------------------------------------------------------------------------------------------------
// Input: what the front-end set for the running frame.

namespace Input {
bool BackKeyDown() { return engine::internal::S().input.backKeyDown; }
Vec2 MoveAxis() { return engine::internal::S().input.move; }
Vec2 LookDelta() { return engine::internal::S().input.look; }
bool FireHeld() { return engine::internal::S().input.fireHeld; }
bool FireDown() { return engine::internal::S().input.fireDown; }
bool JumpDown() { return engine::internal::S().input.jumpDown; }
bool LookUnsmoothed() { return engine::internal::S().input.lookUnsmoothed; }
// Refers to the live input state, so copy the name if it must outlast the next change of input.
const std::string& KeyDownName() { return engine::internal::S().input.keyDown; }
}  // namespace Input

}  // namespace hm
