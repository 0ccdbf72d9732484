#pragma once
// Failures that end the process are tested in a process of their own: a
// program started with posix_spawn, or a fork of the test running one function.
// Both report how the process ended; the folder fixture keeps whatever the
// child writes inside one temporary folder.

#include "TempFolderTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern char** environ;

// How a child ended: its exit code, or -1 when a signal killed it.
inline int ChildExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs program with args, its standard error into errorFile; the exit code.
inline int RunChildProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& errorFile)
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -2;
    int status = 0;
    waitpid(child, &status, 0);
    return ChildExitCode(status);
}

// Runs body in a fork of the test; the exit code (0 when body returns).
inline int RunInFork(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        body();
        _exit(0);
    }
    if (child < 0)
        return -2;
    int status = 0;
    waitpid(child, &status, 0);
    return ChildExitCode(status);
}
