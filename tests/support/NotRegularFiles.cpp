/*
 * Creates a pipe, a bound socket or a symlink at a given path for tests; a failed system call or a
 * name already taken ends in an exception.
 */
#include "support/NotRegularFiles.h"

#include <cstring>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace karben::test {

namespace fs = std::filesystem;

#ifndef _WIN32

void MakePipe(const fs::path& file)
{
    if (::mkfifo(file.c_str(), 0644) != 0) {
        throw std::runtime_error("mkfifo " + file.string() + ": " + std::strerror(errno));
    }
}

void MakeSocket(const fs::path& file)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = file.string();
    // A name as long as sun_path is refused too, as its closing zero needs a byte: on Linux 107
    // characters fit in the 108.
    if (fd < 0 || name.size() >= sizeof address.sun_path) {
        throw std::runtime_error("no socket for " + name);
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    if (bound != 0) {
        throw std::runtime_error("bind " + name + ": " + std::strerror(errno));
    }
}

#endif

void MakeLink(const fs::path& file, const fs::path& target)
{
    // The arguments change places: create_symlink takes the target first, and the target need not
    // exist.
    fs::create_symlink(target, file);
}

} // namespace karben::test
