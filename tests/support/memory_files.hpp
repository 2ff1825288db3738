/*
 * Serves reads and seeks straight from the strings in a map. An open file is a pointer to its
 * bytes and a position, kept in a list that handles index from 5. A test fills the map through
 * add, sets the fault fields directly and passes the object on as a platform::FileSystem. The
 * fault fields are looked at when a call is made, so a test may change them between calls.
 */
#pragma once
// A file service held in memory under full DOS paths, with the faults a disk can show on demand:
// for the loader's tests and the benchmarks that load without touching a disk. It reads only;
// creating and writing are refused.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace talvek::test {

class MemoryFiles final : public platform::FileSystem {
public:
    std::map<std::string, std::string> files;   // full DOS path -> bytes
    std::set<std::string> directories{"C:\\"};  // full DOS paths ending in "\"
    std::string current = "";                   // current directory of drive C:
    // Looked up before files, so a path listed here fails to open whether or not it was added.
    std::map<std::string, platform::DosError> open_errors;
    bool fail_size = false;
    bool fail_rewind = false;
    // Compared with reads, which a failed read leaves unchanged and which counts over all handles
    // together. With 1 here the first read succeeds, and the second and those after it fail until
    // the test changes the field.
    std::optional<int> fail_read_number;  // this read (0-based) fails
    int reads = 0;
    int open_count = 0;  // files open now

    void add(const std::string& path, std::string bytes) {
        files[path] = std::move(bytes);
        // Each backslash ends a directory, so "C:\A\B.TXT" makes both "C:\" and "C:\A\" exist.
        for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
            directories.insert(path.substr(0, at + 1));
        }
    }

    std::uint8_t current_drive() override { return 2; }
    platform::Result<std::string> current_directory(std::uint8_t) override { return current; }
    platform::Result<platform::FoundFile> find_first(std::string_view, std::uint8_t) override {
        return platform::DosError::no_more_files;
    }
    platform::Result<platform::FoundFile> find_next() override { return platform::DosError::no_more_files; }

    platform::Result<platform::FileHandle> open(std::string_view path, platform::OpenMode) override {
        const std::string name(path);
        if (auto error = open_errors.find(name); error != open_errors.end()) return error->second;
        auto file = files.find(name);
        if (file == files.end()) {
            // The + 1 keeps the trailing backslash, the form in which directories holds its paths:
            // "C:\A\X.TXT" looks for "C:\A\". A name without a backslash gives npos + 1, which is
            // 0, and so looks for the empty string.
            const bool directory_exists = directories.count(name.substr(0, name.rfind('\\') + 1)) > 0;
            return directory_exists ? platform::DosError::file_not_found : platform::DosError::path_not_found;
        }
        // std::map leaves its elements in place when others are added, so the pointer holds for as
        // long as this file is not erased.
        handles_.push_back({&file->second, 0});
        ++open_count;
        // The first handle is 5, above the five standard handles of DOS. Entries stay in the list
        // after close, so a number is not given out twice.
        return static_cast<platform::FileHandle>(handles_.size() + 4);
    }
    platform::Result<platform::FileHandle> create(std::string_view, std::uint8_t) override {
        return platform::DosError::access_denied;
    }
    platform::Result<std::uint16_t> read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override {
        if (fail_read_number && reads == *fail_read_number) return platform::DosError::read_fault;
        ++reads;
        Open& open = handles_.at(handle - 5u);
        // The inner min stops the unsigned subtraction from wrapping: with 10 bytes and the
        // position at 12, count is 0.
        const std::size_t count = std::min(buffer.size(), open.bytes->size() - std::min(open.bytes->size(), open.at));
        std::copy_n(open.bytes->begin() + static_cast<std::ptrdiff_t>(open.at), count, buffer.begin());
        open.at += count;
        return static_cast<std::uint16_t>(count);
    }
    platform::Result<std::uint16_t> write(platform::FileHandle, std::span<const std::uint8_t>) override {
        return platform::DosError::access_denied;
    }
    platform::Result<std::uint32_t> seek(platform::FileHandle handle, std::int32_t offset,
                                         platform::SeekFrom from) override {
        Open& open = handles_.at(handle - 5u);
        if (from == platform::SeekFrom::end) {
            if (fail_size) return platform::DosError::invalid_function;
            // A negative offset wraps when made unsigned, and the sum wraps back: 10 bytes with
            // offset -4 give position 6.
            open.at = open.bytes->size() + static_cast<std::size_t>(offset);
        } else if (from == platform::SeekFrom::start) {
            // A seek from the start still succeeds while the position is 0, so the fault shows
            // only once the file has been read or moved in.
            if (fail_rewind && open.at != 0) return platform::DosError::invalid_function;
            open.at = static_cast<std::size_t>(offset);
        } else {
            open.at += static_cast<std::size_t>(offset);
        }
        return static_cast<std::uint32_t>(open.at);
    }
    platform::DosError close(platform::FileHandle) override {
        --open_count;
        return platform::DosError::none;
    }
    platform::DosError remove(std::string_view) override { return platform::DosError::access_denied; }
    platform::DosError rename(std::string_view, std::string_view) override { return platform::DosError::access_denied; }
    platform::Result<platform::FileHandle> create_replacement(std::string_view) override {
        return platform::DosError::access_denied;
    }
    platform::DosError commit_replacement(platform::FileHandle, std::string_view) override {
        return platform::DosError::access_denied;
    }
    void abandon_replacement(platform::FileHandle) override {}

private:
    struct Open {
        std::string* bytes;
        std::size_t at;
    };
    std::vector<Open> handles_;
};

}  // namespace talvek::test
