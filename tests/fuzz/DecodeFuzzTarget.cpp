/*
 * The libFuzzer entry point: any fault from ReplayDecodeInput is printed and aborts the process.
 */
#include "DecodeFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault = ReplayDecodeInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "decode fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
