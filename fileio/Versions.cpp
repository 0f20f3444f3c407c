#include "fileio/Versions.h"

#include "fileio/ByteFields.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/NewFile.h"
#include "fileio/Sha256.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

namespace karben {

namespace fs = std::filesystem;

namespace {

// The layout, little-endian: "KARBENV1", the number, the time kept, the
// content's size and SHA-256, the save's path and the preview line (a
// 32-bit length each), then the content to the file's end.
constexpr std::array<std::uint8_t, 8> kMagic{'K', 'A', 'R', 'B', 'E', 'N', 'V', '1'};
constexpr std::uint32_t kMaxTextBytes = 1 << 15;
constexpr char kVersionEnd[] = ".version";
constexpr std::size_t kNumberDigits = 8;
constexpr std::size_t kTimeDigits = 15;

std::string padded(std::uint64_t value, std::size_t digits)
{
    std::string text = std::to_string(value);
    return text.size() >= digits ? text : std::string(digits - text.size(), '0') + text;
}

// The absolute path a save's versions are filed under. Windows names are
// one file whatever their case.
std::string keyOf(const fs::path& savePath)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(savePath, ec);
    std::string key = PathToUtf8((ec ? savePath : absolute).lexically_normal());
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
#endif
    return key;
}

std::string absoluteText(const fs::path& savePath)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(savePath, ec);
    return PathToUtf8((ec ? savePath : absolute).lexically_normal());
}

// One folder per save, named by its path's digest: any path gives a plain name.
fs::path folderOf(const fs::path& root, const fs::path& savePath)
{
    const std::string key = keyOf(savePath);
    const std::string digest =
        Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size())).substr(0, 32);
    return root / digest;
}

struct NameParts {
    std::uint64_t number = 0;
    std::int64_t keptAt = 0;
};

// "00000012-001767531540000.version": the number, then the time kept.
bool partsOfName(const std::string& name, NameParts& parts)
{
    const std::size_t length = kNumberDigits + 1 + kTimeDigits + sizeof kVersionEnd - 1;
    if (name.size() != length || name[kNumberDigits] != '-' || !name.ends_with(kVersionEnd)) {
        return false;
    }
    const std::string number = name.substr(0, kNumberDigits);
    const std::string time = name.substr(kNumberDigits + 1, kTimeDigits);
    const auto digits = [](const std::string& text) {
        return text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(number) || !digits(time)) {
        return false;
    }
    parts.number = std::stoull(number);
    parts.keptAt = static_cast<std::int64_t>(std::stoull(time));
    return true;
}

std::string nameOf(std::uint64_t number, std::int64_t keptAt)
{
    return padded(number, kNumberDigits) + "-" +
        padded(static_cast<std::uint64_t>(std::max<std::int64_t>(keptAt, 0)), kTimeDigits) + kVersionEnd;
}

struct VersionFile {
    fs::path path;
    NameParts parts;
    std::uint64_t bytes = 0;
};

// The version files in `folder` by their names, oldest first.
std::vector<VersionFile> versionFilesIn(const fs::path& folder)
{
    std::vector<VersionFile> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        VersionFile file;
        std::error_code sizeError;
        if (partsOfName(PathToUtf8(it->path().filename()), file.parts) &&
            it->symlink_status(sizeError).type() == fs::file_type::regular) {
            file.path = it->path();
            file.bytes = it->file_size(sizeError);
            files.push_back(std::move(file));
        }
    }
    std::sort(files.begin(), files.end(),
              [](const VersionFile& a, const VersionFile& b) { return a.parts.number < b.parts.number; });
    return files;
}

// Reads a version's record, every length checked against what is left;
// leaves the file at the content's first byte.
class VersionReader {
public:
    bool open(const fs::path& path, VersionRecord& record)
    {
        os::FileInfo info;
        if (m_error = m_file.openForReading(path); m_error == 0) {
            m_error = m_file.info(info);
        }
        if (m_error != 0 || info.kind != os::FileKind::Regular) {
            return false;
        }
        m_fields.expect(info.size);
        std::array<std::uint8_t, kMagic.size()> magic{};
        std::uint64_t keptAt = 0;
        const bool read = m_fields.bytes(magic) && magic == kMagic && m_fields.u64(record.number) &&
            m_fields.u64(keptAt) && m_fields.u64(record.size) && m_fields.bytes(record.sha256) &&
            m_fields.text(record.savePath, kMaxTextBytes) && m_fields.text(record.preview, kMaxTextBytes);
        if (!read) {
            m_error = m_fields.error();
            return false;
        }
        record.keptAt = static_cast<std::int64_t>(keptAt);
        record.file = path;
        return m_fields.left() == record.size;
    }
    os::File& file() { return m_file; }
    // The system's reason when open() failed on a call, not on the bytes.
    [[nodiscard]] int error() const { return m_error; }

private:
    os::File m_file;
    FieldReader m_fields{m_file};
    int m_error = 0;
};

// The versions in `folder` of the save whose key is `key`, newest first.
std::vector<VersionRecord> recordsIn(const fs::path& folder, const std::string& key)
{
    std::vector<VersionRecord> records;
    for (const VersionFile& file : versionFilesIn(folder)) {
        VersionRecord record;
        VersionReader reader;
        if (reader.open(file.path, record) && record.number == file.parts.number &&
            keyOf(PathFromUtf8(record.savePath)) == key) {
            records.push_back(std::move(record));
        }
    }
    std::reverse(records.begin(), records.end());
    return records;
}

class KeepFailure {
public:
    KeepFailure(std::string_view gameName, fs::path folder) : m_gameName(gameName), m_folder(std::move(folder)) {}
    [[nodiscard]] Status operator()(int error) const
    {
        return Status::failure(QuotedFileName(m_gameName) + " " + kCannotSave + ": 지금 내용을 이전 버전으로 " +
                                   PathToUtf8(m_folder) + " 폴더에 남기지 못했습니다: " + DescribeSystemError(error) +
                                   " 파일은 바꾸지 않았습니다.",
                               StatusKind::CannotWrite);
    }

private:
    std::string m_gameName;
    fs::path m_folder;
};

// A folder of the versions, made when missing: only the owner reads the
// old saves. Its entry is flushed with it.
int makeFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (status.type() == fs::file_type::directory) {
        return 0;
    }
    if (status.type() != fs::file_type::not_found) {
        return ec ? ec.value() : ENOTDIR;
    }
    if (!fs::create_directory(folder, ec)) {
        return ec ? ec.value() : EEXIST;
    }
    fs::permissions(folder, fs::perms::owner_all, ec);
    if (ec) {
        return ec.value();
    }
    return os::SyncFolder(folder.parent_path());
}

int makeFolders(const fs::path& root, const fs::path& saveFolder)
{
    // The data folder itself (~/.local/share) may be missing too; it is the user's.
    std::error_code ec;
    if (const fs::path base = root.parent_path().parent_path(); !base.empty() && !fs::exists(base, ec)) {
        fs::create_directories(base, ec);
    }
    for (const fs::path& folder : {root.parent_path(), root, saveFolder}) {
        if (const int error = makeFolder(folder); error != 0) {
            return error;
        }
    }
    return 0;
}

// Writes a version's content into the open version file.
using ContentWriter = std::function<int(os::File& out)>;
// The same, given the newest version kept of the save (null when none).
using ContentSource = std::function<int(os::File& out, const VersionRecord* newest)>;

int writeAll(os::File& file, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    return file.write(bytes, done);
}

// Written whole under a temporary name, flushed, and given its own name;
// EEXIST when another program kept a version of that number meanwhile.
int writeVersion(const fs::path& saveFolder, const std::string& name, std::span<const std::uint8_t> header,
                 const ContentWriter& content)
{
    os::File file;
    fs::path temporary;
    int error = CreateTemporaryBeside(saveFolder / "version", file, temporary);
    if (error != 0) {
        return error;
    }
#ifndef _WIN32
    std::error_code ec;
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, ec);
    error = ec ? ec.value() : 0;
#endif
    if (error == 0) {
        error = writeAll(file, header);
    }
    if (error == 0) {
        error = content(file);
    }
    if (error == 0) {
        error = file.flushToDisk();
    }
    if (const int closed = file.close(); error == 0) {
        error = closed;
    }
    if (error == 0) {
        error = os::RenameNoReplace(temporary, saveFolder / name);
        if (error == ENOTSUP) {
            // No rename that never replaces here; the name is this version's own.
            std::error_code ec;
            error = fs::exists(saveFolder / name, ec) ? EEXIST : os::RenameReplacing(temporary, saveFolder / name);
        }
    }
    if (error != 0) {
        os::RemoveQuietly(temporary);
        return error;
    }
    return os::SyncFolder(saveFolder);
}

// The oldest versions beyond the limits go, never the one just kept.
void trim(const fs::path& root, const fs::path& saveFolder, const fs::path& kept)
{
    std::vector<VersionFile> own = versionFilesIn(saveFolder);
    for (std::size_t k = 0; own.size() > kVersionsPerSave && k < own.size() - kVersionsPerSave; ++k) {
        if (own[k].path != kept) {
            os::RemoveQuietly(own[k].path);
        }
    }
    std::vector<VersionFile> all;
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::directory) {
            for (VersionFile& file : versionFilesIn(it->path())) {
                total += file.bytes;
                all.push_back(std::move(file));
            }
        }
    }
    std::sort(all.begin(), all.end(),
              [](const VersionFile& a, const VersionFile& b) { return a.parts.keptAt < b.parts.keptAt; });
    for (const VersionFile& file : all) {
        if (total <= kVersionsTotalBytes) {
            break;
        }
        if (file.path != kept) {
            os::RemoveQuietly(file.path);
            total -= file.bytes;
        }
    }
}

std::int64_t nowInMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Room for the record besides the content.
constexpr std::uint64_t kRecordRoom = 2 * kMaxTextBytes + 128;

Status tooLarge(std::string_view gameName, std::uint64_t size)
{
    return Status::failure(QuotedFileName(gameName) + " " + kCannotSave + ": 파일이 " + std::to_string(size) +
                               "바이트라서 이전 버전으로 남길 수 있는 크기(256MB)를 넘습니다. 파일은 바꾸지 "
                               "않았습니다.",
                           StatusKind::CannotWrite);
}

} // namespace

fs::path VersionsFolder()
{
#ifdef _WIN32
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != 0) {
        return fs::path(local) / "karben" / "versions";
    }
    return {};
#else
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return fs::path(data) / "karben" / "versions";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return fs::path(home) / ".local" / "share" / "karben" / "versions";
    }
    return {};
#endif
}

std::string Sha256Text(const std::array<std::uint8_t, 32>& digest)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::vector<VersionRecord> ListVersions(const fs::path& savePath, Status& status)
{
    status = Status::success();
    const fs::path root = VersionsFolder();
    if (root.empty()) {
        return {};
    }
    const fs::path folder = folderOf(root, savePath);
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        return {};
    }
    if (!fs::is_directory(folder, ec)) {
        status = Status::failure("이전 버전을 " + PathToUtf8(folder) +
                                 " 폴더에서 읽을 수 없습니다: " + DescribeSystemError(ec ? ec.value() : ENOTDIR));
        return {};
    }
    return recordsIn(folder, keyOf(savePath));
}

namespace {

// What a version is to hold: its size, its digest and how to write it.
struct Content {
    std::uint64_t size = 0;
    // Known before the content is written, or worked out while it is: the
    // record's digest is then written last, and a content equal to the
    // newest version's is given up with ECANCELED.
    std::optional<std::array<std::uint8_t, 32>> digest;
    ContentSource write;
};

// Where the record's digest is: after the magic, the number, the time and
// the size.
constexpr std::uint64_t kDigestOffset = 32;

Status keep(std::string_view gameName, const fs::path& savePath, const Content& content, std::string_view preview,
            bool& kept)
{
    kept = false;
    const fs::path root = VersionsFolder();
    const KeepFailure failed(gameName, root.empty() ? fs::path("versions") : root);
    if (root.empty()) {
        return failed(ENOENT);
    }
    if (content.size > kVersionsTotalBytes - kRecordRoom) {
        return tooLarge(gameName, content.size);
    }
    const fs::path saveFolder = folderOf(root, savePath);
    if (const int error = makeFolders(root, saveFolder); error != 0) {
        return failed(error);
    }
    RemoveLeftoverTemporaries(saveFolder / "version");

    const std::array<std::uint8_t, 32> digest = content.digest.value_or(std::array<std::uint8_t, 32>{});
    const std::string path = absoluteText(savePath);
    const std::vector<VersionRecord> existing = recordsIn(saveFolder, keyOf(savePath));
    if (!existing.empty() && content.digest && existing.front().sha256 == digest &&
        existing.front().size == content.size) {
        return Status::success();
    }
    // Numbers go on from the highest name, damaged versions included.
    const std::vector<VersionFile> files = versionFilesIn(saveFolder);
    std::uint64_t number = files.empty() ? 1 : files.back().parts.number + 1;
    // Never older than the newest: the list's order is the order kept.
    const std::int64_t keptAt =
        std::max(nowInMilliseconds(), existing.empty() ? std::int64_t{0} : existing.front().keptAt);

    int error = EEXIST;
    std::string name;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt, ++number) {
        std::vector<std::uint8_t> header(kMagic.begin(), kMagic.end());
        PutU64(header, number);
        PutU64(header, static_cast<std::uint64_t>(keptAt));
        PutU64(header, content.size);
        header.insert(header.end(), digest.begin(), digest.end());
        PutText(header, path, kMaxTextBytes);
        PutText(header, preview, kMaxTextBytes);
        name = nameOf(number, keptAt);
        error = writeVersion(saveFolder, name, header, [&](os::File& out) {
            return content.write(out, existing.empty() ? nullptr : &existing.front());
        });
    }
    // Worked out while written: the newest version holds these bytes already.
    if (error == ECANCELED && !content.digest) {
        return Status::success();
    }
    if (error != 0) {
        return failed(error);
    }
    kept = true;
    trim(root, saveFolder, saveFolder / name);
    return Status::success();
}

// The save could not be read for its version: nothing is written.
Status readFailed(std::string_view gameName, int error)
{
    return WithKind(SystemFailure(gameName, kReadFailed, error), StatusKind::CannotWrite);
}

// The open file from its first byte, `size` bytes, a chunk at a time into
// `use`. The file was compared whole a moment ago: an end before its size
// is a fault.
int readChunks(os::File& file, std::uint64_t size, std::span<std::uint8_t> chunk,
               const std::function<int(std::span<const std::uint8_t>)>& use)
{
    if (const int error = file.seekTo(0); error != 0) {
        return error;
    }
    for (std::uint64_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
        std::size_t got = 0;
        if (const int error = file.read(chunk.first(want), got); error != 0) {
            return error;
        }
        if (got == 0) {
            return EIO;
        }
        if (const int error = use(chunk.first(got)); error != 0) {
            return error;
        }
        done += got;
    }
    return 0;
}

} // namespace

Status KeepVersion(std::string_view gameName, const fs::path& savePath, std::span<const std::uint8_t> content,
                   std::string_view preview, bool& kept)
{
    Sha256 sha;
    sha.add(content);
    const Content whole{content.size(), sha.finish(),
                        [content](os::File& out, const VersionRecord* /*newest*/) { return writeAll(out, content); }};
    return keep(gameName, savePath, whole, preview, kept);
}

Status KeepVersionOfFile(std::string_view gameName, const fs::path& savePath, os::File& file, std::uint64_t size,
                         std::string_view preview, bool& kept)
{
    kept = false;
    if (size > kVersionsTotalBytes - kRecordRoom) {
        return tooLarge(gameName, size);
    }
    // Read once from the first byte into the version, the digest worked out
    // on the way and written into the record last; never whole in memory.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const std::unique_ptr<std::uint8_t[]> buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    const std::span<std::uint8_t> chunk(buffer.get(), kChunk);
    const Content streamed{size, std::nullopt, [&](os::File& out, const VersionRecord* newest) {
                               Sha256 sha;
                               int error = readChunks(file, size, chunk, [&](std::span<const std::uint8_t> bytes) {
                                   sha.add(bytes);
                                   return writeAll(out, bytes);
                               });
                               const std::array<std::uint8_t, 32> digest = sha.finish();
                               if (error == 0 && newest != nullptr && newest->sha256 == digest &&
                                   newest->size == size) {
                                   return ECANCELED;
                               }
                               if (error == 0) {
                                   error = out.seekTo(kDigestOffset);
                               }
                               return error == 0 ? writeAll(out, digest) : error;
                           }};
    return keep(gameName, savePath, streamed, preview, kept);
}

Status ReadVersionContent(std::string_view gameName, const VersionRecord& version, std::vector<std::uint8_t>& content)
{
    const auto damaged = [&](const std::string& why) {
        return Status::failure(QuotedFileName(gameName) + ": 이전 버전 " + std::to_string(version.number) + "(" +
                                   PathToUtf8(version.file) + ")을 읽을 수 없습니다: " + why,
                               StatusKind::CannotRead);
    };
    VersionRecord record;
    VersionReader reader;
    if (!reader.open(version.file, record)) {
        return damaged(reader.error() != 0 ? DescribeSystemError(reader.error()) : "기록이 손상되었습니다.");
    }
    if (record.size != version.size || record.sha256 != version.sha256) {
        return damaged("목록을 읽은 뒤에 바뀌었습니다.");
    }
    if (record.size > kVersionsTotalBytes) {
        return damaged("너무 큽니다.");
    }
    content.resize(static_cast<std::size_t>(record.size));
    std::size_t got = 0;
    if (const int error = reader.file().read(content, got); error != 0) {
        return damaged(DescribeSystemError(error));
    }
    Sha256 sha;
    sha.add(content);
    if (got != content.size() || sha.finish() != record.sha256) {
        return damaged("내용이 SHA-256과 맞지 않습니다.");
    }
    return Status::success();
}

Status ReadWholeForVersion(std::string_view gameName, os::File& file, std::uint64_t size, WholeContent& content)
{
    if (size > kVersionsTotalBytes - kRecordRoom) {
        return tooLarge(gameName, size);
    }
    int error = file.seekTo(0);
    std::size_t got = 0;
    if (error == 0) {
        content.size = static_cast<std::size_t>(size);
        content.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(content.size);
        error = file.read(content.span(), got);
    }
    // The file was compared whole a moment ago: an end before its size is a fault.
    if (error == 0 && got != content.size) {
        error = EIO;
    }
    if (error != 0) {
        return readFailed(gameName, error);
    }
    return Status::success();
}

} // namespace karben
