#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Calls work(i) for every i in [0, count), on every core at once (the calling thread among
// them), the indices taken in order; returns when every call has returned. work must be safe
// to call from several threads; to stop early it returns at once for the indices left.
template <class Work> void ForEachOnEveryCore(size_t count, const Work& work)
{
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    const size_t threads =
        std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(worker);
    worker();
}
