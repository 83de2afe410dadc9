#include "engine/model/RecoveryFile.h"

#include "platform/FileError.h"
#include "platform/SystemServices.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kPrefix = "recovery-";
constexpr const char* kField = "recovery";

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
                {"pid", info.pid}, {"savedAt", info.savedAt}, {"mixFile", info.mixFile}};
            return json.dump(2) + "\n";
        },
        error);
}

bool ReadRecoveryFile(const std::string& path, MixDocument& mix, RecoveryInfo& info,
                      std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + FileErrorText(errno != 0 ? errno : ENOENT);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    MixDocument read;
    if (!MixFromJson(text.str(), fs::path(path).parent_path().string(), read, error)) {
        error = path + ": " + error;
        return false;
    }
    RecoveryInfo readInfo;
    try {
        const OrderedJson json = OrderedJson::parse(text.str());
        const OrderedJson& field = json.at(kField);
        readInfo.pid = field.at("pid").get<int64_t>();
        readInfo.savedAt = field.at("savedAt").get<int64_t>();
        readInfo.mixFile = field.at("mixFile").get<std::string>();
    } catch (const nlohmann::json::exception&) {
        error = path + ": the field \"recovery\" is missing or not complete";
        return false;
    }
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
        if (pid == 0 || pid == CurrentProcessId() || IsProcessRunning(pid))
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
