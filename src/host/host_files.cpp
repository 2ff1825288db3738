#include "host/host_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "host/dos_names.hpp"
#include "host/unique_fd.hpp"
#include "platform/code_page.hpp"

namespace talvek::host {
namespace {

namespace fs = std::filesystem;
using platform::DosError;
using platform::FileHandle;
using platform::FoundFile;
using platform::Result;
namespace attribute = platform::attribute;

constexpr int drive_count = 26;
constexpr int startup_drive = 2;  // C:
constexpr FileHandle first_handle = 5;  // 0-4 are the standard devices
constexpr std::size_t max_open_files = 20;
constexpr std::size_t max_transfer = 0xFFFF;
// A replacement file is written in pieces of this size: few large writes cost the page cache far
// less than many small ones. Nothing of it counts until the commit, which writes the rest and
// reports any failure, so holding the bytes back changes no outcome of a save.
constexpr std::size_t replacement_piece = 256 * 1024;
constexpr int max_link_hops = 40;

// Host paths inside a drive are relative to its root descriptor; "" is the root itself.
std::string child_path(const std::string& dir, std::string_view name) {
    return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}
const char* at_path(const std::string& path) { return path.empty() ? "." : path.c_str(); }

DosError error_of(int error) {
    switch (error) {
    case ENOENT: return DosError::file_not_found;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return DosError::path_not_found;
    case EMFILE: case ENFILE: return DosError::too_many_open_files;
    case ENOSPC: case EDQUOT: return DosError::disk_full;
    case EBADF: return DosError::invalid_handle;
    case ENOMEM: return DosError::insufficient_memory;
    default: return DosError::access_denied;
    }
}

UniqueFd open_directory(int base, const char* path) {
    return UniqueFd(::openat(base, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool is_listable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// One directory entry as DOS sees it.
struct Entry {
    std::string host;
    std::string dos;
    struct stat st {};
};

// What a listing of a directory holds of each entry besides its names.
enum class EntryFacts { all, kind_only };

// Whether the directory entry is a regular file or directory, and its status: from the entry's
// own type where that suffices (`kind_only`: a large directory is then listed without a status
// call per entry), else from the status of what it names (links, file systems without types).
bool read_listable(int dir_fd, const dirent& item, EntryFacts facts, struct stat& st) {
    if (facts == EntryFacts::kind_only && (item.d_type == DT_REG || item.d_type == DT_DIR)) {
        st.st_mode = item.d_type == DT_DIR ? S_IFDIR : S_IFREG;
        return true;
    }
    return ::fstatat(dir_fd, item.d_name, &st, 0) == 0 && is_listable(st);  // broken links, devices
}

// The listable entries of a directory with their DOS names: the one place names are computed.
// With `kind_only`, an entry's status holds no more than its kind.
std::optional<std::vector<Entry>> list_directory(int root, const std::string& dir, EntryFacts facts = EntryFacts::all) {
    UniqueFd fd = open_directory(root, at_path(dir));
    if (!fd.valid()) return std::nullopt;
    DIR* stream = ::fdopendir(fd.get());
    if (stream == nullptr) return std::nullopt;
    const int dir_fd = fd.release();
    std::vector<std::string> hosts;
    std::vector<struct stat> stats;
    while (const dirent* item = ::readdir(stream)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (!read_listable(dir_fd, *item, facts, st)) continue;
        hosts.emplace_back(name);
        stats.push_back(st);
    }
    ::closedir(stream);

    std::vector<std::size_t> order(hosts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hosts[a] < hosts[b]; });
    const auto names = dos_names_of(hosts);  // sorted by host name, as `order` is
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) entries.push_back({names[i].first, names[i].second, stats[order[i]]});
    return entries;
}

// Whether the directory holds a listable entry other than `name` that differs from it only in case.
bool has_case_variant(int root, const std::string& dir, const std::string& name) {
    UniqueFd fd = open_directory(root, at_path(dir));
    if (!fd.valid()) return false;
    DIR* stream = ::fdopendir(fd.get());
    if (stream == nullptr) return false;
    const int dir_fd = fd.release();
    bool found = false;
    while (const dirent* item = ::readdir(stream)) {
        const std::string_view other = item->d_name;
        if (other == name || other.size() != name.size() || lower_ascii(other) != name) continue;
        struct stat st {};
        if (read_listable(dir_fd, *item, EntryFacts::kind_only, st)) {
            found = true;
            break;
        }
    }
    ::closedir(stream);
    return found;
}

// The entry of a kind-only listing with its full status; none when it went meanwhile.
std::optional<Entry> with_status(int root, const std::string& dir, Entry entry) {
    if (::fstatat(root, child_path(dir, entry.host).c_str(), &entry.st, 0) != 0 || !is_listable(entry.st)) return std::nullopt;
    return entry;
}

// The entry of a directory whose DOS name is `dos`: the exact host name, then its lower-case
// form, then a scan comparing every entry's DOS name. An upper-case host name always owns its
// plain DOS name (it sorts before its case variants); the lower-case one only when it has no
// case variant, which would sort before it and take the name.
std::optional<Entry> find_entry(int root, const std::string& dir, const std::string& dos) {
    if (is_short_name(dos)) {
        struct stat st {};
        if (::fstatat(root, child_path(dir, dos).c_str(), &st, 0) == 0 && is_listable(st)) return Entry{dos, dos, st};
        const auto lower = lower_ascii(dos);
        if (lower != dos && ::fstatat(root, child_path(dir, lower).c_str(), &st, 0) == 0 && is_listable(st) &&
            !has_case_variant(root, dir, lower)) {
            return Entry{lower, dos, st};
        }
    }
    auto entries = list_directory(root, dir, EntryFacts::kind_only);
    if (!entries) return std::nullopt;
    for (auto& entry : *entries) {
        if (entry.dos == dos) return with_status(root, dir, std::move(entry));
    }
    return std::nullopt;
}

FoundFile found_file(int root, const std::string& path, const std::string& dos_name, const struct stat& st) {
    FoundFile found;
    found.name = dos_name;
    const bool directory = S_ISDIR(st.st_mode);
    found.attributes = directory ? attribute::directory : attribute::archive;
    if (::faccessat(root, at_path(path), W_OK, AT_EACCESS) != 0) found.attributes |= attribute::read_only;
    const auto leaf = fs::path(path).filename().string();
    if (!leaf.empty() && leaf[0] == '.' && dos_name != "." && dos_name != "..") found.attributes |= attribute::hidden;
    found.size = directory ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), 0xFFFFFFFFu));
    std::tm local{};
    const std::time_t modified = st.st_mtime;
    if (::localtime_r(&modified, &local) != nullptr) {
        const auto stamp = dos_stamp(local);
        found.time = stamp.time;
        found.date = stamp.date;
    }
    return found;
}

std::string random_suffix() {
    static constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += digits[random() % digits.size()];
    return suffix;
}

// The hidden names of a save's temporary files beside `beside`: "." + name + ".talvek-" and
// eight random characters.
constexpr std::string_view temporary_mark = ".talvek-";
constexpr std::size_t temporary_suffix_length = 8;
std::string temporary_prefix(std::string_view beside) {
    std::string prefix(1, '.');
    prefix.append(beside).append(temporary_mark);
    return prefix;
}

// A save holds a lock on each temporary file while it uses it, so that another save of the
// same file can tell a temporary left behind by a killed save from one still being written.
void hold(const UniqueFd& fd) { (void)::flock(fd.get(), LOCK_EX | LOCK_NB); }

// Removes the temporary files beside `beside` that no running save holds: those of saves that
// were killed or hung up on the way.
void remove_stale_temporaries(int dir, std::string_view beside) {
    UniqueFd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid()) return;
    DIR* stream = ::fdopendir(listing.get());
    if (stream == nullptr) return;
    listing.release();
    const std::string prefix = temporary_prefix(beside);
    std::vector<std::string> stale;
    while (const dirent* item = ::readdir(stream)) {
        const std::string_view name = item->d_name;
        if (name.size() != prefix.size() + temporary_suffix_length || name.substr(0, prefix.size()) != prefix) continue;
        UniqueFd fd(::openat(dir, item->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) stale.emplace_back(name);
    }
    ::closedir(stream);
    for (const auto& name : stale) ::unlinkat(dir, name.c_str(), 0);
}

// Creates a new file with an unused hidden name in a directory, held for this save.
std::optional<std::pair<UniqueFd, std::string>> create_temporary(int dir, std::string_view beside, mode_t mode, int& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_prefix(beside) + random_suffix();
        UniqueFd fd(::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.valid()) {
            hold(fd);
            return std::pair{std::move(fd), std::move(name)};
        }
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

bool copy_contents(int from, int to) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += put;
        }
    }
}

// Writes all of the bytes; false, with errno, when the file took fewer.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Renames without replacing an existing entry.
int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to) {
    if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    struct stat st {};
    if (::fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(from_dir, from, to_dir, to);
}

// The longest name a Linux directory entry can have.
constexpr std::size_t longest_host_name = 255;

// A name typed by the user: its drive when it starts with "X:\", its parts, and whether it ends
// in a separator (a directory).
struct TypedName {
    std::optional<int> drive;
    std::vector<std::string> parts;
    bool directory = false;
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A part that a Linux directory can hold as a name: not empty, not too long, no control
// character. (Wildcards are the file list's, never a name to map.)
bool is_host_name(std::string_view part) {
    return !part.empty() && part.size() <= longest_host_name && !has_wildcard(part) &&
           std::none_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::optional<TypedName> split_typed_name(std::string_view typed) {
    TypedName name;
    if (typed.size() >= 3 && typed[1] == ':' && is_separator(typed[2])) {
        const char letter = upper_ascii(typed.substr(0, 1))[0];
        if (letter < 'A' || letter > 'Z') return std::nullopt;
        name.drive = letter - 'A';
        typed.remove_prefix(3);
    }
    name.directory = typed.empty() || is_separator(typed.back());
    if (name.directory && !typed.empty()) typed.remove_suffix(1);
    while (!typed.empty()) {
        const auto end = std::find_if(typed.begin(), typed.end(), is_separator);
        const std::string_view part(typed.begin(), end);
        if (part != "." && part != ".." && !is_host_name(part)) return std::nullopt;
        name.parts.emplace_back(part);
        typed.remove_prefix(part.size() + (end == typed.end() ? 0 : 1));
    }
    return name;
}

// The entry of a directory that a typed part names: the one whose DOS name it is (a name as the
// file list shows it), else the host name itself, else the first host name (in byte order)
// equal to it without regard to case.
std::optional<Entry> find_typed_entry(int root, const std::string& dir, const std::string& typed) {
    if (is_short_name(typed)) {
        if (auto entry = find_entry(root, dir, upper_ascii(typed))) return entry;
    }
    auto entries = list_directory(root, dir, EntryFacts::kind_only);
    if (!entries) return std::nullopt;
    const auto folded = lower_ascii(typed);
    std::optional<Entry> same_but_case;
    for (auto& entry : *entries) {
        if (entry.host == typed) return with_status(root, dir, std::move(entry));
        if (!same_but_case && lower_ascii(entry.host) == folded) same_but_case = std::move(entry);
    }
    if (!same_but_case) return std::nullopt;
    return with_status(root, dir, std::move(*same_but_case));
}

// Whether `path` names something that is neither a regular file, a directory nor a dangling
// symbolic link: a FIFO, socket or device, a link to one, or a loop of links. Such a name is
// never opened, written, replaced or removed (opening a FIFO alone could wait for ever).
bool is_special_entry(int root, const std::string& path) {
    struct stat st {};
    if (::fstatat(root, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        if (::fstatat(root, path.c_str(), &st, 0) != 0) return errno != ENOENT;  // a dangling link names a new file
    }
    return !is_listable(st);
}

// Gives a replacement the old file's owner, then its mode: Linux clears the set-user-id and
// set-group-id bits when the owner changes, so the mode has to come second to keep them.
void keep_owner_and_mode(int fd, const struct stat& original) {
    // Only root may give the file back to another owner; a user's own file needs nothing.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
    (void)::fchmod(fd, original.st_mode & 07777);
}

// Copies all of `from` from its start over `to` from its start, and ends `to` there.
bool overwrite_with(int from, int to) {
    return ::lseek(from, 0, SEEK_SET) == 0 && ::lseek(to, 0, SEEK_SET) == 0 && copy_contents(from, to) &&
           ::ftruncate(to, ::lseek(to, 0, SEEK_CUR)) == 0 && ::fsync(to) == 0;
}

// Swaps two names in one step; false (with errno) when the file system cannot, or `to` is missing.
bool exchange_names(int from_dir, const char* from, int to_dir, const char* to) {
    return ::renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE) == 0;
}

// Creates `base`, or `base.1`, `base.2` … when taken, as a new private file.
std::optional<std::pair<UniqueFd, std::string>> create_numbered(int dir, const std::string& base, int& error) {
    constexpr int most_numbers = 1000;
    for (int number = 0; number < most_numbers; ++number) {
        std::string name = number == 0 ? base : base + "." + std::to_string(number);
        UniqueFd fd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
        if (fd.valid()) return std::pair{std::move(fd), std::move(name)};
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

// The user's state directory for TALVEK: $XDG_STATE_HOME/talvek, or ~/.local/state/talvek.
fs::path state_directory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && fs::path(state).is_absolute()) return fs::path(state) / "talvek";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && *home != '\0' ? home : "/") / ".local" / "state" / "talvek";
}

}  // namespace

struct HostFileSystem::State {
    struct Drive {
        fs::path root;
        UniqueFd fd;
        std::vector<std::string> current;  // DOS names of the current directory
    };
    // A DOS path taken apart: the host directory it lies in and its last component.
    struct Location {
        int drive = startup_drive;
        std::string dir;       // host path of the directory, relative to the drive root
        std::string leaf_dos;  // DOS name of the last component ("" when the path is a root)
        std::optional<Entry> leaf;  // the entry when it exists
        // The name a new file would get is taken by a special file (see is_special_entry).
        bool special = false;
    };
    // Where a replacement goes: the real file (a symbolic link's target) and the temporary beside it.
    struct Replacement {
        UniqueFd dir;
        std::string target;
        std::string temporary;
        bool existed = false;
        // Written bytes not yet handed to the file (see write_pending).
        std::vector<std::uint8_t> pending;
        // A piece the file did not take: the replacement is incomplete and cannot be committed.
        bool failed = false;
    };
    struct OpenFile {
        UniqueFd fd;
        std::optional<Replacement> replacement;
        bool flush_on_close = false;  // a rescue file reaches the disk before it counts as written
    };
    // Hands a replacement's pending bytes to its file. False, with errno, when the file took
    // fewer (a full disk) or the write failed, now or before: every later write and the commit
    // then fail too.
    static bool write_pending(OpenFile& file);
    static platform::Result<std::uint16_t> write_replacement(OpenFile& file, std::span<const std::uint8_t> bytes);
    bool write_in_place(OpenFile& open_file, int file_fd, const struct stat& original, const UniqueFd& backup_dir,
                        const std::string& backup_leaf) const;
    using Binding = std::tuple<int, std::string, std::string>;  // drive, host directory, DOS name

    std::array<std::optional<Drive>, drive_count> drives;
    std::map<FileHandle, OpenFile> open_files;
    std::map<Binding, std::string> bindings;
    std::vector<FoundFile> search;
    std::size_t search_next = 0;
    CommitStep failing_step = CommitStep::none;
    std::function<void(CommitStep)> step_hook;
    std::optional<fs::path> rescue_directory;  // instead of the user's state directory
    std::string last_rescue;
    // Lets go of the text a save replaced. The last close of a replaced file gives back its
    // blocks and cached pages, which takes the kernel about a millisecond for a large file:
    // done beside the editor, it does not hold up the screen's answer to the save.
    std::jthread letting_go;

    int root_fd(int drive) const { return drives[static_cast<std::size_t>(drive)]->fd.get(); }

    // Drive, then the components after the current directory's when the path is relative.
    Result<std::pair<int, std::vector<std::string>>> split(std::string_view path) const {
        const std::string text = upper_ascii(path);
        std::string_view rest = text;
        int drive = startup_drive;
        if (rest.size() >= 2 && rest[1] == ':') {
            if (rest[0] < 'A' || rest[0] > 'Z') return DosError::path_not_found;
            drive = rest[0] - 'A';
            rest.remove_prefix(2);
        }
        if (!drives[static_cast<std::size_t>(drive)]) return DosError::path_not_found;
        std::vector<std::string> parts;
        const bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
        if (!absolute) parts = drives[static_cast<std::size_t>(drive)]->current;
        while (!rest.empty()) {
            const auto end = rest.find_first_of("\\/");
            const auto part = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (parts.empty()) return DosError::path_not_found;
                parts.pop_back();
                continue;
            }
            if (std::any_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
                return DosError::path_not_found;
            }
            parts.emplace_back(part);
        }
        return std::pair{drive, std::move(parts)};
    }

    // Resolves every directory of a DOS path one component at a time and looks up its last one.
    Result<Location> locate(std::string_view path) const {
        auto split_path = split(path);
        if (!split_path) return split_path.error();
        auto& [drive, parts] = *split_path;
        Location location;
        location.drive = drive;
        const int root = root_fd(drive);
        if (root < 0) return DosError::path_not_found;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const auto entry = find_entry(root, location.dir, parts[i]);
            if (!entry || !S_ISDIR(entry->st.st_mode)) return DosError::path_not_found;
            location.dir = child_path(location.dir, entry->host);
        }
        if (!parts.empty()) {
            location.leaf_dos = parts.back();
            location.leaf = find_entry(root, location.dir, parts.back());
            location.special = !location.leaf && is_special_entry(root, child_path(location.dir, new_host_name(location)));
        }
        return location;
    }

    std::string host_path(const Location& location) const {
        return location.leaf ? child_path(location.dir, location.leaf->host) : location.dir;
    }

    // The host name a new file of this DOS name gets.
    std::string new_host_name(const Location& location) const {
        const auto bound = bindings.find({location.drive, location.dir, location.leaf_dos});
        return bound != bindings.end() ? bound->second : lower_ascii(location.leaf_dos);
    }

    Result<FileHandle> add_handle(OpenFile file) {
        if (open_files.size() >= max_open_files) return DosError::too_many_open_files;
        FileHandle handle = first_handle;
        while (open_files.count(handle) != 0) ++handle;
        open_files.emplace(handle, std::move(file));
        return handle;
    }

    OpenFile* find_handle(FileHandle handle) {
        const auto found = open_files.find(handle);
        return found == open_files.end() ? nullptr : &found->second;
    }

    // The drive whose root is `dir` or holds it, mounting `dir` as the next free drive when none does.
    std::optional<std::pair<int, fs::path>> drive_for(const fs::path& dir) {
        for (int drive = startup_drive; drive < drive_count; ++drive) {
            const auto& mounted = drives[static_cast<std::size_t>(drive)];
            if (!mounted) continue;
            const auto relative = dir.lexically_relative(mounted->root);
            if (!relative.empty() && *relative.begin() != "..") return std::pair{drive, relative == "." ? fs::path{} : relative};
        }
        for (int drive = startup_drive + 1; drive < drive_count; ++drive) {
            auto& slot = drives[static_cast<std::size_t>(drive)];
            if (slot) continue;
            slot = Drive{dir, open_directory(AT_FDCWD, dir.c_str()), {}};
            return std::pair{drive, fs::path{}};
        }
        return std::nullopt;
    }

    bool fails(CommitStep step) const { return failing_step == step; }
    // Announces a step of the commit to the test's hook; whether the test makes it fail.
    bool step_fails(CommitStep step) const {
        if (step_hook) step_hook(step);
        return fails(step);
    }
};

HostFileSystem::HostFileSystem(std::filesystem::path startup_dir) : state_(std::make_unique<State>()) {
    const auto root = fs::absolute(startup_dir).lexically_normal();
    const auto trimmed = root.has_filename() ? root : root.parent_path();
    state_->drives[startup_drive] = State::Drive{trimmed, open_directory(AT_FDCWD, trimmed.c_str()), {}};
}

HostFileSystem::~HostFileSystem() = default;

void HostFileSystem::fail_commit_at(CommitStep step) { state_->failing_step = step; }

void HostFileSystem::on_commit_step(std::function<void(CommitStep)> hook) { state_->step_hook = std::move(hook); }

void HostFileSystem::set_rescue_directory(std::filesystem::path dir) { state_->rescue_directory = std::move(dir); }

const std::string& HostFileSystem::last_rescue() const { return state_->last_rescue; }

std::string HostFileSystem::map_argument(std::string_view host_path) {
    if (host_path.empty()) return {};
    const auto& startup_root = state_->drives[startup_drive]->root;
    fs::path full = fs::path(host_path);
    if (!full.is_absolute()) full = startup_root / full;
    full = full.lexically_normal();
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path()) full = full.parent_path();

    const std::string leaf = full.filename().string();
    const bool pattern = has_wildcard(leaf);
    struct stat st {};
    const bool is_directory = !pattern && ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // A directory is shown as itself; a file or pattern as its directory plus its name.
    const fs::path dir = is_directory ? full : full.parent_path();
    const auto place = state_->drive_for(dir);
    if (!place) return upper_ascii(host_path);
    const int drive = place->first;
    const fs::path relative = place->second;
    const int root = state_->root_fd(drive);

    std::string dos = std::string(1, static_cast<char>('A' + drive)) + ":";
    std::string host_dir;
    bool exists = root >= 0;
    auto dos_name_in = [&](const std::string& name, bool add_if_missing) {
        if (exists) {
            if (auto entries = list_directory(root, host_dir, EntryFacts::kind_only)) {
                std::vector<std::string> hosts;
                for (const auto& entry : *entries) {
                    if (entry.host == name) return entry.dos;
                    hosts.push_back(entry.host);
                }
                if (add_if_missing) {
                    hosts.push_back(name);
                    for (const auto& [host, dos_name] : dos_names_of(hosts)) {
                        if (host == name) return dos_name;
                    }
                }
            }
        }
        return is_short_name(name) ? upper_ascii(name) : alias_of(name);
    };
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        const auto dos_part = dos_name_in(name, false);
        dos += "\\" + dos_part;
        struct stat part_st {};
        const auto next = child_path(host_dir, name);
        exists = exists && ::fstatat(root, next.c_str(), &part_st, 0) == 0 && S_ISDIR(part_st.st_mode);
        host_dir = next;
    }
    if (is_directory) return dos + "\\";
    if (pattern) return dos + "\\" + upper_ascii(leaf);

    struct stat leaf_st {};
    const bool leaf_exists = exists && ::fstatat(root, child_path(host_dir, leaf).c_str(), &leaf_st, 0) == 0 && is_listable(leaf_st);
    const auto dos_leaf = dos_name_in(leaf, exists && !leaf_exists);
    if (exists && !leaf_exists && lower_ascii(dos_leaf) != leaf) state_->bindings[{drive, host_dir, dos_leaf}] = leaf;
    return dos + "\\" + dos_leaf;
}

platform::Result<std::string> HostFileSystem::map_typed_name(std::string_view typed_cp437) {
    // The name is typed in code page 437; host names are UTF-8.
    std::string typed;
    for (const char c : typed_cp437) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            typed += c;
            continue;
        }
        std::array<std::uint8_t, 3> utf8{};
        const std::size_t length = platform::utf8_of_code(code, utf8);
        typed.append(reinterpret_cast<const char*>(utf8.data()), length);
    }
    const auto name = split_typed_name(typed);
    if (!name) return DosError::invalid_name;
    const int drive = name->drive.value_or(startup_drive);
    if (drive >= drive_count || !state_->drives[static_cast<std::size_t>(drive)]) return DosError::path_not_found;
    const auto& mounted = *state_->drives[static_cast<std::size_t>(drive)];
    const int root = mounted.fd.get();
    if (root < 0) return DosError::path_not_found;

    // The host names of the directories walked, from the drive's root: the current directory
    // first unless the name starts at the root.
    std::vector<std::string> dirs;
    auto dir_path = [&] {
        std::string path;
        for (const auto& dir : dirs) path = child_path(path, dir);
        return path;
    };
    if (!name->drive) {
        for (const auto& dos : mounted.current) {
            const auto entry = find_entry(root, dir_path(), dos);
            if (!entry || !S_ISDIR(entry->st.st_mode)) return DosError::path_not_found;
            dirs.push_back(entry->host);
        }
    }
    std::string leaf;
    for (std::size_t i = 0; i < name->parts.size(); ++i) {
        const auto& part = name->parts[i];
        const bool last = i + 1 == name->parts.size() && !name->directory;
        if (part == "." || part == "..") {
            if (part == ".." && dirs.empty()) return DosError::path_not_found;
            if (part == "..") dirs.pop_back();
            continue;  // (a name ending in one of them names a directory)
        }
        const auto entry = find_typed_entry(root, dir_path(), part);
        if (last) {
            // An existing entry under its own host name; a new one exactly as typed.
            leaf = entry ? entry->host : part;
            break;
        }
        if (!entry || !S_ISDIR(entry->st.st_mode)) return DosError::path_not_found;
        dirs.push_back(entry->host);
    }
    fs::path host = mounted.root;
    for (const auto& dir : dirs) host /= dir;
    if (!leaf.empty()) host /= leaf;
    // The command line's mapping gives the DOS names and binds a new long name.
    auto dos = map_argument(host.string());
    if (name->directory && !dos.ends_with('\\')) return DosError::path_not_found;
    return dos;
}

std::uint8_t HostFileSystem::current_drive() { return startup_drive; }

platform::Result<std::string> HostFileSystem::current_directory(std::uint8_t drive) {
    const int index = drive == 0 ? startup_drive : drive - 1;
    if (index < 0 || index >= drive_count || !state_->drives[static_cast<std::size_t>(index)]) return DosError::invalid_drive;
    std::string path;
    for (const auto& part : state_->drives[static_cast<std::size_t>(index)]->current) {
        if (!path.empty()) path += "\\";
        path += part;
    }
    return path;
}

platform::Result<platform::FoundFile> HostFileSystem::find_first(std::string_view pattern, std::uint8_t attributes) {
    state_->search.clear();
    state_->search_next = 0;
    auto location = state_->locate(pattern);
    if (!location) return location.error();
    if (location->leaf_dos.empty()) return DosError::no_more_files;
    const int root = state_->root_fd(location->drive);
    auto entries = list_directory(root, location->dir);
    if (!entries) return DosError::path_not_found;

    const std::uint8_t excluded = static_cast<std::uint8_t>(
        (attribute::hidden | attribute::system | attribute::directory) & ~attributes);
    auto offer = [&](const std::string& path, const std::string& dos, const struct stat& st) {
        if (!matches_pattern(dos, location->leaf_dos)) return;
        auto found = found_file(root, path, dos, st);
        if ((found.attributes & excluded) == 0) state_->search.push_back(std::move(found));
    };
    // A subdirectory lists itself and its parent first, as DOS does.
    if (!location->dir.empty()) {
        struct stat st {};
        if (::fstatat(root, location->dir.c_str(), &st, 0) == 0) offer(location->dir, ".", st);
        const auto parent = fs::path(location->dir).parent_path().string();
        if (::fstatat(root, at_path(parent), &st, 0) == 0) offer(parent, "..", st);
    }
    for (const auto& entry : *entries) offer(child_path(location->dir, entry.host), entry.dos, entry.st);
    return find_next();
}

platform::Result<platform::FoundFile> HostFileSystem::find_next() {
    if (state_->search_next >= state_->search.size()) return DosError::no_more_files;
    return state_->search[state_->search_next++];
}

platform::Result<platform::FileHandle> HostFileSystem::open(std::string_view path, platform::OpenMode mode) {
    auto location = state_->locate(path);
    if (!location) return location.error();
    if (location->leaf_dos.empty()) return DosError::access_denied;
    if (location->special) return DosError::access_denied;
    if (!location->leaf) return DosError::file_not_found;
    if (S_ISDIR(location->leaf->st.st_mode)) return DosError::access_denied;
    const int flags = mode == platform::OpenMode::read ? O_RDONLY : mode == platform::OpenMode::write ? O_WRONLY : O_RDWR;
    // Without waiting, in case the name has become a FIFO since it was looked up; only a
    // regular file is kept open.
    UniqueFd fd(::openat(state_->root_fd(location->drive), state_->host_path(*location).c_str(),
                         flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return error_of(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return DosError::access_denied;
    (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return state_->add_handle({std::move(fd), std::nullopt});
}

platform::Result<platform::FileHandle> HostFileSystem::create(std::string_view path, std::uint8_t attributes) {
    auto location = state_->locate(path);
    if (!location) return location.error();
    if (location->leaf_dos.empty()) return DosError::access_denied;
    if (location->special) return DosError::access_denied;
    const int root = state_->root_fd(location->drive);
    UniqueFd fd;
    if (location->leaf) {
        // An existing file keeps its host name and is emptied.
        if (S_ISDIR(location->leaf->st.st_mode)) return DosError::access_denied;
        fd = UniqueFd(::openat(root, state_->host_path(*location).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) return DosError::access_denied;
        if (fd.valid() && ::ftruncate(fd.get(), 0) != 0) return error_of(errno);
    } else {
        if (!is_short_name(location->leaf_dos)) return DosError::path_not_found;
        const auto name = child_path(location->dir, state_->new_host_name(*location));
        fd = UniqueFd(::openat(root, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    }
    if (!fd.valid()) return error_of(errno);
    struct stat st {};
    if ((attributes & attribute::read_only) != 0 && ::fstat(fd.get(), &st) == 0) (void)::fchmod(fd.get(), st.st_mode & 07555);
    return state_->add_handle({std::move(fd), std::nullopt});
}

bool HostFileSystem::State::write_pending(OpenFile& file) {
    auto& pending = file.replacement->pending;
    if (file.replacement->failed) {
        errno = EIO;
        return false;
    }
    if (pending.empty()) return true;
    const bool written = write_all(file.fd.get(), pending);
    const std::size_t piece = pending.size();
    pending.clear();
    if (!written) file.replacement->failed = true;
    // The disk starts on what is written while the rest is formed, so the flush before the
    // commit has less left to wait for. (A failure here is the flush's to report.)
    if (written && piece >= replacement_piece) (void)::sync_file_range(file.fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return written;
}

platform::Result<std::uint16_t> HostFileSystem::read(platform::FileHandle handle, std::span<std::uint8_t> buffer) {
    auto* file = state_->find_handle(handle);
    if (file == nullptr) return DosError::invalid_handle;
    if (file->replacement && !State::write_pending(*file)) return DosError::write_fault;
    const std::size_t wanted = std::min(buffer.size(), max_transfer);
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(file->fd.get(), buffer.data() + done, wanted - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            if (done > 0) break;
            return errno == EBADF ? DosError::access_denied : DosError::read_fault;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::uint16_t>(done);
}

platform::Result<std::uint16_t> HostFileSystem::write(platform::FileHandle handle, std::span<const std::uint8_t> bytes) {
    auto* file = state_->find_handle(handle);
    if (file == nullptr) return DosError::invalid_handle;
    const int fd = file->fd.get();
    if (file->replacement && !bytes.empty()) return State::write_replacement(*file, bytes);
    if (file->replacement && !State::write_pending(*file)) return DosError::write_fault;
    if (bytes.empty()) {
        // DOS: a write of no bytes ends the file at the file pointer.
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        if (here < 0 || ::ftruncate(fd, here) != 0) return DosError::access_denied;
        return std::uint16_t{0};
    }
    const std::size_t wanted = std::min(bytes.size(), max_transfer);
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t put = ::write(fd, bytes.data() + done, wanted - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            // A full disk is a short count, as DOS reports it; other failures are errors.
            if (done > 0 || errno == ENOSPC || errno == EDQUOT) break;
            return errno == EBADF ? DosError::access_denied : DosError::write_fault;
        }
        done += static_cast<std::size_t>(put);
    }
    return static_cast<std::uint16_t>(done);
}

// The bytes join the replacement's pending ones, which go to the file once they make a piece.
// A piece the file does not take in full fails this write: a full disk as a short count of
// nothing, as DOS reports it, other failures as errors.
platform::Result<std::uint16_t> HostFileSystem::State::write_replacement(OpenFile& file, std::span<const std::uint8_t> bytes) {
    bytes = bytes.first(std::min(bytes.size(), max_transfer));
    if (file.replacement->failed) return DosError::write_fault;
    auto& pending = file.replacement->pending;
    if (pending.capacity() < replacement_piece + max_transfer) pending.reserve(replacement_piece + max_transfer);
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    if (pending.size() >= replacement_piece && !write_pending(file)) {
        if (errno == ENOSPC || errno == EDQUOT) return std::uint16_t{0};
        return errno == EBADF ? DosError::access_denied : DosError::write_fault;
    }
    return static_cast<std::uint16_t>(bytes.size());
}

platform::Result<std::uint32_t> HostFileSystem::seek(platform::FileHandle handle, std::int32_t offset, platform::SeekFrom from) {
    auto* file = state_->find_handle(handle);
    if (file == nullptr) return DosError::invalid_handle;
    if (file->replacement && !State::write_pending(*file)) return DosError::write_fault;
    // From the start DOS takes the offset as an unsigned 32-bit position.
    const off_t distance = from == platform::SeekFrom::start ? static_cast<off_t>(static_cast<std::uint32_t>(offset)) : offset;
    const int whence = from == platform::SeekFrom::start ? SEEK_SET : from == platform::SeekFrom::current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(file->fd.get(), distance, whence);
    if (position < 0) return DosError::invalid_function;
    return static_cast<std::uint32_t>(position);
}

platform::DosError HostFileSystem::close(platform::FileHandle handle) {
    auto* file = state_->find_handle(handle);
    if (file == nullptr) return DosError::invalid_handle;
    if (file->replacement) {
        abandon_replacement(handle);
        return DosError::none;
    }
    const bool flushed = !file->flush_on_close || ::fsync(file->fd.get()) == 0;
    const int result = file->fd.reset();
    state_->open_files.erase(handle);
    if (!flushed) return DosError::write_fault;
    return result == 0 ? DosError::none : DosError::write_fault;
}

platform::DosError HostFileSystem::remove(std::string_view path) {
    auto location = state_->locate(path);
    if (!location) return location.error();
    if (location->leaf_dos.empty()) return DosError::access_denied;
    if (!location->leaf) return DosError::file_not_found;
    if (S_ISDIR(location->leaf->st.st_mode)) return DosError::access_denied;
    const int root = state_->root_fd(location->drive);
    const auto host = state_->host_path(*location);
    // DOS refuses to delete a read-only file.
    if (::faccessat(root, host.c_str(), W_OK, AT_EACCESS) != 0) return DosError::access_denied;
    if (::unlinkat(root, host.c_str(), 0) != 0) return error_of(errno);
    return DosError::none;
}

platform::DosError HostFileSystem::rename(std::string_view from, std::string_view to) {
    auto source = state_->locate(from);
    if (!source) return source.error();
    if (source->leaf_dos.empty()) return DosError::access_denied;
    if (!source->leaf) return DosError::file_not_found;
    auto target = state_->locate(to);
    if (!target) return target.error();
    if (target->leaf_dos.empty() || target->leaf || target->drive != source->drive) return DosError::access_denied;
    if (!is_short_name(target->leaf_dos)) return DosError::path_not_found;
    const int root = state_->root_fd(source->drive);
    const auto new_name = child_path(target->dir, state_->new_host_name(*target));
    if (rename_no_replace(root, state_->host_path(*source).c_str(), root, new_name.c_str()) != 0) {
        return errno == EEXIST ? DosError::access_denied : error_of(errno);
    }
    return DosError::none;
}

platform::Result<platform::FileHandle> HostFileSystem::create_replacement(std::string_view path) {
    auto location = state_->locate(path);
    if (!location) return location.error();
    if (location->leaf_dos.empty() || location->special) return DosError::access_denied;
    if (location->leaf && S_ISDIR(location->leaf->st.st_mode)) return DosError::access_denied;
    if (!location->leaf && !is_short_name(location->leaf_dos)) return DosError::path_not_found;

    State::Replacement replacement;
    replacement.dir = open_directory(state_->root_fd(location->drive), at_path(location->dir));
    if (!replacement.dir.valid()) return error_of(errno);
    replacement.target = location->leaf ? location->leaf->host : state_->new_host_name(*location);
    // A symbolic link is kept; its target is what gets replaced, or created when it is missing.
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::fstatat(replacement.dir.get(), replacement.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) break;
            return error_of(errno);
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) return DosError::access_denied;
            replacement.existed = true;
            break;
        }
        if (hop == max_link_hops) return DosError::access_denied;
        std::array<char, 4096> link{};
        const ssize_t length = ::readlinkat(replacement.dir.get(), replacement.target.c_str(), link.data(), link.size() - 1);
        if (length < 0) return error_of(errno);
        const fs::path points_to(std::string(link.data(), static_cast<std::size_t>(length)));
        if (!points_to.has_filename()) return DosError::access_denied;
        const auto parent = points_to.parent_path();
        if (!parent.empty()) {
            replacement.dir = open_directory(replacement.dir.get(), parent.c_str());
            if (!replacement.dir.valid()) return error_of(errno);
        }
        replacement.target = points_to.filename().string();
    }
    if (replacement.existed && ::faccessat(replacement.dir.get(), replacement.target.c_str(), W_OK, AT_EACCESS) != 0) {
        return DosError::access_denied;
    }
    if (state_->open_files.size() >= max_open_files) return DosError::too_many_open_files;
    remove_stale_temporaries(replacement.dir.get(), replacement.target);
    // A new file gets the mode a created file gets; an existing one gets its own at the commit.
    int error = 0;
    auto temporary = create_temporary(replacement.dir.get(), replacement.target, replacement.existed ? 0600 : 0666, error);
    if (!temporary) return error_of(error);
    replacement.temporary = std::move(temporary->second);
    return state_->add_handle({std::move(temporary->first), std::move(replacement)});
}

// The steps, each announced to the step hook first (a test kills the save there):
//   flush        the new text reaches the disk in its temporary file;
//   backup       the old file gets a hidden second name (or copy) beside the backup;
//   keep_backup  that name becomes the backup, in one swap with the old backup;
//   replace      the new text takes the file's name.
// So a save killed at any moment leaves the old file with its old backup, or the old file as
// its own backup too, or the new file with the old one as backup; never less.
platform::DosError HostFileSystem::commit_replacement(platform::FileHandle handle, std::string_view backup_path) {
    auto* file = state_->find_handle(handle);
    if (file == nullptr || !file->replacement) return DosError::invalid_handle;
    State::OpenFile open_file = std::move(*file);
    state_->open_files.erase(handle);
    auto& replacement = *open_file.replacement;
    const int dir = replacement.dir.get();
    const char* temporary = replacement.temporary.c_str();
    const char* target = replacement.target.c_str();
    auto give_up = [&](DosError error) {
        open_file.fd.reset();
        ::unlinkat(dir, temporary, 0);
        return error;
    };

    if (!State::write_pending(open_file)) return give_up(DosError::write_fault);
    if (state_->step_fails(CommitStep::flush) || ::fsync(open_file.fd.get()) != 0) return give_up(DosError::write_fault);
    struct stat original {};
    const bool existed = ::fstatat(dir, target, &original, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && !S_ISREG(original.st_mode)) return give_up(DosError::access_denied);
    if (existed != replacement.existed) return give_up(DosError::access_denied);  // changed meanwhile
    // A file with further hard links is written in place, since a rename would leave the other
    // names with the old text. The new text is first complete and on disk in the temporary file
    // (and the old text in the backup or a hidden copy), so that an in-place write that fails
    // can be undone, and one that is killed half-way still has the whole new text beside it.
    const bool in_place = existed && original.st_nlink > 1;
    // Held open across the rename, so that the rename does not have to free the old text.
    UniqueFd old_text;
    if (existed) old_text = UniqueFd(::openat(dir, target, (in_place ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in_place && !old_text.valid()) return give_up(error_of(errno));
    if (existed && !in_place) keep_owner_and_mode(open_file.fd.get(), original);

    // The old file is first copied beside the backup under a hidden name, and the copy takes
    // the backup's name before the new text takes the file's. (A copy, not a second link: a
    // file and its backup sharing one inode after a kill would be written in place together.)
    UniqueFd backup_dir;
    std::string backup_leaf;
    std::string backup_temporary;
    UniqueFd backup_hold;
    if (existed && !backup_path.empty()) {
        auto backup = state_->locate(backup_path);
        if (!backup) return give_up(backup.error());
        if (backup->leaf_dos.empty() || backup->special || (backup->leaf && S_ISDIR(backup->leaf->st.st_mode))) {
            return give_up(DosError::access_denied);
        }
        backup_dir = open_directory(state_->root_fd(backup->drive), at_path(backup->dir));
        if (!backup_dir.valid()) return give_up(error_of(errno));
        backup_leaf = backup->leaf ? backup->leaf->host : state_->new_host_name(*backup);
        remove_stale_temporaries(backup_dir.get(), backup_leaf);
        const bool same_file = backup->leaf && backup->leaf->st.st_dev == original.st_dev && backup->leaf->st.st_ino == original.st_ino;
        if (same_file) {
            backup_dir.reset();
        } else {
            if (state_->step_fails(CommitStep::backup)) return give_up(DosError::access_denied);
            int error = 0;
            auto copy = create_temporary(backup_dir.get(), backup_leaf, 0600, error);
            if (!copy) return give_up(error_of(error));
            const bool copied = old_text.valid() && copy_contents(old_text.get(), copy->first.get()) &&
                                ::fchmod(copy->first.get(), original.st_mode & 07777) == 0 &&
                                ::fsync(copy->first.get()) == 0;
            if (!copied) {
                ::unlinkat(backup_dir.get(), copy->second.c_str(), 0);
                return give_up(DosError::write_fault);
            }
            backup_temporary = copy->second;
            backup_hold = std::move(copy->first);
        }
    }
    auto drop_backup_temporary = [&] {
        if (!backup_temporary.empty()) ::unlinkat(backup_dir.get(), backup_temporary.c_str(), 0);
    };
    // After the swap the hidden name holds the old backup, until the save has succeeded.
    bool swapped = false;
    if (!backup_temporary.empty()) {
        const bool kept = !state_->step_fails(CommitStep::keep_backup) &&
                          ((swapped = exchange_names(backup_dir.get(), backup_temporary.c_str(), backup_dir.get(), backup_leaf.c_str())) ||
                           ::renameat(backup_dir.get(), backup_temporary.c_str(), backup_dir.get(), backup_leaf.c_str()) == 0);
        if (!kept) {
            drop_backup_temporary();
            return give_up(DosError::access_denied);
        }
        if (!swapped) backup_temporary.clear();
        ::fsync(backup_dir.get());
    }
    auto undo_backup = [&] {
        if (swapped) {
            exchange_names(backup_dir.get(), backup_temporary.c_str(), backup_dir.get(), backup_leaf.c_str());
            drop_backup_temporary();
        }
    };

    if (in_place) {
        if (!state_->write_in_place(open_file, old_text.get(), original, backup_dir, backup_leaf)) {
            undo_backup();
            return give_up(DosError::write_fault);
        }
        open_file.fd.reset();
        ::unlinkat(dir, temporary, 0);
    } else {
        if (open_file.fd.reset() != 0) {
            undo_backup();
            return give_up(DosError::write_fault);
        }
        // A new file must not take the place of something that appeared meanwhile.
        const bool replaced = !state_->step_fails(CommitStep::replace) &&
                              (existed ? ::renameat(dir, temporary, dir, target) : rename_no_replace(dir, temporary, dir, target)) == 0;
        if (!replaced) {
            const auto error = errno == EEXIST || state_->fails(CommitStep::replace) ? DosError::access_denied : error_of(errno);
            undo_backup();
            return give_up(error);
        }
    }
    drop_backup_temporary();
    // The new name, and the backup's when it lies in the same directory, reach the disk.
    ::fsync(dir);
    struct stat replaced {};
    if (!in_place && old_text.valid() && ::fstat(old_text.get(), &replaced) == 0 && replaced.st_nlink == 0) {
        // (Assigning waits for the previous one. Without a thread the text is let go here.)
        try {
            state_->letting_go = std::jthread([text = std::move(old_text)]() mutable { text.reset(); });
        } catch (const std::system_error&) {
        }
    }
    return DosError::none;
}

// Writes the temporary file's text over the file itself. Without a backup the old text is first
// copied to a hidden file beside it, so that a failure on the way can put it back.
bool HostFileSystem::State::write_in_place(OpenFile& open_file, int file_fd, const struct stat& original,
                                           const UniqueFd& backup_dir, const std::string& backup_leaf) const {
    auto& replacement = *open_file.replacement;
    const int dir = replacement.dir.get();
    UniqueFd old_copy;
    std::string old_copy_name;
    if (backup_dir.valid()) {
        old_copy = UniqueFd(::openat(backup_dir.get(), backup_leaf.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    } else {
        int error = 0;
        auto copy = create_temporary(dir, replacement.target, 0600, error);
        if (!copy) return false;
        old_copy_name = std::move(copy->second);
        old_copy = std::move(copy->first);
        if (::lseek(file_fd, 0, SEEK_SET) != 0 || !copy_contents(file_fd, old_copy.get()) || ::fsync(old_copy.get()) != 0) {
            ::unlinkat(dir, old_copy_name.c_str(), 0);
            return false;
        }
    }
    if (!old_copy.valid()) return false;
    const bool written = !step_fails(CommitStep::replace) && overwrite_with(open_file.fd.get(), file_fd);
    if (!written) (void)overwrite_with(old_copy.get(), file_fd);
    // A write by anyone but root clears the set-id bits; the file keeps its mode.
    struct stat now {};
    if (::fstat(file_fd, &now) == 0 && (now.st_mode & 07777) != (original.st_mode & 07777)) {
        (void)::fchmod(file_fd, original.st_mode & 07777);
    }
    if (!old_copy_name.empty()) ::unlinkat(dir, old_copy_name.c_str(), 0);
    return written;
}

void HostFileSystem::abandon_replacement(platform::FileHandle handle) {
    auto* file = state_->find_handle(handle);
    if (file == nullptr || !file->replacement) return;
    file->fd.reset();
    ::unlinkat(file->replacement->dir.get(), file->replacement->temporary.c_str(), 0);
    state_->open_files.erase(handle);
}

platform::Result<platform::FileStamp> HostFileSystem::stamp(std::string_view path) {
    auto location = state_->locate(path);
    if (!location) return location.error();
    if (location->leaf_dos.empty() || !location->leaf) return DosError::file_not_found;
    const struct stat& st = location->leaf->st;
    return platform::FileStamp{static_cast<std::uint64_t>(st.st_size),
                               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                               static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

// The rescue file goes beside the file, named after the host name it has or would get; a
// directory that cannot be written sends it to the user's state directory instead.
platform::Result<platform::FileHandle> HostFileSystem::create_rescue(std::string_view path) {
    auto location = state_->locate(path);
    if (!location) return location.error();
    if (location->leaf_dos.empty()) return DosError::access_denied;
    if (state_->open_files.size() >= max_open_files) return DosError::too_many_open_files;
    const std::string base = (location->leaf ? location->leaf->host : state_->new_host_name(*location)) + ".save";
    const auto& drive_root = state_->drives[static_cast<std::size_t>(location->drive)]->root;
    int error = 0;
    UniqueFd dir = open_directory(state_->root_fd(location->drive), at_path(location->dir));
    auto made = dir.valid() ? create_numbered(dir.get(), base, error) : std::nullopt;
    fs::path where = location->dir.empty() ? drive_root : drive_root / location->dir;
    if (!made) {
        where = state_->rescue_directory ? *state_->rescue_directory : state_directory();
        std::error_code ignored;
        fs::create_directories(where, ignored);
        ::chmod(where.c_str(), 0700);
        UniqueFd state_dir = open_directory(AT_FDCWD, where.c_str());
        if (!state_dir.valid()) return error_of(errno);
        made = create_numbered(state_dir.get(), base, error);
        if (!made) return error_of(error);
    }
    state_->last_rescue = (where / made->second).string();
    State::OpenFile rescue{std::move(made->first), std::nullopt};
    rescue.flush_on_close = true;
    return state_->add_handle(std::move(rescue));
}

// The newest of NAME.save, NAME.save.1, NAME.save.2 … beside the file: the last of the row.
std::string HostFileSystem::rescue_beside(std::string_view path) {
    auto location = state_->locate(path);
    if (!location || location->leaf_dos.empty()) return {};
    const int root = state_->root_fd(location->drive);
    const std::string base = child_path(location->dir, location->leaf ? location->leaf->host : state_->new_host_name(*location)) + ".save";
    std::string found;
    for (int number = 0;; ++number) {
        const std::string name = number == 0 ? base : base + "." + std::to_string(number);
        struct stat st {};
        if (::fstatat(root, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) break;
        found = fs::path(name).filename().string();
    }
    return found;
}

}  // namespace talvek::host
