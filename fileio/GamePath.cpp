#include "fileio/GamePath.h"

#include <string>
#include <system_error>
#include <vector>

namespace karben {

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

std::vector<std::string> splitParts(std::string_view name)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) {
                parts.push_back(std::move(current));
            }
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        parts.push_back(std::move(current));
    }
    return parts;
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The entry of `dir` named `part`: the exact spelling if it exists, otherwise
// the first (by name, so the choice is stable) that differs only in case.
std::optional<fs::path> findEntry(const fs::path& dir, const std::string& part)
{
    std::error_code ec;
    fs::path exact = dir / part;
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) {
        return exact;
    }

    std::optional<std::string> best;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsIgnoringCase(entry, part) && (!best || entry < *best)) {
            best = entry;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return dir / *best;
}

// Each part of `gameName` matched in turn from `path` (empty: the current
// directory, and the result stays relative).
std::optional<fs::path> resolveFrom(fs::path path, std::string_view gameName)
{
    std::vector<std::string> parts = splitParts(gameName);
    if (parts.empty()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "." || part == "..") {
            path /= part;
            continue;
        }
        const fs::path dir = path.empty() ? fs::path(".") : path;
        std::optional<fs::path> found = findEntry(dir, part);
        if (found) {
            path = path.empty() ? found->filename() : *found;
        } else if (i + 1 == parts.size()) {
            path /= part; // a file that does not exist yet keeps the given name
        } else {
            return std::nullopt;
        }
    }
    return path;
}

} // namespace
#endif

std::optional<fs::path> ResolveGamePath(std::string_view gameName)
{
#ifdef _WIN32
    // Windows itself matches without case and takes "\" as it is.
    return PathFromUtf8(gameName);
#else
    // A path of this system (the command line makes its paths absolute) is
    // taken as it is: "\\" is a letter of a Linux name, and case counts.
    if (!gameName.empty() && gameName[0] == '/') {
        return fs::path(std::string(gameName));
    }
    const bool fromRoot = !gameName.empty() && gameName[0] == '\\';
    return resolveFrom(fromRoot ? fs::path("/") : fs::path(), gameName);
#endif
}

std::optional<fs::path> ResolveGamePathIn(const fs::path& folder, std::string_view gameName)
{
#ifdef _WIN32
    return folder / PathFromUtf8(gameName);
#else
    return resolveFrom(folder, gameName);
#endif
}

fs::path PathFromUtf8(std::string_view name)
{
#ifdef _WIN32
    return fs::path(std::u8string(name.begin(), name.end()));
#else
    return fs::path(std::string(name));
#endif
}

std::string PathToUtf8(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

} // namespace karben
