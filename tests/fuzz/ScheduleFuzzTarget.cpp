/*
 * The libFuzzer entry point for schedule text: any fault from ReplayScheduleInput is printed and
 * aborts the process.
 */
#include "ScheduleFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault = ReplayScheduleInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "schedule fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
