// libFuzzer's entry for one harness, chosen at build time by YM_FUZZ_HARNESS.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ym::fuzz::YM_FUZZ_HARNESS(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
