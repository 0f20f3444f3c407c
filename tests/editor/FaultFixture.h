#pragma once

// What the fault and bad-save tests check after every refused load or save:
// the message, the window still on the previous load, and the bytes on disk.

#include "EditorTest.h"

#include <QStringList>

#include <cstdint>
#include <span>
#include <string>

namespace karben::test {

// Everything the window shows of the open file, and the model behind it.
struct WindowState {
    QString title;
    std::string currentFile;
    std::int32_t previousItemCount = 0;
    Bytes model; // the model written out as its layout
    QString money;
    QStringList panels; // caption and ten box texts of each shown panel
    QStringList rows;   // selected id, name and quantity of every row
    bool itemsShown = false;
    bool commandsShown = false;
    int scrollMaximum = 0;
    int scrollValue = 0;

    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Names the first part that differs.
[[nodiscard]] ::testing::AssertionResult SameWindow(const WindowState& expected, const WindowState& actual);

// Positions where the two differ, plus every byte one has beyond the other:
// the figure that must stay 0 outside the edited fields.
[[nodiscard]] std::size_t BytesLostOrChanged(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> actual);

// Exactly one message, naming `file` and holding `reason`, with nothing in
// Latin letters besides the file name (no untranslated system text).
[[nodiscard]] ::testing::AssertionResult NamesFileAndReason(const std::vector<CaughtMessage>& messages,
                                                            const QString& file, const QString& reason);

// The first `layout` bytes: a recreated file holds exactly these.
[[nodiscard]] Bytes LayoutOf(const Bytes& bytes, std::size_t layout);

// Two items, one character with two extra entries, 20 bytes after the
// layout: every kind of field, in 819 bytes of layout.
[[nodiscard]] BuiltSave SmallSave(std::size_t trailingBytes = 20);
// No items and no characters.
[[nodiscard]] BuiltSave EmptySave();

class FaultFixture : public EditorTest {
protected:
    [[nodiscard]] WindowState windowState() const;

    // Types into the money box and, where the save has them, a character
    // value and a quantity. Returns the file as "저장" must write it.
    [[nodiscard]] Bytes typeEdits(const BuiltSave& built);

    // Slot 1 holding `built`, opened and edited with typeEdits: the file as
    // "저장" must write it, and the window as it stands before any fault.
    struct EditedSlot {
        Bytes edited;
        WindowState shown;
    };
    [[nodiscard]] EditedSlot openAndEdit(const BuiltSave& built);

    // The figures each test leaves in the report (gtest's XML output), for
    // adding up over the whole run.
    void countBytesLostOrChanged(std::size_t bytes) { m_bytesLostOrChanged += bytes; }
    void countBadSaves(std::size_t saves) { m_badSavesTried += saves; }
    void TearDown() override;

private:
    std::size_t m_bytesLostOrChanged = 0;
    std::size_t m_badSavesTried = 0;
};

} // namespace karben::test
