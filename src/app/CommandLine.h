// The command line of hundred-missions (CLI11), checked in full before anything starts.
#pragma once

#include <iosfwd>
#include <optional>

#include "app/AppOptions.h"

namespace hm::app {

// Parses argv into `options`. Returns nothing when the app should go on, or the exit code to end with:
// 0 after --help (printed to `out`), kExitBadOption after a bad option (a message naming it on `err`).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::ostream& out,
                                    std::ostream& err);

// $XDG_DATA_HOME/hundred-missions when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/hundred-missions; empty when neither can be found.
std::filesystem::path DefaultDataDir();

// resources/ in the parent of the executable's folder when it exists there, else empty (the engine then
// uses the resource folder it was built with).
std::filesystem::path FindResourceDir();

}  // namespace hm::app
