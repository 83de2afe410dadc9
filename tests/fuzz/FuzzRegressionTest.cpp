#include "DecodeFuzzHarness.h"
#include "ScheduleFuzzHarness.h"
#include "WaveFuzzHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> ReadInput(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every stored input of a folder (its README aside), replayed by `replay`.
void ReplayFolder(const std::filesystem::path& folder,
                  std::string (*replay)(const uint8_t*, size_t))
{
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md")
            continue;
        const std::vector<uint8_t> input = ReadInput(entry.path());
        EXPECT_EQ(replay(input.data(), input.size()), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no inputs found in " << folder;
}

} // namespace

// Every stored schedule, hostile or plain, through the schedule reader's checks.
TEST(FuzzRegressions, EveryStoredScheduleImportsCleanly)
{
    ReplayFolder(VELMIRA_FUZZ_SCHEDULES, ReplayScheduleInput);
}

// Every input that ever upset a fuzz target is replayed through the same checks: the
// WAV reader's own, and the whole way in through the decoder.
TEST(FuzzRegressions, EveryStoredInputReadsCleanly)
{
    ReplayFolder(VELMIRA_FUZZ_REGRESSIONS, ReplayWaveInput);
    ReplayFolder(VELMIRA_FUZZ_REGRESSIONS, ReplayDecodeInput);
}

// A small file of every format the decoder reads.
TEST(FuzzRegressions, EveryDecodingSeedReadsCleanly)
{
    ReplayFolder(VELMIRA_FUZZ_SEEDS, ReplayDecodeInput);
}
