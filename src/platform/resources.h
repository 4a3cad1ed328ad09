// Packaged resources: text resources by name (the files under resources/) and object templates by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace hm::Resources {

// The text of the packaged resource `name` (for instance "Localisation/English"), or nothing when the
// game ships no such resource. The name carries no extension; the resource folder is searched for
// name.xml, then name.txt, then the bare name. Names that try to leave the resource folder give nothing.
std::optional<std::string> LoadText(std::string_view name);

// Registers a packaged object template under its name (done once at start-up by the game).
void RegisterTemplate(ObjectTemplate tmpl);
// The template registered under `name`, or nullptr.
const ObjectTemplate* LoadTemplate(std::string_view name);

}  // namespace hm::Resources
