/*
 * Builds the Korean failure messages of the file layer. Each public builder finds its reason, from
 * an errno value, a file kind or a fixed sentence, and hands it to one helper that joins it to the
 * quoted file name and the attempted action. Nothing here reads errno itself, so callers must save
 * the value before another call can change it.
 */
#include "fileio/FileMessages.h"

#include "textconv/QuotedText.h"

#include <cerrno>
#include <cstring>

namespace karben {

namespace {

// The text points at a string literal, so entries own nothing and stay valid for the whole run.
struct ErrorText {
    int code;
    const char* text;
};

// Some values are the same number on some systems (EAGAIN and EWOULDBLOCK,
// ENOTSUP and EOPNOTSUPP): the first entry with the number wins.
constexpr ErrorText kErrorTexts[] = {
    {ENOENT, "파일이나 폴더가 없습니다."},
    {EACCES, "접근이 거부되었습니다. 권한이 없거나 다른 프로그램이 쓰고 있습니다."},
    {EPERM, "접근이 거부되었습니다. 권한이 없거나 다른 프로그램이 쓰고 있습니다."},
    {EROFS, "읽기 전용 드라이브입니다."},
    {EISDIR, "같은 이름의 폴더가 있습니다."},
    {ENOTDIR, "경로의 일부가 폴더가 아닙니다."},
    // Creating a missing file finds a link whose target is gone.
    {EEXIST, "같은 이름의 항목이 이미 있습니다. 가리키는 대상이 없는 링크인지 확인해 주세요."},
    {ENOSPC, "디스크 공간이 부족합니다."},
    {EIO, "입출력 오류입니다. 디스크나 장치를 확인해 주세요."},
    {EBUSY, "다른 프로그램이 파일을 쓰고 있습니다."},
    {EMFILE, "열린 파일이 너무 많습니다."},
    {ENFILE, "열린 파일이 너무 많습니다."},
    {EFBIG, "파일이 너무 큽니다."},
    {ENXIO, "장치나 주소가 없습니다. 파일이 아니라 장치나 소켓일 수 있습니다."},
    {ENODEV, "그런 장치가 없습니다."},
    {EINVAL, "이 파일에서는 할 수 없는 작업입니다."},
    {EAGAIN, "지금은 할 수 없습니다. 잠시 뒤에 다시 해 보세요."},
    {EINTR, "작업이 중간에 끊겼습니다. 다시 해 보세요."},
    {ENOMEM, "메모리가 부족합니다."},
    {EBADF, "파일이 제대로 열리지 않았습니다."},
    {EFAULT, "프로그램 내부 오류입니다(잘못된 주소)."},
    {EXDEV, "다른 드라이브로는 옮길 수 없습니다."},
    {ENOTTY, "이 장치에서는 할 수 없는 작업입니다."},
    {ESPIPE, "위치를 옮길 수 없는 파일입니다(파이프나 장치)."},
    {EMLINK, "링크가 너무 많습니다."},
    {EPIPE, "받는 쪽이 닫힌 파이프입니다."},
    {EDOM, "값이 허용 범위를 벗어났습니다."},
    {ERANGE, "값이 허용 범위를 벗어났습니다."},
    {EDEADLK, "파일 잠금이 서로 기다리는 상태가 되었습니다."},
    {ENAMETOOLONG, "파일 이름이나 경로가 너무 깁니다."},
    {ENOLCK, "파일을 잠글 수 없습니다."},
    {ENOSYS, "이 시스템에서는 지원하지 않는 기능입니다."},
    {ENOTEMPTY, "폴더가 비어 있지 않습니다."},
    {EILSEQ, "이름에 쓸 수 없는 문자가 있습니다."},
    {E2BIG, "인수가 너무 깁니다."},
#ifdef ELOOP
    {ELOOP, "링크가 자기 자신을 가리키거나 너무 여러 번 이어집니다."},
#endif
#ifdef ETXTBSY
    {ETXTBSY, "다른 프로그램이 파일을 쓰고 있습니다."},
#endif
#ifdef EDQUOT
    {EDQUOT, "디스크 할당량을 넘었습니다."},
#endif
#ifdef EOVERFLOW
    {EOVERFLOW, "파일이 너무 커서 다룰 수 없습니다."},
#endif
#ifdef ENOTSUP
    {ENOTSUP, "이 파일 시스템에서는 지원하지 않는 작업입니다."},
#endif
#ifdef EOPNOTSUPP
    {EOPNOTSUPP, "이 파일 시스템에서는 지원하지 않는 작업입니다."},
#endif
#ifdef EWOULDBLOCK
    {EWOULDBLOCK, "지금은 할 수 없습니다. 잠시 뒤에 다시 해 보세요."},
#endif
#ifdef ETIMEDOUT
    {ETIMEDOUT, "시간이 초과되었습니다. 네트워크 드라이브를 확인해 주세요."},
#endif
#ifdef ESTALE
    {ESTALE, "네트워크 드라이브의 파일과 연결이 끊겼습니다. 다시 열어 주세요."},
#endif
#ifdef ECANCELED
    {ECANCELED, "작업이 취소되었습니다."},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, "드라이브에 디스크가 없습니다."},
#endif
#ifdef EREMOTEIO
    {EREMOTEIO, "원격 드라이브에서 입출력 오류가 났습니다."},
#endif
#ifdef ENOLINK
    {ENOLINK, "네트워크 연결이 끊겼습니다."},
#endif
#ifdef ECONNRESET
    {ECONNRESET, "네트워크 연결이 끊겼습니다."},
#endif
#ifdef ENOTCONN
    {ENOTCONN, "네트워크 연결이 끊겼습니다."},
#endif
#ifdef EHOSTUNREACH
    {EHOSTUNREACH, "네트워크 드라이브에 연결할 수 없습니다."},
#endif
#ifdef ENETDOWN
    {ENETDOWN, "네트워크가 끊겼습니다."},
#endif
};

// Regular and Other have no sentence of their own and fall out to the general one at the end,
// which also serves a value outside the enumerators.
const char* kindText(os::FileKind kind)
{
    switch (kind) {
    case os::FileKind::Regular:
        break;
    case os::FileKind::Folder:
        return "같은 이름의 폴더가 있습니다.";
    case os::FileKind::Pipe:
        return "파일이 아니라 파이프입니다.";
    case os::FileKind::Socket:
        return "파일이 아니라 소켓입니다.";
    case os::FileKind::Device:
        return "파일이 아니라 장치입니다.";
    case os::FileKind::Other:
        break;
    }
    return "보통 파일이 아닙니다.";
}

// Joins everything into a new string, so the views need to live only for this call; SystemFailure
// relies on that when it passes a temporary.
Status failure(std::string_view gameName, std::string_view doing, std::string_view why)
{
    return Status::failure(QuotedFileName(gameName) + " " + std::string(doing) + ": " + std::string(why));
}

} // namespace

std::string DescribeSystemError(int errnoValue)
{
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == errnoValue) {
            return entry.text;
        }
    }
    // A number missing from the table still gives a usable message: it carries the number itself
    // and the C library's own wording, which need not be Korean. The result of strerror is copied
    // at once, because a later call may overwrite its buffer.
    return "시스템 오류입니다(오류 번호 " + std::to_string(errnoValue) + ": " + std::strerror(errnoValue) + ").";
}

Status SystemFailure(std::string_view gameName, std::string_view doing, int errnoValue)
{
    return failure(gameName, doing, DescribeSystemError(errnoValue));
}

// For refusals decided by what the entry is, where no system call has failed and there is no errno
// to describe.
Status NotAFile(std::string_view gameName, std::string_view doing, os::FileKind kind)
{
    return failure(gameName, doing, kindText(kind));
}

Status DanglingLink(std::string_view gameName, std::string_view doing)
{
    return failure(gameName, doing, "파일 대신 링크가 있는데, 링크가 가리키는 대상이 없습니다.");
}

// Takes no action text, unlike its neighbours: the message is fixed to saving.
Status ReadOnlyFile(std::string_view gameName)
{
    return failure(gameName, kCannotSave, "읽기 전용 파일입니다.");
}

} // namespace karben
