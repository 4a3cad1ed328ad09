// In-memory stand-in; the SQLite-backed store replaces this file.
#include "engine/pref_store.h"

#include <map>

namespace hm::engine {

struct PrefStore::Impl {
    std::map<std::string, PrefValue, std::less<>> values;
    std::uint64_t changes = 0;
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() = default;
bool PrefStore::Open(const std::filesystem::path&) { return true; }
void PrefStore::OpenInMemory() { impl_->values.clear(); }
void PrefStore::Close() {}

template <class T>
static T GetAs(const std::map<std::string, PrefValue, std::less<>>& m, std::string_view key, T def) {
    auto it = m.find(key);
    if (it == m.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

int PrefStore::GetInt(std::string_view key, int def) const { return GetAs<int>(impl_->values, key, def); }
float PrefStore::GetFloat(std::string_view key, float def) const { return GetAs<float>(impl_->values, key, def); }
std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    return GetAs<std::string>(impl_->values, key, std::string(def));
}
void PrefStore::SetInt(std::string_view key, int v) { impl_->values[std::string(key)] = v; }
void PrefStore::SetFloat(std::string_view key, float v) { impl_->values[std::string(key)] = v; }
void PrefStore::SetString(std::string_view key, std::string_view v) { impl_->values[std::string(key)] = std::string(v); }
bool PrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }
void PrefStore::DeleteAll() { impl_->values.clear(); }
std::vector<std::pair<std::string, PrefValue>> PrefStore::Snapshot() const {
    return {impl_->values.begin(), impl_->values.end()};
}
void PrefStore::Flush() {}
void PrefStore::MaybeFlush() {}
std::uint64_t PrefStore::changeCount() const { return impl_->changes; }
std::uint64_t PrefStore::flushCount() const { return 0; }

}  // namespace hm::engine
