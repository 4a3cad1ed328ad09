// The preference store: typed values (int, float, string) by text key that survive restarts.
//
// Reads give the reader's default for an absent key and for a key stored with another type. Setting a key
// to the value it already holds changes nothing. Writes never touch storage on the caller's path: the
// engine flushes the changed keys in one transaction a few times a second at most, and always at a scene
// switch, on the app's pause notice and at quit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hm::PlayerPrefs {

int GetInt(std::string_view key, int defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
// Whether any value is stored under the key (for the engine's own services; the game tells absence by
// the default).
bool HasKey(std::string_view key);
void DeleteAll();
// How many sets, deletes and openings of the store have changed a value so far: what is worked out from
// stored values each frame holds while this stays the same.
std::uint64_t ChangeCount();

}  // namespace hm::PlayerPrefs
