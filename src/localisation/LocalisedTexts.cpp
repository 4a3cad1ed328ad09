#include "localisation/LocalisedTexts.h"

#include <algorithm>
#include <vector>

#include "localisation/Localisation.h"
#include "platform/object.h"

namespace hm::LocalisedTexts {

namespace {

struct Entry {
    GameObject::Ref owner;
    std::string* text = nullptr;  // owned by a widget of `owner`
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

}  // namespace

void Localise(GameObject* owner, std::string& text, const GameObject* context) {
    Prune();
    Entry e;
    e.owner = owner;
    e.text = &text;
    e.key = text;
    e.context = const_cast<GameObject*>(context);
    text = Localisation::GetString(e.key, context);
    e.shown = text;
    Entries().push_back(std::move(e));
}

void Relocalise() {
    auto& entries = Entries();
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    for (Entry& e : entries) {
        if (*e.text != e.shown) continue;
        *e.text = Localisation::GetString(e.key, e.context.get());
        e.shown = *e.text;
    }
}

std::size_t Count() {
    auto& entries = Entries();
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    return entries.size();
}

}  // namespace hm::LocalisedTexts
