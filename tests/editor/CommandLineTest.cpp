// karben_editor [GAME_DIR | SAVE_FILE], --help and --version: what is read
// from the command line, and what the program itself answers on a terminal.

#include "editor/CommandLine.h"
#include "support/TempGameDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace karben::test {
namespace {

// Checks the command line at two levels. The parameterized cases and the box text test call
// ParseCommandLine directly with a fixed version and look at the fields it returns, while the last
// test starts the built program as a child process and reads its exit code and both output
// streams. Words such as @dir in the case table stand for paths that are known only once a test
// has made its temporary folder.
struct CommandLineCase {
    const char* name;
    QStringList arguments; // after the program's name
    bool run;
    // 0 when the window should start or the question was answered, 2 when refused; the test also
    // uses the 2 to choose between the error and output texts.
    int exitCode;
    // Empty in the cases that run, where the search matches anything and the separate check for
    // empty texts does the work.
    const char* printed; // part of standard output, or of standard error when refused
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct;
// failures then show the case's name.
void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheGameFolderAndAnswersHelpAndVersion)
{
    const CommandLineCase& c = GetParam();
    TempGameDir dir;
    // One byte is no loadable save, yet the save cases expect to run: reading the command line
    // must not depend on the file's contents.
    dir.writeFile("Save.002", Bytes{1});
    const QString folder = QString::fromStdString(dir.path().string());
    const QString save = QString::fromStdString((dir.path() / "Save.002").string());
    QStringList arguments{QStringLiteral("karben_editor")};
    for (const QString& argument : c.arguments) {
        if (argument == QStringLiteral("@dir")) {
            arguments << folder;
        } else if (argument == QStringLiteral("@save")) {
            arguments << save;
        } else if (argument == QStringLiteral("@nativeSave")) {
            // On Windows: a drive letter and backslashes, as the Explorer gives it.
            arguments << QDir::toNativeSeparators(QFileInfo(save).absoluteFilePath());
        } else {
            // Everything else goes through unchanged, including options and paths that are meant
            // not to exist.
            arguments << argument;
        }
    }
    const CommandLine read = ParseCommandLine(arguments, QStringLiteral("1.2.3"));
    EXPECT_EQ(read.run, c.run);
    EXPECT_EQ(read.exitCode, c.exitCode);
    const QString& printed = c.exitCode == 2 ? read.error : read.output;
    EXPECT_TRUE(printed.contains(QString::fromUtf8(c.printed))) << printed.toStdString();
    if (c.run) {
        EXPECT_TRUE(read.output.isEmpty() && read.error.isEmpty());
        const bool saveGiven =
            c.arguments.contains(QStringLiteral("@save")) || c.arguments.contains(QStringLiteral("@nativeSave"));
        const bool folderGiven = c.arguments.contains(QStringLiteral("@dir"));
        // The folder is empty exactly when neither a folder nor a save was given, so a toolkit
        // option's value such as "offscreen" must not make up for a missing one.
        EXPECT_EQ(read.gameFolder.isEmpty(), !folderGiven && !saveGiven);
        if (saveGiven) {
            // A save names its folder as the game folder.
            EXPECT_EQ(QFileInfo(read.saveFile), QFileInfo(save));
            // Equal QFileInfo objects only show that both paths lead to the same file, which a
            // relative path could do too.
            EXPECT_TRUE(QFileInfo(read.saveFile).isAbsolute());
            EXPECT_EQ(QFileInfo(read.gameFolder), QFileInfo(folder));
        } else {
            EXPECT_TRUE(read.saveFile.isEmpty());
        }
    }
}

// "-platform" takes the word after it as its value and "-reverse" takes none, so the @dir that
// follows them is still the game folder. With nothing after it, "-platform" is refused. The case
// names become part of the test names and must stay unique, with no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, true, 0, ""}, CommandLineCase{"Folder", {QStringLiteral("@dir")}, true, 0, ""},
        CommandLineCase{"ToolkitOptions",
                        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                         QStringLiteral("@dir")},
                        true,
                        0,
                        ""},
        CommandLineCase{"SaveFile", {QStringLiteral("@save")}, true, 0, ""},
        CommandLineCase{"SaveFileNativeForm", {QStringLiteral("@nativeSave")}, true, 0, ""},
        CommandLineCase{
            "MissingSave", {QStringLiteral("/no/such/folder/Save.002")}, false, 2, "/no/such/folder/Save.002"},
        CommandLineCase{"SaveAndFolder", {QStringLiteral("@save"), QStringLiteral("@dir")}, false, 2, "하나만"},
        CommandLineCase{"Help", {QStringLiteral("--help")}, false, 0, "GAME_DIR | SAVE_FILE"},
        CommandLineCase{"ShortHelp", {QStringLiteral("-h")}, false, 0, "GAME_DIR"},
        CommandLineCase{"Version", {QStringLiteral("--version")}, false, 0, "karben_editor 1.2.3"},
        CommandLineCase{"UnknownOption", {QStringLiteral("--bogus")}, false, 2, "--bogus"},
        CommandLineCase{"MissingFolder", {QStringLiteral("/no/such/folder")}, false, 2, "/no/such/folder"},
        // An escape sequence would reach the terminal as a command.
        CommandLineCase{"MissingFolderWithControls",
                        {QStringLiteral("/no/\x1B[2J") + QChar(0x202E) + QStringLiteral("such")},
                        false,
                        2,
                        "/no/[U+001B][2J[U+202E]such"},
        CommandLineCase{"TwoFolders", {QStringLiteral("@dir"), QStringLiteral("@dir")}, false, 2, "하나만"},
        CommandLineCase{"ToolkitOptionWithoutValue", {QStringLiteral("-platform")}, false, 2, "-platform"}),
    [](const auto& info) { return std::string(info.param.name); });

// The default exit code of -1 matches neither the 0 nor the 2 the tests expect, so a run that gave
// no proper result fails its check.
struct Answer {
    int exitCode = -1;
    QString output;
    QString error;
};

// The real program, without any display: these must answer before the
// window system is asked for.
Answer RunProgram(const QStringList& arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited platform choice could let the window system start without a display and hide
    // that the program asked for it too early.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    // The macro has to expand to a quoted string, since QStringLiteral accepts only a literal.
    program.start(QStringLiteral(KARBEN_EDITOR_PROGRAM), arguments);
    // Also false when the program could not be started, so a wrong path ends here as well as a
    // hang of 30 seconds.
    if (!program.waitForFinished(30000)) {
        program.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it is
        // still running.
        program.waitForFinished();
        return {};
    }
    // The exit code means something only after a normal exit; a crash is reported as -1.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

// Started from the Explorer there is no console: a box shows the help, the
// version, or the reason with what it names on a line of its own and the
// usage, never a pointer to --help.
TEST(CommandLineBox, SaysItAllWithoutAConsole)
{
    const QString version = QStringLiteral("1.2.3");
    const CommandLine help = ParseCommandLine({QStringLiteral("karben_editor"), QStringLiteral("--help")}, version);
    EXPECT_EQ(help.boxText, help.output);
    const CommandLine shown = ParseCommandLine({QStringLiteral("karben_editor"), QStringLiteral("-v")}, version);
    EXPECT_EQ(shown.boxText, QStringLiteral("karben_editor 1.2.3\n"));

    // The raw string keeps the backslashes, and the spaces and Korean letters must come back
    // unchanged in the message.
    const QString missing = QStringLiteral(R"(C:\Games\카르벤 없는 폴더)");
    const CommandLine refused = ParseCommandLine({QStringLiteral("karben_editor"), missing}, version);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.boxText.startsWith(QStringLiteral("게임 폴더나 세이브 파일이 없습니다:\n") + missing + '\n'))
        << refused.boxText.toStdString();
    EXPECT_TRUE(refused.boxText.endsWith(help.output)) << refused.boxText.toStdString();
    // The closing quote belongs to the pointer's wording. Without it the search could also match
    // the usage text at the end of the box.
    EXPECT_FALSE(refused.boxText.contains(QStringLiteral("--help'"))) << refused.boxText.toStdString();
    // The console keeps its one line and its pointer to --help.
    EXPECT_TRUE(refused.error.contains(QStringLiteral("없습니다: ") + missing)) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains(QStringLiteral("--help'"))) << refused.error.toStdString();

    const CommandLine unknown = ParseCommandLine({QStringLiteral("karben_editor"), QStringLiteral("--bogus")}, version);
    EXPECT_TRUE(unknown.boxText.startsWith(QStringLiteral("알 수 없는 옵션입니다:\n--bogus\n\n")))
        << unknown.boxText.toStdString();

    // A start that goes ahead has nothing to show, so the box text stays empty.
    EXPECT_TRUE(ParseCommandLine({QStringLiteral("karben_editor")}, version).boxText.isEmpty());
}

TEST(ProgramCommandLine, AnswersOnTheTerminalWithoutADisplay)
{
    const Answer version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.error.toStdString();
    // Only the program's name is compared, because the built program reports its own version and
    // not the 1.2.3 used above.
    EXPECT_TRUE(version.output.startsWith(QStringLiteral("karben_editor "))) << version.output.toStdString();

    const Answer help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.error.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("GAME_DIR | SAVE_FILE")));

    const Answer unknown = RunProgram({QStringLiteral("--bogus")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("--bogus"))) << unknown.error.toStdString();
    // A refusal goes to standard error alone, leaving standard output empty for whoever reads it
    // through a pipe.
    EXPECT_TRUE(unknown.output.isEmpty());

    const Answer missing = RunProgram({QStringLiteral("/no/such/folder")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("/no/such/folder"))) << missing.error.toStdString();
}

} // namespace
} // namespace karben::test
