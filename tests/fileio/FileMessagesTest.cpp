#include "fileio/FileMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace karben {
namespace {

// The first character is a Hangul syllable (U+AC00 to U+D7A3: EA..ED lead bytes in UTF-8).
bool StartsInKorean(const std::string& text)
{
    return text.size() >= 3 && static_cast<unsigned char>(text[0]) >= 0xEA &&
        static_cast<unsigned char>(text[0]) <= 0xED;
}

bool HasLatinLetters(const std::string& text)
{
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            return true;
        }
    }
    return false;
}

// A socket once showed as "시스템 오류 6 (No such device or address)".
TEST(DescribeSystemError, EveryValueIsSaidInKoreanFirst)
{
    for (int code = 1; code < 200; ++code) {
        const std::string text = DescribeSystemError(code);
        EXPECT_TRUE(StartsInKorean(text)) << code << ": " << text;
    }
}

TEST(DescribeSystemError, WhatAFileMeetsHasNoSystemTextAtAll)
{
    for (const int code :
         {ENOENT, EACCES, EPERM,  EROFS,  EISDIR, ENOTDIR, EEXIST, ENOSPC,       EIO,   EBUSY,     EMFILE,
          EFBIG,  ENXIO,  ENODEV, EINVAL, EAGAIN, EINTR,   ENOMEM, ENAMETOOLONG, ELOOP, EOVERFLOW, ENOTSUP}) {
        const std::string text = DescribeSystemError(code);
        EXPECT_FALSE(HasLatinLetters(text)) << code << ": " << text;
    }
}

TEST(DescribeSystemError, AnUnknownValueKeepsItsNumberAsADetail)
{
    const std::string text = DescribeSystemError(4321);
    EXPECT_TRUE(StartsInKorean(text)) << text;
    EXPECT_NE(text.find("4321"), std::string::npos) << text;
}

TEST(NotAFile, NamesTheFileAndWhatIsThereInstead)
{
    const Status status = NotAFile("Save.003", kCannotOpen, os::FileKind::Device);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, "Save.003 파일을 열 수 없습니다: 파일이 아니라 장치입니다.");
}

// A name from outside (a dropped file, a folder given at start) shows its
// end, where the file's own name is, and no control character of it.
TEST(FileMessages, ALongOrStrangeNameIsQuotedShort)
{
    const std::string folder = "/home/player/" + std::string(100, 'x') + "/";
    const Status status = SystemFailure(folder + "Save\t.001\n", kCannotOpen, ENOENT);
    EXPECT_EQ(status.message,
              "/home/player/" + std::string(7, 'x') + "…" + std::string(41, 'x') +
                  "/Save[TAB].001[LF] 파일을 열 수 없습니다: 파일이나 폴더가 없습니다.");
}

} // namespace
} // namespace karben
