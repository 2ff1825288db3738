#pragma once
// DOS file and directory services. Paths are DOS paths ("C:\SUB\NOTES.TXT", or relative to the
// DOS current directory); names found are DOS 8.3 names in upper case.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_error.hpp"

namespace talvek::platform {

using FileHandle = std::uint16_t;

namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace attribute

enum class OpenMode : std::uint8_t { read = 0, write = 1, read_write = 2 };
enum class SeekFrom : std::uint8_t { start = 0, current = 1, end = 2 };

// One entry of a directory search (the search result area of services 4Eh/4Fh).
struct FoundFile {
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;  // DOS packed time: hours << 11 | minutes << 5 | seconds / 2
    std::uint16_t date = 0;  // DOS packed date: (year - 1980) << 9 | month << 5 | day
    std::uint32_t size = 0;
    std::string name;  // "NAME.EXT", at most 12 characters
};

// What tells a file apart from itself at another moment: a save compares the file's stamp with
// the one it had when it was read, to learn whether someone else has written it meanwhile.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Service 19h: 0 is A:, 2 is C:.
    virtual std::uint8_t current_drive() = 0;
    // Service 47h: the current directory of a drive (1 = A:, 0 = default) without drive letter and
    // without leading backslash ("" for the root, "SUB\DEEPER" otherwise).
    virtual Result<std::string> current_directory(std::uint8_t drive) = 0;

    // Services 4Eh/4Fh. Entries whose attributes hold bits not in `attributes` (hidden, system,
    // directory) are skipped, as DOS does; plain files are always found.
    virtual Result<FoundFile> find_first(std::string_view pattern, std::uint8_t attributes) = 0;
    virtual Result<FoundFile> find_next() = 0;

    virtual Result<FileHandle> open(std::string_view path, OpenMode mode) = 0;
    virtual Result<FileHandle> create(std::string_view path, std::uint8_t attributes) = 0;
    // Reads and writes transfer at most 65,535 bytes; a short count is not an error.
    virtual Result<std::uint16_t> read(FileHandle handle, std::span<std::uint8_t> buffer) = 0;
    virtual Result<std::uint16_t> write(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
    virtual Result<std::uint32_t> seek(FileHandle handle, std::int32_t offset, SeekFrom from) = 0;
    virtual DosError close(FileHandle handle) = 0;
    virtual DosError remove(std::string_view path) = 0;
    virtual DosError rename(std::string_view from, std::string_view to) = 0;

    // The DOS path of a name the user typed that is no DOS path: a host name, or a path whose
    // parts are separated by "\" or "/", relative to the current directory or after "X:\".
    // Every part names an entry by its DOS name or by its host name, matched without regard to
    // case; the last one may be new, and a new name that is not the lower-case form of its DOS
    // name is bound to that DOS name, so that creating it makes exactly the host file typed.
    // A directory's path ends in "\". Fails with path_not_found when a directory part is
    // missing and with invalid_name for a name no host directory can hold; a machine without
    // host names (plain DOS) has none to map.
    virtual Result<std::string> map_typed_name(std::string_view typed) {
        (void)typed;
        return DosError::invalid_name;
    }

    // Saving without risk to the file: the replacement is written to a temporary file beside the
    // file (through a symbolic link, beside its target) and only `commit_replacement` puts it in
    // place, after flushing it to disk and, when `backup_path` is not empty, keeping the old file
    // under that name. Until the commit the file is untouched; `abandon_replacement` removes the
    // temporary file. A new file gets the permissions a created file gets; an existing one keeps its own.
    virtual Result<FileHandle> create_replacement(std::string_view path) = 0;
    virtual DosError commit_replacement(FileHandle handle, std::string_view backup_path) = 0;
    virtual void abandon_replacement(FileHandle handle) = 0;

    // The stamp of the file at `path` (file_not_found when there is none). A file service that
    // cannot tell answers invalid_function, and the file is then taken as unchanged.
    virtual Result<FileStamp> stamp(std::string_view path) {
        (void)path;
        return DosError::invalid_function;
    }
    // A rescue copy of the text of the file at `path`, when the program has to end with unsaved
    // changes: a new file, written with `write` and finished with `close`, that never touches
    // the file itself or its backup. It lies beside the file, named after it with ".save" (or
    // ".save.1", ".save.2" … when taken), or in the user's own place for such files when that
    // directory cannot be written. A machine without such a place refuses.
    virtual Result<FileHandle> create_rescue(std::string_view) { return DosError::access_denied; }
    // The name of the newest rescue file beside the file at `path`; "" when there is none.
    virtual std::string rescue_beside(std::string_view) { return {}; }
};

}  // namespace talvek::platform
