#include "localisation/Localisation.h"

#include <string_view>
#include <vector>

#include "localisation/LocalisedTexts.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace hm {

namespace {

constexpr std::string_view kFallback = "English";

// Fills "{0}", "{1}" of a fixed log text.
std::string Format(std::string_view pattern, std::string_view a0, std::string_view a1 = {}) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            out += pattern[i + 1] == '0' ? a0 : a1;
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The largest table read, and the most text its entries may come to (an entry nested in another repeats
// its text in the outer one, so a small table could otherwise ask for gigabytes).
constexpr std::size_t kMaxTableBytes = 16u << 20;

// One `string` element and its text content: the stretch [begin, end) of the document's text.
struct Entry {
    pugi::xml_node node;
    std::size_t begin = 0;
    std::size_t end = 0;
};

bool IsEntry(const pugi::xml_node& node) {
    return node.type() == pugi::node_element && std::string_view(node.name()) == "string";
}

// Every `string` element of `doc` in document order, and `text`: all character data of the document
// in order. The text content of an element is then the stretch of `text` between its start and end tags,
// for entries nested inside entries too. One walk without recursion, however deep the elements nest.
std::vector<Entry> CollectEntries(const pugi::xml_document& doc, std::string& text) {
    std::vector<Entry> entries;
    std::vector<std::size_t> open;  // the entries around the node being walked
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (IsEntry(node)) {
            open.push_back(entries.size());
            entries.push_back({node, text.size(), text.size()});
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Leave the node, and each parent it is the last child of, closing the entries among them.
        while (node) {
            if (IsEntry(node)) {
                entries[open.back()].end = text.size();
                open.pop_back();
            }
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
            if (node == doc) node = pugi::xml_node();
        }
    }
    return entries;
}

std::string ResourceName(std::string_view language) { return "Localisation/" + std::string(language); }

}  // namespace

const std::string& Localisation::GetString(std::string_view searchString, const GameObject* context) {
    if (!isLanguageLoaded) {
        DetectLanguage();
        ReadChosenLanguage();
        LoadLanguage();
    }
    auto it = stringsDict.find(searchString);
    if (it != stringsDict.end()) return it->second;

    Log::Error("Unknown string: '" + std::string(searchString) + "'", context);
    auto caret = caretTexts.find(searchString);
    if (caret == caretTexts.end())
        caret = caretTexts.emplace(std::string(searchString), "^" + std::string(searchString)).first;
    return caret->second;
}

void Localisation::DetectLanguage() {
    CurrentLanguage = Device::systemLanguage();
    Log::Info(std::string("LoadLanguage: ") + SystemLanguageName(CurrentLanguage));
}

void Localisation::ReadChosenLanguage() {
    ChosenLanguage.reset();
    const std::string stored = PlayerPrefs::GetString(kChosenLanguageKey);
    if (stored.empty()) return;
    const SystemLanguage chosen = SystemLanguageFromName(stored);
    if (chosen == SystemLanguage::Unknown) {
        Log::Warning("Localisation: the chosen language \"" + stored.substr(0, 64) +
                     "\" is no language; the device's language is shown");
        return;
    }
    ChosenLanguage = chosen;
}

void Localisation::ChooseLanguage(std::optional<SystemLanguage> language) {
    if (language == SystemLanguage::Unknown) language.reset();
    PlayerPrefs::SetString(kChosenLanguageKey, language ? SystemLanguageName(*language) : "");
    if (!isLanguageLoaded) DetectLanguage();  // the device's language is read once, at the first load
    ChosenLanguage = language;
    LoadLanguage();
    LocalisedTexts::Relocalise();
}

void Localisation::LoadLanguage() {
    const std::string language = SystemLanguageName(TableLanguage());
    languageXMLFile.reset();
    stringsDict = StringMap{};
    isLanguageLoaded = false;

    std::string resource = ResourceName(language);
    languageAsset = Resources::LoadText(resource);
    if (!languageAsset) {
        Log::Error(Format("Файл с языком {0} не найден, загружен стандартный: English", language));
        resource = ResourceName(kFallback);
        languageAsset = Resources::LoadText(resource);
        if (!languageAsset) {
            Log::Error("Localisation: the fallback table \"" + resource +
                       "\" is missing too; no texts are loaded (every lookup shows its key with a caret)");
            return;
        }
    }

    if (languageAsset->size() > kMaxTableBytes) {
        Log::Error("Localisation: the table \"" + resource + "\" is larger than 16 MB (" +
                   std::to_string(languageAsset->size()) + " bytes); no texts are loaded");
        languageAsset.reset();
        return;
    }
    const pugi::xml_parse_result parsed =
        languageXMLFile.load_buffer(languageAsset->data(), languageAsset->size(), pugi::parse_default,
                                    pugi::encoding_utf8);
    if (!parsed) {
        Log::Error("Localisation: the table \"" + resource + "\" is not well-formed XML (" + parsed.description() +
                   " at byte " + std::to_string(parsed.offset) + "); no texts are loaded");
        languageXMLFile.reset();
        return;
    }

    std::string allText;
    const std::vector<Entry> entries = CollectEntries(languageXMLFile, allText);
    StringMap table;
    std::size_t tableText = 0;
    for (const Entry& entry : entries) {
        const pugi::xml_attribute name = entry.node.attribute("name");
        if (!name) {
            Log::Error("Localisation: the table \"" + resource + "\" has a <string> element without a name (at byte " +
                       std::to_string(entry.node.offset_debug()) + "); no texts are loaded");
            languageXMLFile.reset();
            return;
        }
        std::string key = name.value();
        if (table.find(key) != table.end()) {
            Log::Error(Format("Alias '{0}' уже существует в файле {1}", key, language));
            continue;
        }
        tableText += entry.end - entry.begin;
        if (tableText > kMaxTableBytes) {
            Log::Error("Localisation: the texts of the table \"" + resource +
                       "\" come to more than 16 MB (entries nested in entries); no texts are loaded");
            languageXMLFile.reset();
            return;
        }
        table.emplace(std::move(key), allText.substr(entry.begin, entry.end - entry.begin));
    }
    stringsDict = std::move(table);
    isLanguageLoaded = true;
}

void Localisation::Unload() {
    CurrentLanguage = SystemLanguage::English;
    ChosenLanguage.reset();
    stringsDict = StringMap{};
    languageXMLFile.reset();
    languageAsset.reset();
    isLanguageLoaded = false;
}

}  // namespace hm
