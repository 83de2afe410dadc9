#include "engine/model/RecoveryFile.h"

#include "platform/FileError.h"
#include "platform/SystemServices.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kPrefix = "recovery-";
constexpr const char* kField = "recovery";

// The latest time a calendar shows: 9999-12-31 23:59:59 UTC, in seconds since the epoch.
constexpr int64_t kLastShownSecond = 253402300799;

// Seconds since the epoch of the file's last change; 0 when unknown.
int64_t ChangedAt(const std::string& path)
{
    std::error_code noTime;
    const auto time = fs::last_write_time(path, noTime);
    if (noTime)
        return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(
               fs::file_time_type::clock::to_sys(time).time_since_epoch())
        .count();
}

// True while the run that wrote the recovery file at path runs: its id is taken by a live
// process with the start mark the file records. A file that records none (an older
// program's) belongs to any live process with its id; one that cannot be read counts as
// its owner's while the id is taken, so a running program's file is never offered.
bool OwnerIsRunning(const std::string& path, int64_t pid)
{
    const std::string mark = ProcessStartMark(pid);
    if (mark.empty())
        return false;
    MixDocument mix;
    RecoveryInfo info;
    std::string error;
    if (!ReadRecoveryFile(path, mix, info, error) || info.started.empty())
        return true;
    return info.started == mark;
}

// The run id in a recovery file's name, or 0 when the name is not one.
int64_t PidOfName(const std::string& name)
{
    const std::string_view extension = kMixFileExtension;
    if (name.size() <= kPrefix.size() + extension.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(extension))
        return 0;
    int64_t pid = 0;
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size() - extension.size();
    const auto [end, failure] = std::from_chars(first, last, pid);
    return failure == std::errc() && end == last ? pid : 0;
}

} // namespace

std::string RecoveryFilePath(const std::string& stateDir, int64_t pid)
{
    return (fs::path(stateDir) / (std::string(kPrefix) + std::to_string(pid) + kMixFileExtension))
        .string();
}

bool WriteRecoveryFile(const std::string& path, const MixDocument& mix, const RecoveryInfo& info,
                       std::string& error)
{
    const fs::path folder = fs::path(path).parent_path();
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        error = folder.string() + ": " + FileErrorText(made.value());
        return false;
    }
    return WriteMixText(
        path,
        [&] {
            OrderedJson json = OrderedJson::parse(MixToJson(mix, folder.string()));
            json[kField] = {
                {"pid", info.pid},
                {"savedAt", info.savedAt},
                {"mixFile", info.mixFile},
                {"started", info.started.empty() ? ProcessStartMark(info.pid) : info.started}};
            return json.dump(2) + "\n";
        },
        error, false);
}

bool ReadRecoveryFile(const std::string& path, MixDocument& mix, RecoveryInfo& info,
                      std::string& error)
{
    std::string text;
    if (!ReadMixFileText(path, text, error, false))
        return false;
    MixDocument read;
    if (!MixFromJson(text, fs::path(path).parent_path().string(), read, error)) {
        error = path + ": " + error;
        return false;
    }
    RecoveryInfo readInfo;
    try {
        const OrderedJson json = OrderedJson::parse(text);
        const OrderedJson& field = json.at(kField);
        readInfo.pid = field.at("pid").get<int64_t>();
        readInfo.savedAt = field.at("savedAt").get<int64_t>();
        readInfo.mixFile = field.at("mixFile").get<std::string>();
        readInfo.started = field.value("started", std::string());
    } catch (const nlohmann::json::exception&) {
        error = path + ": the field \"recovery\" is missing or not complete";
        return false;
    }
    if (readInfo.savedAt < 0 || readInfo.savedAt > kLastShownSecond)
        readInfo.savedAt = ChangedAt(path);
    mix = std::move(read);
    info = std::move(readInfo);
    return true;
}

std::vector<std::string> OrphanedRecoveryFiles(const std::string& stateDir)
{
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(stateDir, failure)) {
        const int64_t pid = PidOfName(entry.path().filename().string());
        if (pid == 0 || pid == CurrentProcessId() || OwnerIsRunning(entry.path().string(), pid))
            continue;
        std::error_code noTime;
        found.emplace_back(entry.last_write_time(noTime), entry.path().string());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<std::string> paths;
    for (auto& [time, path] : found)
        paths.push_back(std::move(path));
    return paths;
}
