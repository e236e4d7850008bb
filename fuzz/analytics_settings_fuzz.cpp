// Feeds arbitrary bytes to the reader of the analytics settings file, as a player could write it.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return rr::fuzz::mutateJson(data, size, maxSize, seed,
                                {"analytics", "game_key", "secret_key", "base_url", "local", "gameanalytics"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readAnalyticsSettingsFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
