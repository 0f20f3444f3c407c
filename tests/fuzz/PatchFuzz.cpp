// Any patch text, applied in place by `karben_save patch` to one of a few
// saves: either it is refused (exit 3) and the file is byte for byte as it
// was, or it is taken and the file differs from the original exactly in the
// Int32 fields its replace operations name, each holding its value. The
// fields' offsets are worked out here from the file format.
// The first input byte picks the save; the rest is the patch.

#include "FuzzSupport.h"

#include "cli/Commands.h"
#include "support/SaveBytes.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace karben;
using fuzz::Fault;
using test::Bytes;

struct Save {
    test::SaveShape shape;
    Bytes bytes;
};

std::vector<Save> makeSaves()
{
    std::vector<Save> saves;
    for (const test::SaveShape& shape :
         {test::SaveShape{2, 2, {1, 0}}, test::SaveShape{0, 1, {0}}, test::SaveShape{3, 0, {}}}) {
        Bytes bytes = test::BuildSave(shape, 11);
        const test::SaveOffsets offsets = test::OffsetsOf(shape);
        for (std::int32_t row = 0; row < shape.itemCount; ++row) {
            // Ids in the table, but the last one as a file may hold it: 300.
            test::PutInt32(bytes, offsets.items + 8 * static_cast<std::size_t>(row),
                           row + 1 == shape.itemCount ? 300 : row * 40);
        }
        test::PutInt32(bytes, offsets.money, 1000);
        saves.push_back({shape, std::move(bytes)});
    }
    return saves;
}

const fs::path& folder()
{
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "karben-patch-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fault("no temporary folder");
        }
        return fs::path(pattern);
    }();
    return made;
}

void writeFile(const fs::path& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::size_t> index(const std::string& text)
{
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0') ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(text));
}

// The offset of the field a pointer names, from the format alone.
std::optional<std::size_t> offsetOf(const std::string& pointer, const test::SaveShape& shape)
{
    const test::SaveOffsets offsets = test::OffsetsOf(shape);
    std::vector<std::string> parts;
    std::stringstream in(pointer.substr(pointer.empty() ? 0 : 1));
    for (std::string part; std::getline(in, part, '/');) {
        parts.push_back(part);
    }
    if (!pointer.empty() && pointer.back() == '/') {
        parts.emplace_back();
    }
    if (pointer == "/money") {
        return offsets.money;
    }
    if (parts.size() == 3 && parts[0] == "items" && (parts[2] == "id" || parts[2] == "amount")) {
        const std::optional<std::size_t> row = index(parts[1]);
        if (row && *row < static_cast<std::size_t>(std::max(shape.itemCount, 0))) {
            return offsets.items + 8 * *row + (parts[2] == "id" ? 0 : 4);
        }
    }
    if (parts.size() == 4 && parts[0] == "characters" && parts[2] == "values") {
        const std::optional<std::size_t> character = index(parts[1]);
        const std::optional<std::size_t> value = index(parts[3]);
        if (character && value && *character < offsets.characters.size() && *value < 10) {
            return offsets.characters[*character].values + 4 * *value;
        }
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<Save> saves = makeSaves();
    if (size < 1) {
        return 0;
    }
    const Save& save = saves[data[0] % saves.size()];
    const fs::path saveFile = folder() / "Save.001";
    const fs::path patchFile = folder() / "patch.json";
    writeFile(saveFile, save.bytes.data(), save.bytes.size());
    writeFile(patchFile, data + 1, size - 1);

    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::RunCommandLine({"patch", saveFile.string(), "--patch", patchFile.string(), "--in-place"},
                                         {out, err}, "fuzz");
    const Bytes after = readFile(saveFile);
    if (code != 0) {
        if (code != 3) {
            Fault("a patch was neither taken nor refused as input");
        }
        if (after != save.bytes) {
            Fault("a refused patch changed the file");
        }
        if (err.str().empty()) {
            Fault("a refused patch said nothing");
        }
        return 0;
    }
    // Taken: only replace and test, each replace naming a field with an Int32.
    const nlohmann::json patch = nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (!patch.is_array()) {
        Fault("a patch that is not an array was taken");
    }
    Bytes expected = save.bytes;
    for (const nlohmann::json& operation : patch) {
        const std::string op = operation.at("op").get<std::string>();
        if (op == "test") {
            continue;
        }
        if (op != "replace") {
            Fault("an operation other than test and replace was taken");
        }
        const std::optional<std::size_t> offset = offsetOf(operation.at("path").get<std::string>(), save.shape);
        const nlohmann::json& value = operation.at("value");
        if (!offset || !value.is_number_integer()) {
            Fault("a replace of no editable field, or not by an integer, was taken");
        }
        const auto number = value.get<std::int64_t>();
        if (number < INT32_MIN || number > INT32_MAX) {
            Fault("a value beyond 32 bits was taken");
        }
        test::PutInt32(expected, *offset, static_cast<std::int32_t>(number));
    }
    if (after != expected) {
        Fault("a taken patch changed other bytes than its fields'");
    }
    return 0;
}
