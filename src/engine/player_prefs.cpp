// PlayerPrefs: the game's view of the engine's preference store.
#include "platform/prefs.h"

#include "engine/engine.h"
#include "engine/pref_store.h"

namespace hm::PlayerPrefs {

using engine::Engine;

// Forwards each call to the preference store of the single Engine instance and keeps no state
// here, so a read sees the latest set at once, before the writer has saved it.
int GetInt(std::string_view key, int def) { return Engine::Instance().Prefs().GetInt(key, def); }
// Types are not converted: after SetInt(key, 3) this returns def, though HasKey(key) is true.
float GetFloat(std::string_view key, float def) { return Engine::Instance().Prefs().GetFloat(key, def); }
std::string GetString(std::string_view key, std::string_view def) { return Engine::Instance().Prefs().GetString(key, def); }
void SetInt(std::string_view key, int value) { Engine::Instance().Prefs().SetInt(key, value); }
// The store compares floats by their bits, so -0.0 over 0.0 counts as a change and the same NaN
// again does not.
void SetFloat(std::string_view key, float value) { Engine::Instance().Prefs().SetFloat(key, value); }
void SetString(std::string_view key, std::string_view value) { Engine::Instance().Prefs().SetString(key, value); }
bool HasKey(std::string_view key) { return Engine::Instance().Prefs().HasKey(key); }
// With no values stored this returns early, with no change counted and no write queued.
void DeleteAll() { Engine::Instance().Prefs().DeleteAll(); }
std::uint64_t ChangeCount() { return Engine::Instance().PrefsChangeCount(); }

}  // namespace hm::PlayerPrefs
