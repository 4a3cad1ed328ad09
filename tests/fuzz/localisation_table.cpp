// Fuzz target: the language table loader. Any bytes are the packaged English table; loading it must
// never crash or hang, and a table that loads answers lookups, with the caret form for a key it lacks.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "localisation/Localisation.h"

namespace {

namespace fs = std::filesystem;

fs::path resources;

void RemoveResources() {
    std::error_code ec;
    fs::remove_all(resources, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = (fs::temp_directory_path() / "hm-fuzz-table-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    resources = tmpl;
    fs::create_directories(resources / "Localisation");
    std::atexit(RemoveResources);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hm::Localisation;
    // A fresh engine for each input, so that nothing (its log included) builds up from one to the next.
    hm::engine::EngineConfig config;  // no data folder: the store lives in memory
    config.resourceDir = resources;
    config.language = "English";
    hm::engine::Engine::Instance().Init(config);
    std::ofstream(resources / "Localisation" / "English.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Localisation::Unload();
    constexpr const char* kAbsent = "hm-fuzz: no such key";
    const std::string& shown = Localisation::GetString(kAbsent);
    if (!Localisation::stringsDict.contains(kAbsent) && shown != std::string("^") + kAbsent) std::abort();
    for (const auto& [key, text] : Localisation::stringsDict) {
        if (&Localisation::GetString(key) != &text) std::abort();
    }
    hm::engine::Engine::Instance().Shutdown();
    Localisation::Unload();
    return 0;
}
