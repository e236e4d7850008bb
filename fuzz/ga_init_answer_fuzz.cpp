// Feeds arbitrary bytes to the reader of GameAnalytics' init answer, as a server could send them.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return rr::fuzz::mutateJson(data, size, maxSize, seed, {"enabled", "server_ts", "flags"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readGameAnalyticsInit(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
