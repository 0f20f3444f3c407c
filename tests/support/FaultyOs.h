#pragma once

// Puts the file layer's system calls through a counter for the life of the
// object: every call is logged, and the chosen calls (counted over all
// kinds) fail with an errno or write short. POSIX only.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace karben::test {

// FindHoles is lseek with SEEK_HOLE or SEEK_DATA; SyncFolder and CloseFolder
// are on a folder's descriptor.
enum class OsCall {
    Open,
    Fcntl,
    Read,
    Write,
    Seek,
    FindHoles,
    Sync,
    SyncFolder,
    Close,
    CloseFolder,
    Fstat,
    Stat,
    Allocate,
    Rename,
    Link,
    Unlink,
    Statx,
    Lock,
    Kill
};

[[nodiscard]] const char* NameOf(OsCall call);

enum class FaultKind {
    Fail,         // returns -1 with `error`, doing nothing
    ShortWrite,   // a write puts half of what it was given (at least a byte)
    WriteNothing, // a write returns 0
    ShortRead,    // a read gives half of what was asked (at least a byte)
    ReadNothing,  // a read finds the end of the file
    Before,       // `before` runs, then the call goes ahead: another program's doing
};

struct Fault {
    Fault() = default;
    Fault(std::size_t call, FaultKind kind, int error, std::function<void()> before = {})
        : call(call), kind(kind), error(error), before(std::move(before))
    {}

    std::size_t call = 0; // 1 is the first call; 0 for none
    FaultKind kind = FaultKind::Fail;
    int error = 0;
    std::function<void()> before;
};

class FaultyOs {
public:
    explicit FaultyOs(Fault fault = {}) : FaultyOs(std::vector<Fault>{fault}) {}
    explicit FaultyOs(std::vector<Fault> faults);
    ~FaultyOs();
    FaultyOs(const FaultyOs&) = delete;
    FaultyOs& operator=(const FaultyOs&) = delete;

    [[nodiscard]] const std::vector<OsCall>& calls() const { return m_calls; }
    // Every fault met its call.
    [[nodiscard]] bool fired() const { return m_fired == m_faults.size(); }
    // What Windows would refuse: a file renamed or removed while it is open.
    [[nodiscard]] const std::vector<std::string>& misuse() const { return m_misuse; }

    // Internal to the wrappers.
    enum class Act { Go, Fail, Short, Nothing };
    Act next(OsCall call, bool write);
    void opened(int fd);
    void closed(int fd);
    void checkNotOpen(const char* path, const char* what);
    [[nodiscard]] int error() const { return m_error; }

private:
    std::vector<Fault> m_faults;
    int m_error = 0;
    std::vector<OsCall> m_calls;
    std::vector<int> m_open;
    std::vector<std::string> m_misuse;
    std::size_t m_fired = 0;
};

// The descriptors this process has open now (Linux: /proc/self/fd).
[[nodiscard]] std::size_t OpenDescriptors();

} // namespace karben::test
