/*
 * Turns the window into a value that can be compared, and builds the saves and edits the fault
 * tests start from. openAndEdit writes a save to slot 1, opens it, types fixed edits and takes a
 * snapshot with windowState; after a fault the test takes a second snapshot and hands both to
 * SameWindow. typeEdits makes each change twice, in a box and in a copy of the file's bytes, so a
 * later save can be compared byte for byte.
 */
#include "FaultFixture.h"

#include "savedata/SaveFormat.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>

namespace karben::test {

namespace {

template <class T>
std::string Printed(const T& value)
{
    return ::testing::PrintToString(value);
}

// This overload and the next must stand before Differs: QString is in the global namespace, so
// argument-dependent lookup would not find a later one here, and the template would be used
// instead.
std::string Printed(const QString& value)
{
    return '"' + value.toStdString() + '"';
}

std::string Printed(const QStringList& value)
{
    return '[' + value.join(QStringLiteral(" | ")).toStdString() + ']';
}

template <class T>
bool Differs(const char* part, const T& expected, const T& actual, ::testing::AssertionResult& result)
{
    if (expected == actual) {
        return false;
    }
    result = ::testing::AssertionFailure() << part << " was " << Printed(expected) << ", now " << Printed(actual);
    return true;
}

} // namespace

::testing::AssertionResult SameWindow(const WindowState& expected, const WindowState& actual)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // The chain stops at the first difference, so result names that part alone; while the parts
    // are equal it keeps its initial success.
    if (Differs("title", expected.title, actual.title, result) ||
        Differs("CurrentFile", expected.currentFile, actual.currentFile, result) ||
        Differs("PreviousItemCount", expected.previousItemCount, actual.previousItemCount, result) ||
        Differs("money box", expected.money, actual.money, result) ||
        Differs("panels", expected.panels, actual.panels, result) ||
        Differs("item rows", expected.rows, actual.rows, result) ||
        Differs("item panel shown", expected.itemsShown, actual.itemsShown, result) ||
        Differs("buttons shown", expected.commandsShown, actual.commandsShown, result) ||
        Differs("scroll maximum", expected.scrollMaximum, actual.scrollMaximum, result) ||
        Differs("scroll value", expected.scrollValue, actual.scrollValue, result)) {
        return result;
    }
    // Compared last and reported as a count, so a difference that a box shows is named by its part
    // first.
    if (expected.model != actual.model) {
        return ::testing::AssertionFailure()
            << "the model differs in " << BytesLostOrChanged(expected.model, actual.model) << " bytes of its layout";
    }
    return result;
}

std::size_t BytesLostOrChanged(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> actual)
{
    const std::size_t common = std::min(expected.size(), actual.size());
    // Starts with the surplus of the longer one: 5 bytes against 3, with one of the shared three
    // changed, gives 2 + 1 = 3.
    std::size_t changed = std::max(expected.size(), actual.size()) - common;
    for (std::size_t at = 0; at < common; ++at) {
        changed += expected[at] != actual[at] ? 1 : 0;
    }
    return changed;
}

::testing::AssertionResult NamesFileAndReason(const std::vector<CaughtMessage>& messages, const QString& file,
                                              const QString& reason)
{
    if (messages.size() != 1) {
        auto failure = ::testing::AssertionFailure() << messages.size() << " messages instead of one:";
        for (const CaughtMessage& message : messages) {
            failure << "\n  " << message.text.toStdString();
        }
        return failure;
    }
    const QString& text = messages[0].text;
    if (!text.contains(file)) {
        return ::testing::AssertionFailure() << "does not name " << file.toStdString() << ": " << text.toStdString();
    }
    if (!text.contains(reason)) {
        return ::testing::AssertionFailure()
            << "does not say \"" << reason.toStdString() << "\": " << text.toStdString();
    }
    QString rest = text;
    // A name such as Save.001 has Latin letters itself, so it is taken out before the search.
    rest.remove(file);
    if (rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) {
        return ::testing::AssertionFailure() << "holds text that is not Korean: " << text.toStdString();
    }
    return ::testing::AssertionSuccess();
}

Bytes LayoutOf(const Bytes& bytes, std::size_t layout)
{
    // A layout longer than the bytes gives all of them, so the end iterator stays inside the
    // buffer.
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(layout, bytes.size())));
}

BuiltSave SmallSave(std::size_t trailingBytes)
{
    SaveContents contents = MakeContents({{4, 40}, {5, 50}}, {Character(kArin, 10, 2)}, 777);
    contents.trailingBytes = trailingBytes;
    contents.seed = 3;
    return BuildSaveFile(contents);
}

BuiltSave EmptySave()
{
    SaveContents contents = MakeContents({}, {}, 555);
    contents.trailingBytes = 20;
    return BuildSaveFile(contents);
}

WindowState FaultFixture::windowState() const
{
    WindowState state;
    state.title = title();
    state.currentFile = m_editor->currentFile();
    state.previousItemCount = m_editor->previousItemCount();
    state.model = SerializeSaveGame(m_editor->saveGame());
    state.money = box(QStringLiteral("Text1"))->text();
    for (int panel = 0; panel < 5; ++panel) {
        const auto* frame = control<QGroupBox>(QStringLiteral("Frame1(%1)").arg(panel));
        // isVisibleTo asks whether the panel would show once the window does, so the answer holds
        // for an unshown window too. A hidden panel adds no entries, not even blanks.
        if (!frame->isVisibleTo(m_editor.get())) {
            continue;
        }
        state.panels << frame->title();
        for (int value = 0; value < 10; ++value) {
            // Box indices step by 13 from panel to panel, and the first ten of each are read:
            // panel 2, value 3 is txtVal1(29).
            state.panels << box(QStringLiteral("txtVal1(%1)").arg(13 * panel + value))->text();
        }
    }
    for (int row = 0; hasControl(QStringLiteral("cboItem(%1)").arg(row)); ++row) {
        state.rows << control<QComboBox>(QStringLiteral("cboItem(%1)").arg(row))->currentText()
                   << box(QStringLiteral("txtItemName(%1)").arg(row))->text()
                   << box(QStringLiteral("txtItemAmount(%1)").arg(row))->text();
    }
    state.itemsShown = control<QWidget>(QStringLiteral("Frame2"))->isVisibleTo(m_editor.get());
    state.commandsShown = control<QWidget>(QStringLiteral("Command1"))->isVisibleTo(m_editor.get()) &&
        control<QWidget>(QStringLiteral("Command2"))->isVisibleTo(m_editor.get());
    const auto* scroll = control<QScrollBar>(QStringLiteral("VScroll1"));
    state.scrollMaximum = scroll->maximum();
    state.scrollValue = scroll->value();
    return state;
}

Bytes FaultFixture::typeEdits(const BuiltSave& built)
{
    Bytes expected = built.bytes;
    typeInto(QStringLiteral("Text1"), QStringLiteral("4321"));
    PutInt32(expected, built.offsets.money, 4321);
    if (!built.offsets.characters.empty()) {
        typeInto(QStringLiteral("txtVal1(1)"), QStringLiteral("-77"));
        PutInt32(expected, built.offsets.characters[0].values + 4, -77);
    }
    // An item takes 8 bytes with its quantity in the last 4, so 16 bytes before the character
    // count mean two items. The quantity of row 1 is then 8 + 4 = 12 bytes into the items.
    if (built.offsets.characterCount - built.offsets.items >= 16) {
        typeInto(QStringLiteral("txtItemAmount(1)"), QStringLiteral("9"));
        PutInt32(expected, built.offsets.items + 8 + 4, 9);
    }
    return expected;
}

void FaultFixture::TearDown()
{
    RecordProperty("bytes_lost_or_changed", std::to_string(m_bytesLostOrChanged));
    if (m_badSavesTried > 0) {
        RecordProperty("bad_saves_tried", std::to_string(m_badSavesTried));
    }
}

FaultFixture::EditedSlot FaultFixture::openAndEdit(const BuiltSave& built)
{
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    // This also empties the list, so messages taken after the fault do not include any from the
    // load.
    EXPECT_TRUE(takeMessages().empty());
    // Typing comes before the snapshot, which therefore has the edits in its boxes but the loaded
    // values in its model.
    Bytes edited = typeEdits(built);
    return {std::move(edited), windowState()};
}

} // namespace karben::test
