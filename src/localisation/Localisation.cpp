#include "localisation/Localisation.h"

#include "platform/log.h"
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

// All text inside `node`, in document order: its own and its descendants' character data.
void AppendTextContent(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
        else if (child.type() == pugi::node_element) AppendTextContent(child, out);
    }
}

std::string ResourceName(std::string_view language) { return "Localisation/" + std::string(language); }

}  // namespace

const std::string& Localisation::GetString(std::string_view searchString, const GameObject* context) {
    if (!isLanguageLoaded) {
        DetectLanguage();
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

void Localisation::LoadLanguage() {
    const std::string language = SystemLanguageName(CurrentLanguage);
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

    const pugi::xml_parse_result parsed =
        languageXMLFile.load_buffer(languageAsset->data(), languageAsset->size(), pugi::parse_default,
                                    pugi::encoding_utf8);
    if (!parsed) {
        Log::Error("Localisation: the table \"" + resource + "\" is not well-formed XML (" + parsed.description() +
                   " at byte " + std::to_string(parsed.offset) + "); no texts are loaded");
        languageXMLFile.reset();
        return;
    }

    StringMap table;
    for (const pugi::xpath_node& selected : languageXMLFile.document_element().select_nodes("//string")) {
        const pugi::xml_node entry = selected.node();
        const pugi::xml_attribute name = entry.attribute("name");
        if (!name) {
            Log::Error("Localisation: the table \"" + resource + "\" has a <string> element without a name (at byte " +
                       std::to_string(entry.offset_debug()) + "); no texts are loaded");
            languageXMLFile.reset();
            return;
        }
        std::string key = name.value();
        if (table.find(key) != table.end()) {
            Log::Error(Format("Alias '{0}' уже существует в файле {1}", key, language));
            continue;
        }
        std::string text;
        AppendTextContent(entry, text);
        table.emplace(std::move(key), std::move(text));
    }
    stringsDict = std::move(table);
    isLanguageLoaded = true;
}

void Localisation::Unload() {
    CurrentLanguage = SystemLanguage::English;
    stringsDict = StringMap{};
    languageXMLFile.reset();
    languageAsset.reset();
    isLanguageLoaded = false;
}

}  // namespace hm
