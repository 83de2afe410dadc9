/*
 * ReplayDecodeInput writes the bytes to a per-process scratch file, opens it with OpenFrameSource,
 * and requires a refusal to carry a reason and an acceptance to carry none. For an accepted input,
 * ReadAll reads blocks up to the reported length, checks that each failed read is also recorded by
 * GetFailure, and checks that frames past the length are silent. The file is then opened again and
 * must report the same length and the same first kCompared frames. The result is empty when all
 * checks held, otherwise a description of the fault.
 */
#include "DecodeFuzzHarness.h"

#include "ScratchFile.h"
#include "audio/FrameSource.h"

#include <algorithm>
#include <vector>

namespace {

// Frames read at most: far more than a small input really holds, while a header that
// claims hours still finishes quickly.
constexpr uint64_t kMaxFrames = 200000;
// kBlock frames are read per call. At most kFramesBeyond frames past the length are checked for
// silence, and kCompared frames are compared between the two openings.
constexpr size_t kBlock = 4096;
constexpr size_t kFramesBeyond = 300;
constexpr size_t kCompared = 64;

bool IsSilent(const Frame& f)
{
    return f.left == 0 && f.right == 0;
}

std::string ReadAll(FrameSource& source, std::vector<Frame>& first)
{
    std::vector<Frame> block(kBlock);
    const uint64_t count = source.GetFrameCount();
    // With a count of 10000 the loop reads at done = 0, 4096 and 8192, that is 12288 frames.
    for (uint64_t done = 0; done < std::min(count, kMaxFrames); done += kBlock) {
        const SourceError error = source.Read(block.data(), kBlock);
        // The first block is kept for the comparison after reopening. A count of 0 skips the loop
        // and leaves it empty, and then nothing is compared.
        if (done == 0)
            first.assign(block.begin(), block.begin() + kCompared);
        const bool failed = error == SourceError::Unreadable || error == SourceError::Changed;
        if (failed && source.GetFailure().error != error)
            return "a failed read without its reason";
        if (error != SourceError::None && !failed)
            return "a read failed with a reason that is not a read failure";
    }
    // Nothing lies past the length when the count is a multiple of kBlock, or when reading stopped
    // at kMaxFrames. For a count of 10000, past = 4096 - 1808 = 2288, and the last 300 frames of
    // the block must be silent.
    if (count > kMaxFrames || count % kBlock == 0)
        return {};
    // The last block read went past the count: what lies beyond it is silence.
    const size_t past = static_cast<size_t>(kBlock - count % kBlock);
    if (!std::all_of(block.end() - static_cast<std::ptrdiff_t>(std::min(past, kFramesBeyond)),
                     block.end(), IsSilent))
        return "a frame past the length was not silence";
    return {};
}

} // namespace

std::string ReplayDecodeInput(const uint8_t* data, size_t size)
{
    // Static, so one file is made per process and each Write truncates it for the next input.
    static const ScratchFile scratch;
    if (!scratch.Write(data, size))
        return "cannot write the scratch file";
    SourceFailure failure;
    auto source = OpenFrameSource(scratch.Path(), failure);
    if (source == nullptr) {
        // A refusal must say why, and Cancelled is not a reason for refusing a file.
        if (failure.error == SourceError::None || failure.error == SourceError::Cancelled)
            return "a refused input without its reason";
        return {};
    }
    if (failure.error != SourceError::None)
        return "an accepted input with a reason for refusal";
    std::vector<Frame> first;
    std::string fault = ReadAll(*source, first);
    if (!fault.empty())
        return fault;
    const uint64_t count = source->GetFrameCount();
    // The reopening only has to succeed; the reason left in failure is not rechecked.
    source = OpenFrameSource(scratch.Path(), failure);
    if (source == nullptr)
        return "the same input was refused the second time";
    if (source->GetFrameCount() != count)
        return "the same input gave another length the second time";
    std::vector<Frame> again(kCompared);
    source->Read(again.data(), again.size());
    for (size_t i = 0; i < std::min(first.size(), again.size()); ++i)
        if (first[i].left != again[i].left || first[i].right != again[i].right)
            return "the same input gave other frames the second time";
    return {};
}
