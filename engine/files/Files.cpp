/*
 * Chooses and checks the data and assets folders, reads files and replaces them atomically.
 * SetFolders must run before Assets, Data, AssetPath or DataPath, which assert it. Reads share one
 * opener that accepts only regular files. Writes go to a temporary file beside the target that is
 * then renamed into place, and temporaries left behind are recognised by their name and removed.
 */
#include "engine/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The set flag tells folders that were given, even as empty paths, from folders never given.
struct Folders {
    fs::path assets;
    fs::path data;
    bool set = false;
};

Folders& Current() {
    static Folders folders;
    return folders;
}

FolderResult Fail(const fs::path& path, std::string_view what) {
    return {path, std::string(what)};
}

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Leading slashes go first because joining an absolute path would discard the folder: "/ui/a.png"
// gives folder/ui/a.png. A ".." part fails the assertion.
fs::path Inside(const fs::path& folder, std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    const fs::path rel(relative);
    for (const fs::path& part : rel) VX_ASSERT(part != "..");
    return rel.empty() ? folder : folder / rel;
}

// One write may take only part of the bytes, so each round drops what was taken and goes on with
// the rest. A false result can leave some bytes written.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Appends until read returns 0, the end of the file. On false, errno holds the cause, so the
// caller must use it before making another system call.
bool ReadAll(int fd, std::string& out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// A rename is only durable once the folder entry itself reaches the disk.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The same folder normally means the same file system, which rename needs. The process id
// separates running programs and the counter separates writes within one, across threads too:
// save.json.tmp-412-0, then save.json.tmp-412-1. IsTemporaryName must keep matching this form.
fs::path TemporaryBeside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    return path.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Unlike std::hash, this gives the same value in every build, so a long name keeps leading to the
// same file.
uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

bool SafeFileChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Unset, empty and relative values all give an empty path, so the caller moves on to its next
// choice.
fs::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

}  // namespace

// Tries the argument, then XDG_DATA_HOME, then HOME, and creates nothing. The argument is made
// absolute, so a later change of working directory does not move it: a/../save given in /tmp
// becomes /tmp/save.
FolderResult Files::ResolveDataFolder(const fs::path& dataDirArg) {
    if (!dataDirArg.empty()) {
        std::error_code ec;
        fs::path abs = fs::absolute(dataDirArg, ec);
        if (ec) return Fail(dataDirArg, "cannot resolve data folder " + Quoted(dataDirArg));
        return {abs.lexically_normal(), {}};
    }
    if (fs::path xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return {xdg / "vormix", {}};
    if (fs::path home = AbsoluteEnv("HOME"); !home.empty())
        return {home / ".local" / "share" / "vormix", {}};
    return Fail({},
                "cannot choose a data folder: HOME is not set to an absolute path "
                "(use --data-dir)");
}

FolderResult Files::PrepareDataFolder(const fs::path& dataDirArg) {
    FolderResult result = ResolveDataFolder(dataDirArg);
    if (!result.Ok()) return result;
    const fs::path& dir = result.path;
    std::error_code ec;
    // The save and the cached pictures are the player's own: the folder is private, so the
    // files in it are out of other users' reach whatever their own modes say.
    const bool existed = fs::is_directory(dir, ec);
    // Missing parents get the usual permissions; only the last folder is made with mode 0700.
    if (!existed && dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    // EEXIST is let through because another process may have just made the folder. A plain file of
    // that name gives it too, and the check below then reports it.
    if (!existed && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        ec = std::error_code(errno, std::generic_category());
    if (!fs::is_directory(dir)) {
        const std::string why = ec ? ec.message() : "not a folder";
        return Fail(dir, "cannot create data folder " + Quoted(dir) + ": " + why);
    }
    // A folder named on the command line may be shared on purpose; the default one is ours.
    if (dataDirArg.empty()) ::chmod(dir.c_str(), 0700);
    // A folder that cannot be written is still a successful result, with writable false. Creating
    // files in a folder needs both write and search permission.
    result.writable = ::access(dir.c_str(), W_OK | X_OK) == 0;
    return result;
}

FolderResult Files::CheckAssetsFolder(const fs::path& assets) {
    std::error_code ec;
    if (!fs::exists(assets, ec))
        return Fail(assets, "assets folder " + Quoted(assets) + " does not exist");
    if (!fs::is_directory(assets, ec))
        return Fail(assets, "assets folder " + Quoted(assets) + " is not a folder");
    // Relies on the exact text RegularFileProblem returns for a missing file, so the two must
    // change together.
    if (const std::string why = RegularFileProblem(assets / "config.json"); why == "no such file")
        return Fail(assets, "assets folder " + Quoted(assets) + " has no config.json");
    else if (!why.empty())
        return Fail(assets, "cannot read " + Quoted(assets / "config.json") + ": " + why);
    return {assets, {}};
}

void Files::SetFolders(fs::path assets, fs::path data) {
    Current() = {std::move(assets), std::move(data), true};
}

const fs::path& Files::Assets() {
    VX_ASSERT(Current().set);
    return Current().assets;
}

const fs::path& Files::Data() {
    VX_ASSERT(Current().set);
    return Current().data;
}

fs::path Files::AssetPath(std::string_view relative) {
    return Inside(Assets(), relative);
}

fs::path Files::DataPath(std::string_view relative) {
    return Inside(Data(), relative);
}

namespace {

// Opens `path` for reading without blocking (a FIFO would otherwise wait for a writer forever,
// deaf to SIGTERM) and checks that it is a regular file. -1 with `why` set, or with `why` empty
// for a missing file.
int OpenRegular(const fs::path& path, struct stat& st, std::string& why) {
    why.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) why = ErrnoText(errno);
        return -1;
    }
    // The open descriptor is checked, not the path, so the file tested is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<std::string> Files::ReadFile(const fs::path& path, size_t maxBytes) {
    std::string why;
    std::optional<std::string> bytes = ReadFile(path, maxBytes, why);
    // A missing file is left unlogged; its text must match the one the other overload sets.
    if (!bytes && why != "no such file") Log("cannot read " + Quoted(path) + ": " + why);
    return bytes;
}

std::optional<std::string> Files::ReadFile(const fs::path& path, size_t maxBytes,
                                           std::string& problem) {
    struct stat st {};
    std::string why;
    const int fd = OpenRegular(path, st, why);
    std::string bytes;
    if (fd >= 0) {
        // Checked before reserving, so an oversized file costs no memory. A file of exactly
        // maxBytes passes.
        if (static_cast<uint64_t>(st.st_size) > maxBytes) {
            why = "larger than the limit";
        } else {
            bytes.reserve(static_cast<size_t>(st.st_size));
            if (!ReadAll(fd, bytes))
                why = ErrnoText(errno);
            else if (bytes.size() > maxBytes)
                why = "larger than the limit";  // it grew while being read
        }
        ::close(fd);
    }
    // A negative descriptor with an empty reason is how OpenRegular marks a missing file. After a
    // failed read the partial bytes are dropped.
    if (fd < 0 || !why.empty()) {
        problem = !why.empty() ? why : "no such file";
        return std::nullopt;
    }
    problem.clear();
    return bytes;
}

// Loops because read may return fewer bytes than asked. A shorter file is a success: 10 bytes with
// a count of 16 gives 10. An error partway discards what was read, and a missing file gives no
// value and no log line.
std::optional<std::string> Files::ReadHead(const fs::path& path, size_t count) {
    struct stat st {};
    std::string why;
    const int fd = OpenRegular(path, st, why);
    std::string bytes(count, '\0');
    size_t got = 0;
    while (fd >= 0 && got < count) {
        const ssize_t n = ::read(fd, bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = ErrnoText(errno);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (!why.empty()) Log("cannot read " + Quoted(path) + ": " + why);
    if (fd < 0 || !why.empty()) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

// The key joins the line with the file's size and modification time, so a repeated complaint stays
// silent until the file changes. When stat fails, the line alone is the key.
void Files::ReportOnce(const fs::path& path, std::string_view line) {
    static std::set<std::string> told;
    struct stat st {};
    std::string key(line);
    if (::stat(path.c_str(), &st) == 0)
        key += "\n" + std::to_string(st.st_size) + "\n" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    if (told.insert(std::move(key)).second) Log(line);
}

// Tests without opening the file. An empty result describes this moment only; a later open can
// still fail.
std::string Files::RegularFileProblem(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "no such file" : ErrnoText(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return ErrnoText(errno);
    return {};
}

// The order matters: fsync puts the bytes on disk before rename gives them the real name, so an
// interrupted write leaves the old file in place.
bool Files::WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    const fs::path tmp = TemporaryBeside(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno. A failing close counts as a failed
    // write, but does not replace an earlier cause.
    int err = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // Without a descriptor this call created no temporary, so there is nothing of its own to
        // delete.
        if (fd >= 0) ::unlink(tmp.c_str());
        Log("cannot write " + Quoted(path) + ": " + ErrnoText(err));
        return false;
    }
    // The new file is already in place, so the result no longer depends on this step. A bare file
    // name has no parent path and means the current folder.
    SyncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    return true;
}

namespace {

// `<name>.tmp-<digits>-<digits>`, as TemporaryBeside names them.
bool IsTemporaryName(const std::string& name) {
    // The last marker counts, so a target whose own name contains one still works.
    // save.json.tmp-412-0 matches; .tmp-412-0 has no name before the marker, and a.tmp-4-1-2 fails
    // because "1-2" is not all digits.
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const std::string_view rest = std::string_view(name).substr(at + 5);
    const size_t dash = rest.find('-');
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(rest.substr(0, dash)) &&
           digits(rest.substr(dash + 1));
}

int RemoveTemporariesIn(const fs::path& folder, bool descend) {
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code entry;
        // Links are not followed, so a linked folder is not entered and a link named like a
        // temporary stays.
        const fs::file_status st = it->symlink_status(entry);
        if (entry) continue;
        if (descend && fs::is_directory(st)) {
            // Passing false stops the descent after one level of subfolders.
            removed += RemoveTemporariesIn(it->path(), false);
        } else if (fs::is_regular_file(st) && IsTemporaryName(it->path().filename().string())) {
            removed += fs::remove(it->path(), entry) ? 1 : 0;
        }
    }
    return removed;
}

}  // namespace

// Goes by name alone, not by whether the writing process still runs, so it must not overlap a
// write in these folders: that write's rename would fail.
int Files::RemoveStaleTemporaries(const fs::path& folder) {
    return RemoveTemporariesIn(folder, true);
}

std::string Files::SanitizeFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores.
    for (unsigned char c : name) out += SafeFileChar(c) ? static_cast<char>(c) : '_';
    // A leading dot would hide the file or, alone or doubled, name a folder.
    for (char& c : out) {
        if (c != '.') break;
        c = '_';
    }
    if (out.empty()) return "_";
    if (out.size() > MAX_FILE_NAME) {
        // Room for a dash, 16 hex digits and the ending zero. The 17 visible characters bring the
        // name to exactly MAX_FILE_NAME. The hash covers the original name, so long names that
        // differ only in the cut or replaced part still come out different, barring a hash
        // collision.
        char hash[18];
        std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(Fnv1a(name)));
        out.resize(MAX_FILE_NAME - 17);
        out += hash;
    }
    return out;
}

}  // namespace engine
