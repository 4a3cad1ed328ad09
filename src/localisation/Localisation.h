// The game's translated texts: one process-wide table from string keys to texts in the device's
// language, read from the packaged XML table "Localisation/<language name>" at the first lookup and kept
// until the process ends.
//
// Table format: any root element; every element named `string`, at any depth, is one entry keyed by its
// `name` attribute (exact, case-sensitive); its text is all text inside it (nested elements' text and
// character data included, tags dropped), with entities decoded. White-space-only text is dropped when
// the document is parsed; other spaces stay. A repeated key keeps its first entry and logs an error.
//
// A lookup of a present key is one hash lookup returning the stored text (no new string is built). An
// unknown key returns "^" followed by the key and logs "Unknown string: '<key>'" each time.
//
// A table that cannot be used (English missing as well, text that is not well-formed XML, a `string`
// element without `name`, a file larger than 16 MB, or entries nested in entries whose texts come to more
// than 16 MB) logs an error and leaves the table not loaded, so the next lookup tries again; until then
// every lookup gives the caret form. Elements may nest to any depth: nothing walks them recursively.
//
// The player may choose a language over the device's (the settings' language list). The choice is kept
// under the key kChosenLanguageKey and read at the first lookup, after the device's language, which is
// still read there and only there. Choosing reloads the table at once and gives every localised label
// still showing its translation the new one (LocalisedTexts.h).
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/device.h"

namespace hm {

class GameObject;

class Localisation {
public:
    Localisation() = delete;

    // The text for `searchString`; `context` is tied to the unknown-key error (a label or its object).
    // The reference stays valid until the table is reloaded (present keys) or the process ends (unknown
    // keys); copy it to keep it longer.
    static const std::string& GetString(std::string_view searchString, const GameObject* context = nullptr);
    // Sets CurrentLanguage from the device and logs "LoadLanguage: <name>".
    static void DetectLanguage();
    // Builds the table for CurrentLanguage (English when the game ships no table for it).
    static void LoadLanguage();

    // Back to the state of process start: not loaded, English, no language chosen (tests and tools).
    static void Unload();

    // The player's choice: stores it (nothing: the device's language again), loads its table now and
    // re-localises the shown labels. The device is not asked again.
    static void ChooseLanguage(std::optional<SystemLanguage> language);
    // The language whose table is read: the chosen one, else the device's.
    static SystemLanguage TableLanguage() { return ChosenLanguage.value_or(CurrentLanguage); }

    static constexpr const char* kChosenLanguageKey = "hm.language";

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

    static inline SystemLanguage CurrentLanguage = SystemLanguage::English;
    static inline StringMap stringsDict;
    static inline pugi::xml_document languageXMLFile;
    static inline std::optional<std::string> languageAsset;
    static inline bool isLanguageLoaded = false;
    // The language the player chose over the device's, if any.
    static inline std::optional<SystemLanguage> ChosenLanguage;

private:
    // Reads the player's stored choice into ChosenLanguage (a name that is no language is ignored, with
    // a warning).
    static void ReadChosenLanguage();
    // "^" + key for the keys asked for and not found, kept so that GetString can return a reference.
    static inline StringMap caretTexts;
};

}  // namespace hm
