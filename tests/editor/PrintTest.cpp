// A failing comparison of window texts prints them as text.

#include "EditorTest.h"

#include <QStringList>

namespace karben::test {
namespace {

TEST(QStringPrint, PrintsTheTextNotItsBytes)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("세이브 파일(Save.004)이 없습니다")),
              "\"세이브 파일(Save.004)이 없습니다\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("저장"), QStringLiteral("취소")}),
              "{ \"저장\", \"취소\" }");
}

} // namespace
} // namespace karben::test
