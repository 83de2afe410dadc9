/*
 * Turns sizes into the readouts' text and gives the megabytes a mix needs and a disk has free.
 */
#include "ui/SpaceText.h"

#include "engine/model/MixSettings.h"
#include "platform/SystemServices.h"

QString SpaceText(uint64_t megabytes)
{
    // 999 gives "999 MB"; 1500 gives "1.5 GB".
    if (megabytes < 1000)
        return QString::asprintf("%1llu MB", static_cast<unsigned long long>(megabytes));
    return QString::asprintf("%.1f GB", static_cast<double>(megabytes) * 0.001);
}

uint64_t RequiredMegabytes(uint64_t totalFrames)
{
    // Rounds down: 1.9 MB of output counts as 1.
    return OutputFileBytes(totalFrames) / 1048576u;
}

uint32_t GetFreeDiskMB()
{
    uint64_t bytes = 0;
    if (!GetFreeDiskBytes(".", bytes))
        return 0;
    // Shifting by 20 divides by 1048576.
    return static_cast<uint32_t>(bytes >> 20);
}
