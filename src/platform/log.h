// The engine log: information, warning and error lines, each optionally tied to a scene object.
// In the app the lines go to standard error as "[info] text"; the runner and tests also read them back.
#pragma once

#include <string_view>

namespace hm {

class GameObject;

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view text, const GameObject* context = nullptr);
void Warning(std::string_view text, const GameObject* context = nullptr);
void Error(std::string_view text, const GameObject* context = nullptr);
void Write(LogLevel level, std::string_view text, const GameObject* context = nullptr);
}  // namespace Log

}  // namespace hm
