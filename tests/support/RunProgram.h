#pragma once

// Runs one of the programs as a user does, from a test: a child process whose stdout and
// stderr go to the files "stdout" and "stderr" in a test's folder, read back once it ends.

#include "support/WavFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace fixture {

// What a program wrote and how it ended.
struct ProgramResult
{
    int exitCode = -1; // as ExitCodeOf gives it; -1 when it did not start or was not waited on
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A wait status as a shell reports it: the exit code, or 128 plus the signal that ended the
// process; -1 for neither.
inline int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The argument vector for exec: args (the program first) and a null, pointing into args,
// which must outlive it.
inline std::vector<char*> ArgvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts program with args, stdin inherited, stdout and stderr going to the files "stdout"
// and "stderr" in dir; the child's id, or -1 when it could not be started.
inline pid_t StartProgram(const std::string& program, std::vector<std::string> args,
                          const TempDir& dir)
{
    args.insert(args.begin(), program);
    const std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dir.Path("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.Path("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits for a child started with dir's files (StartProgram, or a fork that opened them) and
// reads back what it wrote.
inline ProgramResult FinishProgram(pid_t pid, const TempDir& dir)
{
    ProgramResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.exitCode = ExitCodeOf(status);
    result.out = ReadText(dir.Path("stdout"));
    result.err = ReadText(dir.Path("stderr"));
    return result;
}

inline ProgramResult RunProgram(const std::string& program, std::vector<std::string> args,
                                const TempDir& dir)
{
    return FinishProgram(StartProgram(program, std::move(args), dir), dir);
}

} // namespace fixture
