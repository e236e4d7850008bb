// Feeds arbitrary bytes to the scenario script reader: every line split and parsed, as before a run.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readScript(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
