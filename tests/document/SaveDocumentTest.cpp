#include "document/SaveDocument.h"

#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::SaveShape;
using test::TempGameDir;

const SaveShape kShape{2, 1, {0}};

// Answers every question as told and writes down what was asked and told,
// in order; `during` runs inside the first question asked.
struct ScriptedQuestions : DocumentQuestions {
    bool answer = true;
    std::function<void()> during;
    std::vector<std::string> asked;

    bool ask(const std::string& what)
    {
        asked.push_back(what);
        if (during) {
            std::exchange(during, {})();
        }
        return answer;
    }
    void tell(const std::string& message) override { asked.push_back("tell " + message); }
    void tellMissing(const std::string& file) override { asked.push_back("missing " + file); }
    bool mayDropEdits() override { return ask("drop"); }
    bool mayRereadOverEdits() override { return ask("reread"); }
    bool mayTakeMisreadValues() override { return ask("misread"); }
    bool mayOverwriteChanged(const std::string& /*file*/) override { return ask("overwrite"); }
    bool mayWriteWithoutVersion(const std::string& /*why*/) override { return ask("no version"); }
    void tellOvertaken(const std::string& /*file*/) override { asked.push_back("overtaken"); }
};

std::vector<FieldEdit> MoneyEdit(std::int32_t money)
{
    return {{MoneyPointer(), money}};
}

TEST(SaveDocument, AMissingSaveIsSaidAndNothingIsAsked)
{
    const TempGameDir dir;
    SaveDocument document;
    ScriptedQuestions questions;
    EXPECT_FALSE(document.open("Save.001", questions));
    ASSERT_EQ(questions.asked.size(), 1U);
    EXPECT_EQ(questions.asked[0].rfind("missing ", 0), 0U);
    EXPECT_TRUE(document.file().empty());
}

// A document with Save.001 open, nothing asked yet.
class OpenDocument : public ::testing::Test {
protected:
    OpenDocument()
    {
        dir.writeFile("Save.001", original);
        EXPECT_TRUE(document.open("Save.001", questions));
        questions.asked.clear();
    }

    const TempGameDir dir;
    const Bytes original = test::BuildSave(kShape, 7);
    SaveDocument document;
    ScriptedQuestions questions;
};

TEST_F(OpenDocument, NoToDroppingEditsKeepsTheOpenSave)
{
    dir.writeFile("Save.002", test::BuildSave({5, 0, {}}, 2));
    questions.answer = false;
    EXPECT_FALSE(document.open("Save.002", questions));
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"drop"}));
    EXPECT_EQ(document.game().ItemCount, 2);
    EXPECT_NE(document.file().find("Save.001"), std::string::npos);
}

TEST_F(OpenDocument, ASaveWritesTheEditsAndTheModelFollows)
{
    ASSERT_TRUE(document.save(MoneyEdit(1234), questions));
    EXPECT_EQ(document.game().Header.Money, 1234);

    SaveDocument again;
    ASSERT_TRUE(again.open("Save.001", questions));
    EXPECT_EQ(again.game().Header.Money, 1234);
}

TEST_F(OpenDocument, ALoadDuringAQuestionStopsTheSaveUnwritten)
{
    // The misread question lets a re-read run before it is answered.
    questions.during = [&] { ASSERT_TRUE(document.load(document.file(), questions)); };
    EXPECT_FALSE(document.save(MoneyEdit(99), questions));
    EXPECT_EQ(questions.asked.back(), "overtaken");
    EXPECT_EQ(dir.readFile("Save.001"), original);
}

TEST_F(OpenDocument, ARefusedEditIsSaidAndNothingIsWritten)
{
    EXPECT_FALSE(document.save(std::vector<FieldEdit>{{"/nowhere", 1}}, questions));
    ASSERT_EQ(questions.asked.size(), 1U);
    EXPECT_EQ(questions.asked[0].rfind("tell ", 0), 0U);
    EXPECT_EQ(dir.readFile("Save.001"), original);
}

TEST_F(OpenDocument, ARereadOfAVanishedFileIsSaidAndKeepsTheModel)
{
    std::filesystem::remove(dir.path() / "Save.001");
    EXPECT_FALSE(document.reread(questions));
    ASSERT_EQ(questions.asked.size(), 1U);
    EXPECT_EQ(questions.asked[0].rfind("missing ", 0), 0U);
    EXPECT_EQ(document.game().ItemCount, 2);
}

} // namespace
} // namespace karben
