#include "support/ChildProcess.h"

#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace karben::test {

namespace {

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        text.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    return text;
}

std::string mountSmallDisk(std::uint64_t bytes, std::filesystem::path& folder)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("skip: no mount namespace (") + std::strerror(errno) + ")";
    }
    // Private, so nothing mounted here is seen outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("skip: mounts cannot be made private (") + std::strerror(errno) + ")";
    }
    char name[] = "/tmp/karben-disk-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        return std::string("skip: mkdtemp: ") + std::strerror(errno);
    }
    folder = name;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", name, "tmpfs", 0, options.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::rmdir(name);
        return "skip: tmpfs cannot be mounted (" + why + ")";
    }
    if (::chdir(name) != 0) {
        return std::string("chdir: ") + std::strerror(errno);
    }
    return {};
}

} // namespace

ChildEnd RunInChild(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        return {0, -1, "pipe failed"};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        writeAll(channel[1], body());
        ::_exit(0);
    }
    ::close(channel[1]);
    ChildEnd end;
    end.report = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

ChildEnd RunOnSmallDisk(std::uint64_t bytes, const std::function<std::string()>& body)
{
    return RunInChild([&] {
        std::filesystem::path folder;
        if (std::string refused = mountSmallDisk(bytes, folder); !refused.empty()) {
            return refused;
        }
        std::string report = body();
        (void)::chdir("/");
        (void)::umount(folder.c_str());
        ::rmdir(folder.c_str());
        return report;
    });
}

} // namespace karben::test

#endif
