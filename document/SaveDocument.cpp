#include "document/SaveDocument.h"

#include "fileio/FileExists.h"
#include "fileio/GamePath.h"
#include "fileio/VirtualStore.h"
#include "savedata/SaveFile.h"

#include <filesystem>
#include <system_error>

namespace karben {

namespace {

// The table's name is the game's ("data\item.itm"), matched in the folder as
// game names are; the path found is absolute, so it is opened as it is.
bool holdsItemTable(const std::filesystem::path& folder)
{
    const std::optional<std::filesystem::path> table = ResolveGamePathIn(folder, kItemTableName);
    return FileExists(GameFileInUse(PathToUtf8(table ? *table : folder / "data" / "item.itm")));
}

bool isCurrentFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(folder, std::filesystem::current_path(error), error);
    return !error && same;
}

} // namespace

Status SaveDocument::loadGameTable()
{
    if (Status loaded = LoadItemCatalogue(m_itemTable); !loaded) {
        return loaded;
    }
    m_gameTable = m_itemTable;
    return Status::success();
}

void SaveDocument::useGameTable(const ItemCatalogue& table)
{
    m_gameTable = table;
    if (m_file.empty()) {
        m_itemTable = table;
    }
}

std::string SaveDocument::fileToOpen(const std::string& name, DocumentQuestions& questions) const
{
    // Under Program Files the game reads its VirtualStore copy first.
    std::string file = GameFileInUse(name);
    if (!FileExists(file)) {
        questions.tellMissing(file);
        return {};
    }
    return file;
}

bool SaveDocument::open(const std::string& name, DocumentQuestions& questions, IfEdited ifEdited)
{
    const std::string file = fileToOpen(name, questions);
    if (file.empty() || (ifEdited == IfEdited::Ask && !questions.mayDropEdits())) {
        return false;
    }
    return load(file, questions);
}

bool SaveDocument::reread(DocumentQuestions& questions)
{
    // The file may have gone since it was opened; reading it then would only
    // create an empty one. The game may have made its VirtualStore copy since.
    const std::string loaded = m_file;
    if (fileToOpen(loaded, questions).empty() || !questions.mayRereadOverEdits()) {
        return false;
    }
    // While the question was open another file may have been opened, or
    // this one removed.
    if (loaded != m_file) {
        return false;
    }
    const std::string file = fileToOpen(loaded, questions);
    return !file.empty() && load(file, questions);
}

const ItemCatalogue* SaveDocument::itemTableFor(const std::string& file, std::optional<ItemCatalogue>& own,
                                                DocumentQuestions& questions) const
{
    // A save kept in another folder takes its names from that folder's table
    // when there is one.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(file), error);
    const std::filesystem::path folder = (error ? PathFromUtf8(file) : absolute).lexically_normal().parent_path();
    if (isCurrentFolder(folder) || !holdsItemTable(folder)) {
        return &m_gameTable;
    }
    own.emplace();
    if (const Status loaded = LoadItemCatalogue(*own, folder); !loaded) {
        questions.tell(loaded.message);
        return nullptr;
    }
    return &*own;
}

void SaveDocument::took(const std::string& file, std::optional<os::FileId> id)
{
    m_file = file;
    m_loadedFile = id;
    ++m_changes;
}

Status SaveDocument::read(const std::string& file, DocumentQuestions& questions)
{
    ReadStepResult read = ReadSaveStep(file, m_game, m_previousItemCount);
    // Said even when the read then fails: the file was changed all the same.
    if (!read.notice.empty()) {
        questions.tell(read.notice);
    }
    if (read.status) {
        took(file, read.file);
    }
    return std::move(read.status);
}

Status SaveDocument::readKeepingBytes(const std::string& file, std::string_view shownName, FileBytes& kept,
                                      DocumentQuestions& questions)
{
    WholeReadResult read = ReadWholeSave(file, shownName);
    if (!read.notice.empty()) {
        questions.tell(read.notice);
    }
    kept.tooLarge = read.tooLarge;
    if (read.status) {
        kept.bytes = std::move(read.bytes);
        m_previousItemCount = m_game.ItemCount;
        m_game = std::move(read.game);
        took(file, read.file);
    }
    return std::move(read.status);
}

void SaveDocument::useModel(SaveGame game)
{
    m_previousItemCount = m_game.ItemCount;
    m_game = std::move(game);
    took({}, std::nullopt);
}

bool SaveDocument::load(const std::string& file, DocumentQuestions& questions)
{
    // The table is copied once, when the read has succeeded.
    std::optional<ItemCatalogue> ownTable;
    const ItemCatalogue* const table = itemTableFor(file, ownTable, questions);
    if (table == nullptr) {
        return false;
    }
    // A refused read leaves the model as it was, so a view stays on the
    // previous file.
    if (const Status read = this->read(file, questions); !read) {
        questions.tell(read.message);
        return false;
    }
    m_itemTable = *table;
    return true;
}

bool SaveDocument::save(std::span<const FieldEdit> edits, DocumentQuestions& questions)
{
    // Should the question let anything replace the model meanwhile, nothing
    // is written: never the new values into another file.
    const std::string file = m_file;
    const std::uint64_t changes = m_changes;

    // The save's own rules make the edits, as for the command line.
    SaveGame collected = m_game;
    if (const EditResult edited = ApplyFieldEdits(collected, edits); !edited.status) {
        questions.tell(edited.status.message);
        return false;
    }
    if (!questions.mayTakeMisreadValues()) {
        return false;
    }
    if (m_changes != changes || m_file != file) {
        questions.tellOvertaken(file);
        return false;
    }
    const DocumentWrite written = write(std::move(collected), questions);
    if (written.end == WriteEnd::Failed) {
        questions.tell(written.step.status.message);
    } else if (written.end == WriteEnd::Written && !written.step.notice.empty()) {
        questions.tell(written.step.notice);
    }
    return written.end == WriteEnd::Written;
}

DocumentWrite SaveDocument::write(SaveGame edited, DocumentQuestions& questions)
{
    // The file and the model are taken now. Should a question let anything
    // replace the model meanwhile, nothing is written.
    const std::string file = m_file;
    const std::uint64_t changes = m_changes;
    DocumentWrite result;
    const auto declined = [&] {
        result.end = WriteEnd::Declined;
        return std::move(result);
    };
    const auto stillTheSame = [&] {
        if (m_changes == changes && m_file == file) {
            return true;
        }
        questions.tellOvertaken(file);
        return false;
    };

    // The model stays as loaded until the file holds the new one: it is what
    // the file is compared with before anything is written over.
    IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse;
    VersionPolicy versions = questions.versionPolicy();
    WriteStepResult& written = result.step;
    written = WriteSaveStep(file, edited, m_game, ifChanged, m_loadedFile, versions);
    if (written.changedOnDisk) {
        // No: nothing is written and the edits stay where they were typed.
        if (!questions.mayOverwriteChanged(file) || !stillTheSame()) {
            return declined();
        }
        ifChanged = IfChangedOnDisk::Overwrite;
        written = WriteSaveStep(file, edited, m_game, ifChanged, m_loadedFile, versions);
    }
    // The file's content could not be kept first: nothing is written yet.
    if (written.versionFailed) {
        if (!questions.mayWriteWithoutVersion(written.status.message) || !stillTheSame()) {
            return declined();
        }
        versions = VersionPolicy::Skip;
        written = WriteSaveStep(file, edited, m_game, ifChanged, m_loadedFile, versions);
    }
    if (!written.status) {
        result.end = WriteEnd::Failed;
        return result;
    }
    if (!written.writtenTo.empty()) {
        // Saved as the game's VirtualStore copy: that is the open file now.
        m_file = written.writtenTo;
    }
    m_game = std::move(edited);
    m_loadedFile = written.file;
    ++m_changes;
    result.end = WriteEnd::Written;
    return result;
}

} // namespace karben
