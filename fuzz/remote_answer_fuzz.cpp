// Feeds arbitrary bytes to the reader of the remote-configuration answer, as a server could send them.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "game/services/fire_base_remote_config.h"
#include "json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::vector<std::string> words = {"state", "entries", "UPDATE", "NO_CHANGE", "EMPTY_CONFIG",
                                      "NO_TEMPLATE"};
    for (const auto& k : rr::game::FireBaseRemoteConfig::keys()) words.emplace_back(k.name);
    return rr::fuzz::mutateJson(data, size, maxSize, seed, std::move(words));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readRemoteAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
