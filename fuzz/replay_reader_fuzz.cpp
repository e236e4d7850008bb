// Feeds arbitrary bytes to the reader of a replay file.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readReplayFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
