#pragma once
// A file service that passes every call to another one, except the faults a test asks for:
// refusing to create the replacement file, failing or cutting short the n-th write, or refusing
// to put the replacement in place, or refusing a rescue file. It also counts the writes it let
// through.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace talvek::test {

class FaultyFiles final : public platform::FileSystem {
public:
    explicit FaultyFiles(platform::FileSystem& inner) : inner_(inner) {}

    bool fail_create_replacement = false;
    int fail_write_number = 0;   // 1-based: this write reports a disk-full error (0: none)
    int short_write_number = 0;  // 1-based: this write writes one byte less than asked (0: none)
    bool fail_commit = false;
    bool fail_create_rescue = false;

    int writes = 0;           // writes asked for
    int abandoned = 0;        // abandon_replacement calls
    int committed = 0;        // successful commits
    std::string last_backup;  // the backup path of the last commit asked for

    std::uint8_t current_drive() override { return inner_.current_drive(); }
    platform::Result<std::string> current_directory(std::uint8_t drive) override {
        return inner_.current_directory(drive);
    }
    platform::Result<platform::FoundFile> find_first(std::string_view pattern, std::uint8_t attributes) override {
        return inner_.find_first(pattern, attributes);
    }
    platform::Result<platform::FoundFile> find_next() override { return inner_.find_next(); }
    platform::Result<platform::FileHandle> open(std::string_view path, platform::OpenMode mode) override {
        return inner_.open(path, mode);
    }
    platform::Result<platform::FileHandle> create(std::string_view path, std::uint8_t attributes) override {
        return inner_.create(path, attributes);
    }
    platform::Result<std::uint16_t> read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override {
        return inner_.read(handle, buffer);
    }
    platform::Result<std::uint16_t> write(platform::FileHandle handle, std::span<const std::uint8_t> bytes) override {
        ++writes;
        if (writes == fail_write_number) return platform::DosError::disk_full;
        if (writes == short_write_number && !bytes.empty()) return inner_.write(handle, bytes.first(bytes.size() - 1));
        return inner_.write(handle, bytes);
    }
    platform::Result<std::uint32_t> seek(platform::FileHandle handle, std::int32_t offset, platform::SeekFrom from) override {
        return inner_.seek(handle, offset, from);
    }
    platform::DosError close(platform::FileHandle handle) override { return inner_.close(handle); }
    platform::DosError remove(std::string_view path) override { return inner_.remove(path); }
    platform::DosError rename(std::string_view from, std::string_view to) override { return inner_.rename(from, to); }
    platform::Result<std::string> map_typed_name(std::string_view typed) override { return inner_.map_typed_name(typed); }
    platform::Result<platform::FileHandle> create_replacement(std::string_view path) override {
        if (fail_create_replacement) return platform::DosError::access_denied;
        return inner_.create_replacement(path);
    }
    platform::DosError commit_replacement(platform::FileHandle handle, std::string_view backup_path) override {
        last_backup = std::string(backup_path);
        if (fail_commit) return platform::DosError::access_denied;
        const auto error = inner_.commit_replacement(handle, backup_path);
        if (error == platform::DosError::none) ++committed;
        return error;
    }
    void abandon_replacement(platform::FileHandle handle) override {
        ++abandoned;
        inner_.abandon_replacement(handle);
    }
    platform::Result<platform::FileHandle> create_rescue(std::string_view path) override {
        if (fail_create_rescue) return platform::DosError::access_denied;
        return inner_.create_rescue(path);
    }
    std::string rescue_beside(std::string_view path) override { return inner_.rescue_beside(path); }

    platform::Result<platform::FileStamp> stamp(std::string_view path) override { return inner_.stamp(path); }

private:
    platform::FileSystem& inner_;
};

}  // namespace talvek::test
