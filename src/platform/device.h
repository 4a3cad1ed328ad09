// Device and display services.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The platform's system-language enumeration; the names are those of the language tables.
enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
    Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
    Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
    Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
    ChineseTraditional, Unknown
};
const char* SystemLanguageName(SystemLanguage lang);
// The enumeration value whose name is `name` exactly, or Unknown.
SystemLanguage SystemLanguageFromName(std::string_view name);

enum class CursorLockMode { None, Locked, Confined };

namespace Device {
SystemLanguage systemLanguage();

// Graphics quality levels, by index; setQualityLevel clamps to the list.
const std::vector<std::string>& qualityNames();
int qualityLevel();
void setQualityLevel(int index);

// Target frame rate in frames per second (-1: the platform's default).
int targetFrameRate();
void setTargetFrameRate(int fps);
int vSyncCount();
void setVSyncCount(int count);

// Requests a screen resolution; desktop platforms may ignore it.
void setResolution(int width, int height, bool fullScreen, int refreshRate);
int requestedWidth();
int requestedHeight();

bool cursorVisible();
void setCursorVisible(bool visible);
CursorLockMode cursorLockMode();
void setCursorLockMode(CursorLockMode mode);

// Opens a web address in the browser (or the app registered for it) without a shell. Returns whether the
// platform accepted the request.
bool OpenURL(const std::string& url);
// Asks the app to quit at the end of the frame.
void Quit();
bool quitRequested();
}  // namespace Device

}  // namespace hm
