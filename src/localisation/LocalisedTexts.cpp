#include "localisation/LocalisedTexts.h"

#include <algorithm>
#include <vector>

#include "localisation/Localisation.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hm::LocalisedTexts {

namespace {

struct Entry {
    GameObject::Ref owner;
    std::string* text = nullptr;  // owned by a widget of `owner` (a label)
    Dropdown* list = nullptr;     // or option `option` of this list on `owner`
    std::size_t option = 0;
    std::string key;
    std::string shown;  // what the entry last put into the text
    GameObject::Ref context;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// Forgets the texts of objects that have gone (a scene left), once they may have come to half the list.
void Prune() {
    static std::size_t limit = 256;
    auto& entries = Entries();
    if (entries.size() < limit) return;
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    limit = std::max<std::size_t>(256, entries.size() * 2);
}

// The text an entry stands for, or nullptr when its object has gone or its option is no more.
std::string* TextOf(const Entry& e) {
    if (!e.owner) return nullptr;
    if (!e.list) return e.text;
    return e.option < e.list->options.size() ? &e.list->options[e.option] : nullptr;
}

void Remember(Entry e) {
    Prune();
    std::string& text = *TextOf(e);
    e.key = text;
    text = Localisation::GetString(e.key, e.context.get());
    e.shown = text;
    Entries().push_back(std::move(e));
}

}  // namespace

void Localise(GameObject* owner, std::string& text, const GameObject* context) {
    Entry e;
    e.owner = owner;
    e.text = &text;
    e.context = const_cast<GameObject*>(context);
    Remember(std::move(e));
}

void LocaliseOption(Dropdown& list, std::size_t index) {
    if (index >= list.options.size()) return;
    Entry e;
    e.owner = list.gameObject();
    e.list = &list;
    e.option = index;
    Remember(std::move(e));
}

void Relocalise() {
    auto& entries = Entries();
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    for (Entry& e : entries) {
        std::string* text = TextOf(e);
        if (!text || *text != e.shown) continue;
        *text = Localisation::GetString(e.key, e.context.get());
        e.shown = *text;
    }
}

std::size_t Count() {
    auto& entries = Entries();
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    return entries.size();
}

}  // namespace hm::LocalisedTexts
