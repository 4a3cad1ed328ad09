/*
 * Moves each storable field of a descriptor table between its static variable and the preference
 * store. The SaveVariables and Load overloads only choose the slot and pass the table of Variables
 * to SaveFields or LoadFields, which build their keys the same way, so a load finds what a save to
 * the same slot wrote. A save writes the flag last; a load reads it first and stops unless it is
 * 1. The Memo overload puts a comparison in front of the plain save, and its snapshot has to be
 * taken after the save, so that the save's own writes are already counted.
 */
#include "state/SavedVariables.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/portability.h"
#include "platform/prefs.h"

namespace hm {

namespace {

constexpr std::string_view kSavedFlag = "savedVariable";
constexpr std::string_view kNoSavedData =
    "NO SAVED DATA, PLEASE SAVE YOUR DATA BEFORE YOU TRY AND LOAD ANY INFORMATION";
constexpr std::string_view kNeedPro = "YOU NEED PRO TO USE THIS VARIABLE TYPE";

// The key of a field for the plain save or for a save slot: the name, followed by the slot's decimal
// text when there is a slot. Built in place (the every-frame save must not allocate); only a name too
// long for the buffer falls back to the heap.
class Key {
public:
    // Without a slot the view points at the caller's characters, so the name must outlive the key.
    // With one, "playerLevel" and slot 12 give "playerLevel12", and slot -1 gives "playerLevel-1".
    // The 16 digits are enough for any 32-bit int (at most 11 characters), so the conversion
    // result needs no check.
    Key(std::string_view name, std::optional<int> slot) {
        if (!slot) {
            view_ = name;
            return;
        }
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *slot);
        const std::size_t n = static_cast<std::size_t>(end - digits);
        // An exact fit is allowed because the view carries its length and no terminator is stored.
        if (name.size() + n <= sizeof buf_) {
            std::memcpy(buf_, name.data(), name.size());
            std::memcpy(buf_ + name.size(), digits, n);
            view_ = std::string_view(buf_, name.size() + n);
        } else {
            heap_.assign(name).append(digits, n);
            view_ = heap_;
        }
    }
    // A copied view_ would still point into the other key's buffer, so copying is ruled out.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    std::string_view view() const { return view_; }

private:
    char buf_[128];
    std::string heap_;
    std::string_view view_;
};

bool IsStorable(FieldType t) { return t == FieldType::Float || t == FieldType::Int || t == FieldType::String; }

// The error for a field the store cannot keep: the known unsupported kinds, then anything else.
void LogUnsupported(const FieldInfo& f) {
    if (f.type != FieldType::Other) {
        Log::Error(kNeedPro);
    } else {
        Log::Error("ERROR: " + std::string(f.typeName) + " IS NOT A VALID VARIABLE TYPE");
    }
}

}  // namespace

void SavedVariables::SaveFields(std::span<const FieldInfo> fields, std::optional<int> slot) {
    for (const FieldInfo& f : fields) {
        // Tested before the type, so a field that is not public is passed over without an error.
        if (!f.isPublic) continue;
        if (!IsStorable(f.type)) {
            LogUnsupported(f);
            continue;
        }
        Key key(f.name, slot);
        switch (f.type) {
            case FieldType::Float: PlayerPrefs::SetFloat(key.view(), f.As<float>()); break;
            case FieldType::Int: PlayerPrefs::SetInt(key.view(), f.As<int>()); break;
            case FieldType::String: PlayerPrefs::SetString(key.view(), f.As<std::string>()); break;
            default: break;
        }
    }
    // Set even when some fields were refused above, so an unsupported field does not make the rest
    // of the save unloadable.
    Key flag(kSavedFlag, slot);
    PlayerPrefs::SetInt(flag.view(), 1);
}

void SavedVariables::LoadFields(std::span<const FieldInfo> fields, std::optional<int> slot) {
    Key flag(kSavedFlag, slot);
    const int saved = PlayerPrefs::GetInt(flag.view(), 0);
    // Logged before the check, so loading a slot without a flag logs 0 and then the warning.
    if (slot) Log::Info(std::to_string(saved));
    if (saved != 1) {
        Log::Warning(kNoSavedData);
        return;
    }
    for (const FieldInfo& f : fields) {
        if (!f.isPublic) continue;
        if (!IsStorable(f.type)) {
            LogUnsupported(f);
            continue;
        }
        Key key(f.name, slot);
        switch (f.type) {
            // The defaults replace the field's value and do not keep it: playerLevel starts at 1
            // but becomes 0 if the flag is set and its own key is absent.
            case FieldType::Float: f.As<float>() = PlayerPrefs::GetFloat(key.view(), 0.0f); break;
            case FieldType::Int: f.As<int>() = PlayerPrefs::GetInt(key.view(), 0); break;
            case FieldType::String: f.As<std::string>() = PlayerPrefs::GetString(key.view(), {}); break;
            default: break;
        }
    }
}

void SavedVariables::SaveVariables() { SaveFields(Variables::Fields(), std::nullopt); }

void SavedVariables::SaveVariables(Memo& memo) {
    const auto fields = Variables::Fields();
    if (memo.Holds(fields)) return;
    SaveFields(fields, std::nullopt);
    memo.Take(fields);
}

bool SavedVariables::Memo::Holds(std::span<const FieldInfo> fields) const {
    // The size test also keeps the index into kept_ in range below. A changed count alone forces a
    // save, even if the fields are the same, because something else may have altered the stored
    // values.
    if (!taken_ || changes_ != PlayerPrefs::ChangeCount() || kept_.size() != fields.size()) return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        const Kept& k = kept_[i];
        if (!f.isPublic) continue;
        switch (f.type) {
            case FieldType::Float:
                // Comparing bits makes a NaN equal to itself, so it does not force a save every
                // frame, and tells 0.0 from -0.0.
                if (std::bit_cast<std::uint32_t>(f.As<float>()) != k.bits) return false;
                break;
            case FieldType::Int:
                if (static_cast<std::uint32_t>(f.As<int>()) != k.bits) return false;
                break;
            case FieldType::String:
                if (f.As<std::string>() != k.text) return false;
                break;
            default: return false;  // a field the store cannot keep is reported by every save
        }
    }
    return true;
}

void SavedVariables::Memo::Take(std::span<const FieldInfo> fields) {
    // Entries keep their places from one call to the next, so the strings can reuse their storage.
    // Entries of fields that are not public are left unfilled, and Holds skips the same ones.
    kept_.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        if (!f.isPublic) continue;
        if (f.type == FieldType::Float) kept_[i].bits = std::bit_cast<std::uint32_t>(f.As<float>());
        else if (f.type == FieldType::Int) kept_[i].bits = static_cast<std::uint32_t>(f.As<int>());
        else if (f.type == FieldType::String) kept_[i].text = f.As<std::string>();
    }
    changes_ = PlayerPrefs::ChangeCount();
    taken_ = true;
}
void SavedVariables::SaveVariables(int index) { SaveFields(Variables::Fields(), index); }
void SavedVariables::Load() { LoadFields(Variables::Fields(), std::nullopt); }
void SavedVariables::Load(int index) { LoadFields(Variables::Fields(), index); }
void SavedVariables::DeleteAll() { PlayerPrefs::DeleteAll(); }

std::vector<FieldInfo> SavedVariables::ReturnType() {
    auto fields = Variables::Fields();
    // Copies the descriptors only; their addresses still lead to the live fields, so writing
    // through As changes the game variables.
    return {fields.begin(), fields.end()};
}

}  // namespace hm
