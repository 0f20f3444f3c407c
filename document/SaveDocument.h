#pragma once

// The open save with no widgets: the model, its file and that file's
// identity, the item tables, and the load, re-read and save flows. Both
// programs hold one; what a flow must ask or tell goes through
// DocumentQuestions, which the window answers with its message boxes and the
// command line with its flags.

#include "catalogue/ItemCatalogue.h"
#include "fileio/OsFile.h"
#include "fileio/Status.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveGame.h"
#include "savedata/SaveVersions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

class DocumentQuestions {
public:
    virtual ~DocumentQuestions() = default;

    // A notice or a failure, as it stands.
    virtual void tell(const std::string& message) = 0;
    // `file` is missing, or a folder or a link to nothing in its place.
    virtual void tellMissing(const std::string& file) = 0;
    // Another save is about to be opened over unsaved edits: may they go
    // (saved first, when the answer says so)?
    [[nodiscard]] virtual bool mayDropEdits() = 0;
    // A re-read would drop unsaved edits: may it?
    [[nodiscard]] virtual bool mayRereadOverEdits() = 0;
    // The edits took texts by the game's old rule: may they be saved so?
    [[nodiscard]] virtual bool mayTakeMisreadValues() = 0;
    // `file` holds other bytes of the loaded shape: write over them?
    [[nodiscard]] virtual bool mayOverwriteChanged(const std::string& file) = 0;
    // The file's content could not be kept as a version (`why`): write
    // without one?
    [[nodiscard]] virtual bool mayWriteWithoutVersion(const std::string& why) = 0;
    // While a question was open the model was replaced: nothing was written
    // to `file`.
    virtual void tellOvertaken(const std::string& file) = 0;
    // Whether a write keeps the file's content as a version first; Skip when
    // the player has said beforehand to write without one.
    [[nodiscard]] virtual VersionPolicy versionPolicy() const { return VersionPolicy::Keep; }
};

// The file's bytes as read beside the model, for a caller that needs them
// (a digest, the bytes after the layout).
struct FileBytes {
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false; // kMaxSaveSize bytes or more: not read
};

// How a write of the document ended.
enum class WriteEnd {
    Written,  // the file and the model hold the edited model
    Declined, // a question was answered No, or the model was replaced meanwhile
    Failed,   // the write step refused or failed; the file holds what it held
};

struct DocumentWrite {
    WriteEnd end = WriteEnd::Failed;
    // The write step's last result: its failure, its notice, the file written.
    WriteStepResult step;
};

class SaveDocument {
public:
    [[nodiscard]] const SaveGame& game() const { return m_game; }
    // Empty until the first load.
    [[nodiscard]] const std::string& file() const { return m_file; }
    [[nodiscard]] std::int32_t previousItemCount() const { return m_previousItemCount; }
    // The table of the loaded save's names; the same object for the
    // document's life, so a view may hold it.
    [[nodiscard]] const ItemCatalogue& itemTable() const { return m_itemTable; }

    // The game folder's table, from the current folder, also as the names
    // until a save is loaded.
    [[nodiscard]] Status loadGameTable();
    // Another game folder's table, now the current folder's; the names too
    // while no save is open.
    void useGameTable(const ItemCatalogue& table);
    // The open save is named by `file` from now on (its absolute path, when
    // the slots come to mean another folder).
    void nameFile(const std::string& file) { m_file = file; }

    // A slot or any save by `name`: said when missing, then, with
    // IfEdited::Ask, mayDropEdits (which may save), then loaded. True when
    // it was loaded.
    enum class IfEdited { Ask, Drop };
    bool open(const std::string& name, DocumentQuestions& questions, IfEdited ifEdited = IfEdited::Ask);
    // The open file read again over the model, asking first when there are
    // unsaved edits; said when the file has gone. True when it was read.
    bool reread(DocumentQuestions& questions);
    // Reads `file` with the item table of its folder. A refused read leaves
    // the document as it was. True when the model is the file's now.
    bool load(const std::string& file, DocumentQuestions& questions);
    // `file` read into the model, with no item table (a caller that names
    // items itself): what a killed save left is put back first, and said
    // through `questions`; a refused read leaves the document as it was and
    // comes back, not said. With `kept`, the file's bytes are kept beside the
    // model (read whole; `shownName` names the file in the parse's messages),
    // else the file is parsed as it is read.
    [[nodiscard]] Status read(const std::string& file, DocumentQuestions& questions);
    [[nodiscard]] Status readKeepingBytes(const std::string& file, std::string_view shownName, FileBytes& kept,
                                          DocumentQuestions& questions);
    // A model that comes from no file (standard input, a kept version):
    // shown and dumped, never written.
    void useModel(SaveGame game);
    // `edited`, a model of the loaded shape, written into the open file,
    // asking about a file changed on disk and a version that could not be
    // kept; nothing said. On Written the model is `edited`.
    [[nodiscard]] DocumentWrite write(SaveGame edited, DocumentQuestions& questions);
    // The loaded model with `edits` written into the open file, as the
    // answers allow. True when the file and the model hold the edits now;
    // false when an edit was refused, a question was answered No or the
    // write failed (said), leaving the model as it was.
    bool save(std::span<const FieldEdit> edits, DocumentQuestions& questions);

private:
    // The file `name` leads to (the game's VirtualStore copy first); empty,
    // and said, when it is missing.
    [[nodiscard]] std::string fileToOpen(const std::string& name, DocumentQuestions& questions) const;
    // The table that names the items of `file`: its own folder's when that
    // holds one (read into `own`), else the game folder's; null when that
    // table is unreadable (said).
    [[nodiscard]] const ItemCatalogue* itemTableFor(const std::string& file, std::optional<ItemCatalogue>& own,
                                                    DocumentQuestions& questions) const;
    // The model read from `file` is the document's now.
    void took(const std::string& file, std::optional<os::FileId> id);

    SaveGame m_game;
    std::string m_file;
    // The file that m_file led to when it was loaded or saved: a save to a
    // name that now leads elsewhere asks first.
    std::optional<os::FileId> m_loadedFile;
    std::int32_t m_previousItemCount = 0;
    // Counts every replacement of the model (loads and saves), so a save
    // can tell that its model is still the one it started from.
    std::uint64_t m_changes = 0;
    ItemCatalogue m_itemTable; // the loaded save's names
    ItemCatalogue m_gameTable; // the game folder's
};

} // namespace karben
