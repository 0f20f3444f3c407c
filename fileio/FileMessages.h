#pragma once

// The Korean messages of the file layer: the file's name, what was being
// done, then why ("Save.001 파일을 저장할 수 없습니다: 디스크 공간이 부족합니다.").

#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <string>
#include <string_view>

namespace karben {

inline constexpr char kCannotOpen[] = "파일을 열 수 없습니다";
inline constexpr char kCannotSave[] = "파일을 저장할 수 없습니다";
inline constexpr char kReadFailed[] = "파일을 읽는 중 오류가 났습니다";
inline constexpr char kWriteFailed[] = "파일에 쓰는 중 오류가 났습니다";
inline constexpr char kFlushFailed[] = "파일을 디스크에 기록하지 못했습니다";
inline constexpr char kCloseFailed[] = "파일을 닫는 중 오류가 났습니다";

// Why a system call failed, as a Korean sentence, for an errno value. A value
// without a sentence of its own gets a general one with the number, and the
// system's own text after it in brackets as a detail.
[[nodiscard]] std::string DescribeSystemError(int errnoValue);

[[nodiscard]] Status SystemFailure(std::string_view gameName, std::string_view doing, int errnoValue);

// A folder, pipe, socket or device where a save or the item table should be.
[[nodiscard]] Status NotAFile(std::string_view gameName, std::string_view doing, os::FileKind kind);

// A link in the file's place whose target is gone.
[[nodiscard]] Status DanglingLink(std::string_view gameName, std::string_view doing);

[[nodiscard]] Status ReadOnlyFile(std::string_view gameName);

} // namespace karben
