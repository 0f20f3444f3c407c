/*
 * Drives SaveDocument in a temporary game folder with a scripted DocumentQuestions in place of a
 * person. The document puts its questions and news to that object, which logs them in order and
 * gives one set answer, so a test can check both what was said and what the answer led to. Most
 * tests start from the OpenDocument fixture, which opens Save.001 and then empties the log. They
 * compare the log, the bytes on disk and the model in memory, since a refused or declined step
 * must leave the last two alone.
 */
#include "document/SaveDocument.h"

#include "savedata/SaveVersions.h"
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

// Two items. The other saves below have five or three, so ItemCount tells which save the document
// holds.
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
            // Emptied before it runs: a load inside it may ask a question itself, which would
            // otherwise start it again without end.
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
    // Not logged, unlike the questions, so a test may expect an empty log although the policy was
    // read.
    VersionPolicy versionPolicy() const override { return versions; }

    VersionPolicy versions = VersionPolicy::Keep;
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
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a constructor.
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

    // A second document reads the file afresh, so the value is known to be on disk and not only in
    // the first one's model.
    SaveDocument again;
    ASSERT_TRUE(again.open("Save.001", questions));
    EXPECT_EQ(again.game().Header.Money, 1234);
}

TEST_F(OpenDocument, ALoadDuringAQuestionStopsTheSaveUnwritten)
{
    // The misread question lets a re-read run before it is answered.
    questions.during = [&] { ASSERT_TRUE(document.load(document.file(), questions)); };
    // The answer is yes, yet the save must stop: the edits were made against the model that the
    // load has just replaced.
    EXPECT_FALSE(document.save(MoneyEdit(99), questions));
    EXPECT_EQ(questions.asked.back(), "overtaken");
    EXPECT_EQ(dir.readFile("Save.001"), original);
}

TEST_F(OpenDocument, ARefusedEditIsSaidAndNothingIsWritten)
{
    // The pointer names no field, so the save ends before any question: the single entry is a
    // message.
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

// The edited model, as a caller that makes its own edits hands it over.
SaveGame WithMoney(const SaveGame& game, std::int32_t money)
{
    // Edits a copy, so the document's model stays as read until a write succeeds.
    SaveGame edited = game;
    edited.Header.Money = money;
    return edited;
}

TEST_F(OpenDocument, AWriteOverAChangedFileAsksAndANoWritesNothing)
{
    // Stands for another program's write after the open: the money, an int32 at byte 97, becomes
    // -5.
    Bytes theirs = original;
    test::PutInt32(theirs, 97, -5);
    dir.writeFile("Save.001", theirs);
    questions.answer = false;
    const DocumentWrite refused = document.write(WithMoney(document.game(), 77), questions);
    EXPECT_EQ(refused.end, WriteEnd::Declined);
    EXPECT_TRUE(refused.step.changedOnDisk);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"overwrite"}));
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    // Neither 77 nor the -5 on disk: a declined write does not change the model.
    EXPECT_EQ(document.game().Header.Money, test::GetInt32(original, 97));

    questions.answer = true;
    EXPECT_EQ(document.write(WithMoney(document.game(), 77), questions).end, WriteEnd::Written);
    EXPECT_EQ(test::GetInt32(dir.readFile("Save.001"), 97), 77);
    EXPECT_EQ(document.game().Header.Money, 77);
}

TEST_F(OpenDocument, AVersionIsKeptUnlessThePolicySaysBeforehand)
{
    // Skip comes first because the rounds share one store: after Keep, its version would still be
    // listed and the count of 0 would fail.
    const struct {
        VersionPolicy policy;
        std::size_t versions;
    } cases[] = {{VersionPolicy::Skip, 0}, {VersionPolicy::Keep, 1}};
    std::int32_t money = 1;
    for (const auto& c : cases) {
        dir.writeFile("Save.001", original);
        // Takes up the bytes just put back. Without it the second round's write would find the
        // file changed since the document last had it and ask, and the log would not stay empty.
        ASSERT_TRUE(document.load(document.file(), questions));
        questions.versions = c.policy;
        ASSERT_EQ(document.write(WithMoney(document.game(), ++money), questions).end, WriteEnd::Written);
        Status status;
        EXPECT_EQ(VersionsOfSave(document.file(), status).size(), c.versions);
    }
    EXPECT_EQ(questions.asked, std::vector<std::string>{});
}

TEST_F(OpenDocument, AReadKeepsTheBytesOrRefusesAndLeavesTheDocument)
{
    Bytes longer = test::BuildSave({3, 1, {2}}, 9);
    longer.insert(longer.end(), {1, 2, 3}); // bytes after the layout
    dir.writeFile("b.sav", longer);
    const std::string file = (dir.path() / "b.sav").string();
    FileBytes kept;
    ASSERT_TRUE(document.readKeepingBytes(file, "b.sav", kept, questions).ok);
    EXPECT_EQ(kept.bytes, longer);
    EXPECT_EQ(document.game().ItemCount, 3);
    EXPECT_EQ(document.file(), file);

    // 420 bytes end inside the layout, so the parse fails.
    const Bytes cut(longer.begin(), longer.begin() + 420);
    dir.writeFile("c.sav", cut);
    const std::string cutFile = (dir.path() / "c.sav").string();
    FileBytes none;
    const Status refused = document.readKeepingBytes(cutFile, "c.sav", none, questions);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.kind, StatusKind::NotASave);
    EXPECT_NE(refused.message.find("c.sav"), std::string::npos) << refused.message;
    EXPECT_TRUE(none.bytes.empty());
    EXPECT_FALSE(document.read(cutFile, questions).ok);
    // Still the three items of b.sav, which the last good read left.
    EXPECT_EQ(document.game().ItemCount, 3);
    EXPECT_EQ(document.file(), file);
    // Refusals come back to the caller, not said.
    EXPECT_EQ(questions.asked, std::vector<std::string>{});
}

} // namespace
} // namespace karben
