#pragma once

// Windows' file virtualization for old programs. A 32-bit program without a
// manifest (the game) that may not write under Program Files, ProgramData or
// the Windows folder has its writes sent to the same path under
// %LOCALAPPDATA%\VirtualStore, without the drive ("C:\Program Files (x86)\G\x"
// becomes "...\VirtualStore\Program Files (x86)\G\x"), and reads that copy
// first from then on. This editor is 64-bit and never redirected, so it
// looks there itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// Windows paths in UTF-8, without a trailing "\".
struct VirtualizedFolders {
    std::vector<std::string> roots; // the folders Windows virtualizes
    std::string virtualStore;       // %LOCALAPPDATA%\VirtualStore
};

// The folders of this system: %ProgramFiles%, %ProgramFiles(x86)%,
// %ProgramData% and %SystemRoot% under %LOCALAPPDATA%\VirtualStore. None
// outside Windows.
[[nodiscard]] VirtualizedFolders SystemVirtualizedFolders();

// The VirtualStore path of an absolute Windows path ("\" or "/" between
// parts, letter case ignored in the roots), when it lies inside one of the
// roots; nothing otherwise.
[[nodiscard]] std::optional<std::string> VirtualStoreCounterpart(std::string_view absolutePath,
                                                                 const VirtualizedFolders& folders);

// The counterpart of a game name (relative to the current folder, or a path)
// on this system, whether or not a file is there.
[[nodiscard]] std::optional<std::string> VirtualStoreCopyOf(std::string_view gameName);

// The file the game itself reads for `gameName`: its VirtualStore copy when
// one is there, `gameName` as given otherwise.
[[nodiscard]] std::string GameFileInUse(std::string_view gameName);

// A VirtualStore path as a message names it: "%LOCALAPPDATA%\VirtualStore\"
// and the game's path, which the Explorer's address bar opens as it is and
// which a message does not have to cut; any other path as it is.
[[nodiscard]] std::string ShownVirtualStorePath(std::string_view path);

// Windows refuses to open the existing file for writing to this user (its
// folder's permissions), as opposed to a read-only attribute, a lock or
// another program holding it. Always false outside Windows.
[[nodiscard]] bool WindowsDeniesWriting(std::string_view gameName);

} // namespace karben
