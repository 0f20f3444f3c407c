/*
 * Spawns a program, waits for it to end and times it from the parent's side. The child inherits
 * the current directory, so the relative peak file name leads both processes to one file. Runs
 * share that name and must not overlap.
 */
#include "ChildRun.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace karben::bench {

namespace {

constexpr char kPeakFile[] = "child-peak.txt";

long takePeakKib()
{
    long peakKib = 0;
    if (std::FILE* in = std::fopen(kPeakFile, "r")) {
        if (std::fscanf(in, "%ld", &peakKib) != 1) {
            peakKib = 0;
        }
        std::fclose(in);
    }
    std::remove(kPeakFile);
    return peakKib;
}

} // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& logFile)
{
    ChildRun run;
    ::setenv("KARBEN_BENCH_PEAK_FILE", kPeakFile, 1);
    // A file left by an earlier run would otherwise pass for this child's peak.
    std::remove(kPeakFile);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Stderr copies the stdout opened above, so the order matters.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not through errno.
    if (spawned != 0) {
        run.error = program + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.error = program + ": waitpid: " + std::strerror(errno);
            return run;
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKib = takePeakKib();
    // A child that exits with 0 but leaves no readable peak still counts as failed.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.peakKib > 0;
    if (!run.ok) {
        // The raw wait status: on Linux, exit code 1 shows as 256.
        run.error = program + " ended with status " + std::to_string(status) + " (see " + logFile + ")";
    }
    return run;
}

} // namespace karben::bench
