// The texts the localised-text components have put into their widgets, each remembered with its key,
// so that a change of language (Localisation::ChooseLanguage) reaches every label at once. A text that
// other code has written since no longer shows its translation and is left as written.
#pragma once

#include <cstddef>
#include <string>

namespace hm {

class Dropdown;
class GameObject;

namespace LocalisedTexts {

// Replaces `text` (a widget's text on `owner`, holding its key) by Localisation::GetString(key, context)
// and remembers it while `owner` lives.
void Localise(GameObject* owner, std::string& text, const GameObject* context);
// The same for option `index` of the drop-down list (looked up with no context), remembered by its place
// in the list, so that a list changed since is never written through a stale reference.
void LocaliseOption(Dropdown& list, std::size_t index);
// Every remembered text that still shows the translation it was given gets its key's text in the
// loaded table.
void Relocalise();
// How many texts are remembered (tests).
std::size_t Count();

}  // namespace LocalisedTexts
}  // namespace hm
