/*
 * Runs a test body in a forked child and brings back its report, its exit code and the signal that
 * killed it, if one did. The report travels through a pipe, which the parent drains before it
 * waits for the child. For a small disk the child first enters namespaces of its own and mounts a
 * size-limited tmpfs, then runs the body there; a setup failure takes the place of the body's
 * report.
 */
#include "support/ChildProcess.h"

#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
        // An interrupted read leaves n at -1, which appends nothing, and the loop goes on.
        text.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    return text;
}

bool writeText(const char* file, const std::string& text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The kernel takes an id map in a single write, so a short one is a failure and is not
    // continued.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

// A user namespace of the child's own, in which it may mount, as any user:
// the user and group stay who they are (mapped to themselves).
std::string enterUserNamespace()
{
    // Read before unshare: in the new namespace the ids are not mapped yet and would read as the
    // overflow id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("the kernel refuses a user namespace (") + std::strerror(errno) + ")";
    }
    // setgroups must be denied before an unprivileged process may write gid_map. User 1000 is
    // mapped by "1000 1000 1": the id inside, the id outside and a range of one.
    if (!writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        return std::string("the user namespace's ids cannot be mapped (") + std::strerror(errno) + ")";
    }
    return {};
}

std::string mountSmallDisk(std::uint64_t bytes, std::filesystem::path& folder)
{
    // Root may mount without a user namespace, where the kernel refuses one.
    if (const std::string refused = enterUserNamespace(); !refused.empty() && ::unshare(CLONE_NEWNS) != 0) {
        return "skip: " + refused + ", and no mount namespace without one (" + std::strerror(errno) + ")";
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
    // Entered only after the mount, or the current directory would stay the folder underneath it.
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
    // Waiting first could hang: a child whose report overfills the pipe blocks until someone
    // reads. The read ends once no write end is open, which is why the parent closes its own
    // above.
    end.report = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL gives signal 9 and exitCode -1; one that reaches _exit gives 0 and
    // 0.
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
        // The chdir comes before the umount because a mount that is still a current directory is
        // busy.
        std::string report = body();
        (void)::chdir("/");
        (void)::umount(folder.c_str());
        ::rmdir(folder.c_str());
        return report;
    });
}

} // namespace karben::test

#endif
