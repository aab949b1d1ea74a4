#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A folder chosen or checked at start-up: `path` when `error` is empty, else `error` says
/// what is wrong and names the path.
struct FolderResult {
    std::filesystem::path path;
    std::string error;
    /// For the data folder: false when it exists but cannot be written (the game then plays
    /// from memory).
    bool writable = true;
    bool Ok() const { return error.empty(); }
};

/// The read-only assets folder and the writable data folder, plus the file helpers the engine
/// and game use. The folders are set once at start-up; every other call is main thread only,
/// except the pure helpers (ReadFile, WriteFileAtomic, SanitizeFileName), which may run anywhere.
class Files {
  public:
    /// The data folder rule, without touching the disk: `dataDirArg` when not empty (made
    /// absolute), else $XDG_DATA_HOME/vormix when that is set and absolute, else
    /// $HOME/.local/share/vormix. Error when none applies (no usable HOME).
    static FolderResult ResolveDataFolder(const std::filesystem::path& dataDirArg);
    /// ResolveDataFolder, then creates the folder (with parents) when missing; the folder itself
    /// is made private to the user (0700), as the default folder is when it already exists.
    /// Error when it cannot be created or exists as something other than a folder; a folder
    /// that exists but cannot be written is no error, `writable` says so.
    static FolderResult PrepareDataFolder(const std::filesystem::path& dataDirArg);
    /// Checks that `assets` exists, is a folder and holds "config.json". Error names the path.
    static FolderResult CheckAssetsFolder(const std::filesystem::path& assets);

    /// Sets both folders (normally the results of the two checks above).
    static void SetFolders(std::filesystem::path assets, std::filesystem::path data);
    /// The assets folder; asserts that SetFolders was called.
    static const std::filesystem::path& Assets();
    /// The data folder; asserts that SetFolders was called.
    static const std::filesystem::path& Data();
    /// A path inside the assets folder from trusted parts; leading '/' are ignored ("/Level"
    /// works), a ".." part is a broken contract (assert).
    static std::filesystem::path AssetPath(std::string_view relative);
    /// A path inside the data folder, with the same rules as AssetPath.
    static std::filesystem::path DataPath(std::string_view relative);

    /// The whole file as bytes; nullopt when it cannot be read. Only a regular file is read,
    /// and it is opened without blocking, so a FIFO or device in its place is refused at once
    /// instead of holding up the start. A file of more than `maxBytes` is refused. A missing
    /// file is a normal answer and is not logged; other failures log one line.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                               size_t maxBytes = SIZE_MAX);
    /// ReadFile's rules without its log line: on failure `why` says what is wrong ("no such
    /// file", "not a regular file", ...), for a caller that reports the file in its own words.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes,
                                               std::string& why);
    /// The first `count` bytes of a file (fewer when it is shorter), with ReadFile's rules: only
    /// a regular file, opened without blocking; nullopt when it cannot be read (missing: no
    /// log line; else one).
    static std::optional<std::string> ReadHead(const std::filesystem::path& path, size_t count);
    /// Why `path` is not a regular file that can be opened for reading ("no such file", "not a
    /// regular file", "too many levels of symbolic links", ...), or an empty text when it is.
    /// The check every file handed to a library that opens it itself goes through, so a FIFO,
    /// a device or a symlink loop in place of an asset is refused instead of blocking or
    /// throwing. Logs nothing.
    static std::string RegularFileProblem(const std::filesystem::path& path);
    /// Logs `line` about the file at `path` unless the same line was logged for that file as it
    /// is now (same size and modification time) before: a bad asset that several loaders meet is
    /// one line, and a file that changed is reported again. Main thread only.
    static void ReportOnce(const std::filesystem::path& path, std::string_view line);
    /// Replaces `path` with `bytes` so that a crash leaves the old or the new content, never a
    /// mix: a temporary file in the same folder, fsync, rename, fsync of the folder. The folder
    /// must exist; the file is readable by its owner only (0600). False (one log line, temporary
    /// removed) on failure.
    static bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
    /// Removes the temporaries WriteFileAtomic leaves when the process is killed mid-write
    /// (`<name>.tmp-<pid>-<n>`) from `folder` and the folders directly in it. Only for a folder
    /// no other process writes (the data folder, once its lock is held). The number removed.
    static int RemoveStaleTemporaries(const std::filesystem::path& folder);
    /// Turns a name from outside input into one safe file name: only ASCII letters, digits,
    /// '.', '_' and '-' survive (others become '_'), no leading '.', at most MAX_FILE_NAME
    /// bytes (longer names keep a hash of the whole input so they stay distinct), never empty.
    static std::string SanitizeFileName(std::string_view name);

    static constexpr size_t MAX_FILE_NAME = 120;
};

}  // namespace engine
