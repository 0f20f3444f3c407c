// The commands that only read: dump, get, diff, check and schema.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/JsonPointer.h"
#include "cli/SaveFolder.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveFormat.h"

#include <algorithm>

namespace karben::cli {

namespace {

std::string jsonText(const Json& value, bool compact = false)
{
    // Bytes that are not UTF-8 come out as the replacement character; the default handler would
    // throw and no text would be printed.
    return value.dump(compact ? -1 : 2, ' ', false, Json::error_handler_t::replace);
}

// Standard input can be read once: "-" twice is a usage error.
std::string standardInputOnce(const Arguments& arguments)
{
    if (std::count(arguments.operands.begin(), arguments.operands.end(), kStandardStream) > 1) {
        return arguments.command +
            ": \"-\"(표준 입력)는 한 번만 쓸 수 있습니다 / \"-\" (standard input) can be "
            "given only once";
    }
    return {};
}

// The save of the first operand and the item table of --game (refused when
// given and unreadable) or of the save's folder; false and `code` set when
// the save cannot be had.
bool loadFirst(const Arguments& arguments, Io io, LoadedSave& save, ItemCatalogue& catalogue, bool& haveTable,
               int& code, bool modelOnly = false)
{
    const std::string& file = arguments.operands[0];
    if (const Status loaded = modelOnly ? LoadSaveModel(file, save, io.in) : LoadSave(file, save, io.in); !loaded) {
        code = FailOne(save.name, loaded, arguments, io);
        return false;
    }
    haveTable = false;
    // A save from standard input has no path and so no folder to search; without --game it goes on
    // with no table.
    if (!save.path.empty() || arguments.value("--game")) {
        const Status table = LoadCatalogueFor(save, arguments.value("--game"), catalogue);
        // Only a table asked for by --game may stop the command; one not found for the save's
        // folder just leaves haveTable false.
        if (!table && arguments.value("--game")) {
            code = FailOne(*arguments.value("--game"), table, arguments, io);
            return false;
        }
        haveTable = static_cast<bool>(table);
    }
    return true;
}

// Writes the operations of a diff one at a time.
class DiffWriter {
public:
    // The array is opened here and closed by finish(), which has to come once, after the last
    // operation.
    DiffWriter(std::ostream& out, bool compact) : m_out(out, compact) { m_out.beginArray(); }
    void operation(const char* op, const std::string& path, const Json& value)
    {
        m_out.beginObject();
        m_out.key("op");
        // Quoted by hand, as the callers pass only test and replace, which have nothing to escape;
        // the path goes through Json, which escapes.
        m_out.rawString(std::string("\"") + op + "\"");
        m_out.key("path");
        m_out.value(Json(path));
        m_out.key("value");
        m_out.value(value);
        m_out.endObject();
        ++m_count;
    }
    // The value written is b's, the second save's, so that the operation leads from the first save
    // to the second.
    void replaceIfDifferent(const std::string& path, const Json& a, const Json& b)
    {
        if (a != b) {
            operation("replace", path, b);
        }
    }
    void finish()
    {
        m_out.endArray();
        m_out.rawString("\n");
        m_out.flush();
    }
    // RunDiff's leading test is counted too, so there 1 stands for no difference written.
    [[nodiscard]] std::size_t count() const { return m_count; }

private:
    JsonWriter m_out;
    std::size_t m_count = 0;
};

// For 40 items and two characters with 3 and 0 extras: "40 items, 2 characters, extras 3 0".
std::string shapeText(const SaveGame& game)
{
    std::string text =
        std::to_string(game.ItemCount) + " items, " + std::to_string(game.CharacterCount) + " characters, extras";
    for (const CharacterRecord& character : game.Characters) {
        text += ' ' + std::to_string(character.ExtraCount);
    }
    return text;
}

} // namespace

int RunDump(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--game", "--raw", "--compact"}, 1, 1); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    LoadedSave save;
    ItemCatalogue catalogue;
    bool haveTable = false;
    int code = kDone;
    if (!loadFirst(arguments, io, save, catalogue, haveTable, code)) {
        return code;
    }
    WriteDump(io.out, {save, save.game, {arguments.has("--raw"), haveTable ? &catalogue : nullptr}},
              arguments.has("--compact"));
    return kDone;
}

// Resolves every pointer to tokens, loads as little of the save as those need, and gathers the
// lines before printing. One pointer that names nothing fails the whole command, and no value is
// printed, not even those found before it.
int RunGet(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--game", "--raw-output"}, 2, SIZE_MAX); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    const std::string& file = arguments.operands[0];
    // Every pointer is read before the save, so a wrong one costs no read.
    std::vector<std::vector<std::string>> pointers;
    for (std::size_t i = 1; i < arguments.operands.size(); ++i) {
        PointerRead read = ReadPointer(arguments.operands[i]);
        if (!read.error.empty()) {
            return FailOne(
                file, Status::failure(file + " " + arguments.operands[i] + ": " + read.error, StatusKind::BadInput),
                arguments, io);
        }
        pointers.push_back(std::move(read.tokens));
    }
    // Only the digest, the size and the raw bytes need the file's bytes
    // beside the model.
    const bool modelOnly = std::none_of(pointers.begin(), pointers.end(), [](const std::vector<std::string>& tokens) {
        // "/money" and "/items/0/id" together need only the model; adding "/size" makes LoadSave
        // read the bytes too. An empty pointer is the whole dump, digest included, and testing
        // empty() first keeps tokens[0] in range.
        return tokens.empty() || tokens[0] == "sha256" || tokens[0] == "size" || tokens[0] == "raw";
    });
    LoadedSave save;
    ItemCatalogue catalogue;
    bool haveTable = false;
    int code = kDone;
    if (!loadFirst(arguments, io, save, catalogue, haveTable, code, modelOnly)) {
        return code;
    }
    // Raw is on without an option, so that a pointer into the raw members finds them.
    const DumpSource source{save, save.game, {true, haveTable ? &catalogue : nullptr}};
    std::string lines;
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        const std::string& pointer = arguments.operands[i + 1];
        const std::optional<Json> value = DumpValueAt(source, pointers[i]);
        if (!value) {
            return FailOne(file,
                           Status::failure(file + " " + pointer + ": dump에 그런 값이 없습니다 / no such member",
                                           StatusKind::BadInput),
                           arguments, io);
        }
        // One value a line: a text as a JSON string, unless asked for as it is.
        lines +=
            value->is_string() && arguments.has("--raw-output") ? value->get<std::string>() : jsonText(*value, true);
        lines += '\n';
    }
    io.out << lines;
    return kDone;
}

// Writes one JSON Patch to standard output, the first save's digest as its test and then a replace
// for each difference found, and remarks to the error stream. The array is closed before the
// shapes and digests decide the exit code, so the output is whole JSON even when no patch can turn
// one save into the other.
int RunDiff(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--raw", "--compact"}, 2, 2); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (const std::string wrong = standardInputOnce(arguments); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    LoadedSave a;
    LoadedSave b;
    if (const Status loaded = LoadSave(arguments.operands[0], a, io.in); !loaded) {
        return FailOne(a.name, loaded, arguments, io);
    }
    if (const Status loaded = LoadSave(arguments.operands[1], b, io.in); !loaded) {
        return FailOne(b.name, loaded, arguments, io);
    }
    const bool raw = arguments.has("--raw");
    const DumpSource da{a, a.game, {raw, nullptr}};
    const DumpSource db{b, b.game, {raw, nullptr}};
    DiffWriter out(io.out, arguments.has("--compact"));
    // The patch holds for A alone: on any other file its first test fails.
    out.operation("test", "/sha256", Json(Sha256Of(a)));
    // "file" is left out: two files always have two names.
    for (const char* name : {"size", "layoutSize", "money", "itemCount", "characterCount"}) {
        // Dereferenced unchecked: a name added to this list has to be a member of every dump.
        out.replaceIfDifferent(std::string("/") + name, *DumpValueAt(da, {name}), *DumpValueAt(db, {name}));
    }
    // With 3 items against 5, items 0 to 2 are compared and the other two show only through
    // itemCount and the shape message.
    const std::size_t items = std::min(a.game.Items.size(), b.game.Items.size());
    for (std::size_t i = 0; i < items; ++i) {
        const ItemEntry& x = a.game.Items[i];
        const ItemEntry& y = b.game.Items[i];
        if (x.ItemId != y.ItemId) {
            out.operation("replace", ItemIdPointer(i), Json(y.ItemId));
        }
        if (x.Amount != y.Amount) {
            out.operation("replace", ItemAmountPointer(i), Json(y.Amount));
        }
    }
    const std::size_t characters = std::min(a.game.Characters.size(), b.game.Characters.size());
    for (std::size_t c = 0; c < characters; ++c) {
        const std::string at = "/characters/" + std::to_string(c);
        // Each character is dumped once a side and its members are picked out below. The lookups
        // are on const Json, where a missing key is undefined behaviour, so the names must be
        // those the dump writes.
        const std::optional<Json> x = DumpValueAt(da, {"characters", std::to_string(c)});
        const std::optional<Json> y = DumpValueAt(db, {"characters", std::to_string(c)});
        out.replaceIfDifferent(at + "/name", (*x)["name"], (*y)["name"]);
        for (std::size_t v = 0; v < kEditableValueCount; ++v) {
            out.replaceIfDifferent(CharacterValuePointer(c, v), (*x)["values"][v], (*y)["values"][v]);
        }
        out.replaceIfDifferent(at + "/extraCount", (*x)["extraCount"], (*y)["extraCount"]);
        if (!raw) {
            continue;
        }
        const Json& rx = (*x)["raw"];
        const Json& ry = (*y)["raw"];
        for (const char* block : {"block1", "block2", "name", "block3", "hiddenValues"}) {
            out.replaceIfDifferent(at + "/raw/" + block, rx[block], ry[block]);
        }
        // Lists of unequal length are replaced whole: the loop below runs over the first save's
        // count and would index past the end of a shorter second one.
        if (rx["extras"].size() != ry["extras"].size()) {
            out.operation("replace", at + "/raw/extras", ry["extras"]);
            continue;
        }
        for (std::size_t e = 0; e < rx["extras"].size(); ++e) {
            out.replaceIfDifferent(at + "/raw/extras/" + std::to_string(e), rx["extras"][e], ry["extras"][e]);
        }
    }
    if (raw) {
        // Held by value, not bound by reference: the optional is a temporary, and a reference into
        // it would dangle on the next line.
        const Json rx = *DumpValueAt(da, {"raw"});
        const Json ry = *DumpValueAt(db, {"raw"});
        for (const char* part : {"lead", "tail", "trailing"}) {
            out.replaceIfDifferent(std::string("/raw/") + part, rx[part], ry[part]);
        }
    }
    out.finish();
    if (!SameShape(a.game, b.game)) {
        io.err << "karben_save: " << a.name << ", " << b.name
               << ": 두 세이브의 모양(아이템, 캐릭터, 추가 항목의 수)이 달라 패치로 바꿀 수 없습니다 / the two "
                  "saves have other shapes ("
               << shapeText(a.game) << "; " << shapeText(b.game) << "): no patch turns one into the other\n";
        return kDifferent;
    }
    // A count of 1 is the digest test alone. If the digests still differ, the difference lies in
    // bytes the dump left out, and the exit code must say so though the patch has no replace.
    if (out.count() == 1 && Sha256Of(a) != Sha256Of(b)) {
        io.err << "karben_save: " << a.name << ", " << b.name
               << ": dump에 보이지 않는 바이트만 다릅니다(--raw로 보세요) / only bytes the dump does not show differ "
                  "(see diff --raw)\n";
        return kDifferent;
    }
    return out.count() == 1 ? kDone : kDifferent;
}

// Parses each save, writes the model back to memory and compares that with the file's bytes. A
// save that cannot be read becomes a failed result and the next ones are still checked; Finish
// gives the exit code from the whole report.
int RunCheck(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {}, 1, SIZE_MAX); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (const std::string wrong = standardInputOnce(arguments); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    Report report;
    for (const std::string& file : arguments.operands) {
        LoadedSave save;
        if (const Status loaded = LoadSave(file, save, io.in); !loaded) {
            report.add(Failed(file, loaded));
            continue;
        }
        FileResult result;
        result.file = file;
        const std::vector<std::uint8_t> again = SerializeSaveGame(save.game);
        // The sizes are tested first, as std::equal reads again.size() bytes from save.bytes
        // unchecked. With a layout of 100 bytes in a file of 120, the last 20 are not compared.
        const bool same = again.size() == save.layoutSize && save.layoutSize <= save.bytes.size() &&
            std::equal(again.begin(), again.end(), save.bytes.begin());
        if (!same) {
            result.code = kDifferent;
            result.message = file +
                ": 바꾸지 않고 되쓰면 바이트가 달라집니다 / writing it back unchanged gives "
                "other bytes";
        } else if (!arguments.has("--json-report")) {
            io.out << file << ": 읽기, 되쓰기 모두 같습니다 / reads, and writes back the same bytes\n";
        }
        report.add(std::move(result));
    }
    return Finish(report, arguments, io);
}

// With no operand nothing is read and the schema is made for no particular save; with one, the
// loaded save is handed on, and a failed load prints no schema.
int RunSchema(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {}, 0, 1); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (arguments.operands.empty()) {
        io.out << jsonText(DumpSchema(nullptr)) << '\n';
        return kDone;
    }
    LoadedSave save;
    if (const Status loaded = LoadSave(arguments.operands[0], save, io.in); !loaded) {
        return FailOne(save.name, loaded, arguments, io);
    }
    io.out << jsonText(DumpSchema(&save)) << '\n';
    return kDone;
}

} // namespace karben::cli
