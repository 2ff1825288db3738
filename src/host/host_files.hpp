#pragma once
// The DOS file service on Linux. Drive C: is the start-up directory; paths outside it are mounted
// as further drives. DOS names map to host names case-insensitively, with stable 8.3 aliases.
// host/ gives platform/'s services on Linux and is the only code that calls the OS; only
// main.cpp sees it.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace talvek::host {

class HostFileSystem final : public platform::FileSystem {
public:
    explicit HostFileSystem(std::filesystem::path startup_dir);
    ~HostFileSystem() override;

    // Turns a command-line argument (a host path, relative to the start-up directory or
    // absolute) into its DOS path, mounting the directory as the next free drive when it lies
    // outside the start-up directory. Wildcards are kept, upper-cased.
    // A new file whose host name is not the lower-case form of its DOS name is bound to that
    // DOS name, so that creating it makes exactly the host file named.
    std::string map_argument(std::string_view host_path);
    // A name typed in the editor: its parts are found as host names (without regard to case) and
    // the result is mapped as a command-line argument is, binding a new long name the same way.
    platform::Result<std::string> map_typed_name(std::string_view typed) override;

    // The steps of `commit_replacement`, so that tests can make one of them fail, or see each
    // one coming (the hook runs before the step; a test that throws there stops the save as a
    // kill would).
    enum class CommitStep { none, flush, backup, keep_backup, replace };
    void fail_commit_at(CommitStep step);
    void on_commit_step(std::function<void(CommitStep)> hook);

    // Rescue files that cannot go beside their file go here instead of the user's state
    // directory ($XDG_STATE_HOME/talvek, ~/.local/state/talvek).
    void set_rescue_directory(std::filesystem::path dir);
    // The host path of the last rescue file created ("" when none).
    const std::string& last_rescue() const;

    std::uint8_t current_drive() override;
    platform::Result<std::string> current_directory(std::uint8_t drive) override;
    platform::Result<platform::FoundFile> find_first(std::string_view pattern, std::uint8_t attributes) override;
    platform::Result<platform::FoundFile> find_next() override;
    platform::Result<platform::FileHandle> open(std::string_view path, platform::OpenMode mode) override;
    platform::Result<platform::FileHandle> create(std::string_view path, std::uint8_t attributes) override;
    platform::Result<std::uint16_t> read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override;
    platform::Result<std::uint16_t> write(platform::FileHandle handle, std::span<const std::uint8_t> bytes) override;
    platform::Result<std::uint32_t> seek(platform::FileHandle handle, std::int32_t offset, platform::SeekFrom from) override;
    // Closing a replacement's handle abandons the replacement.
    platform::DosError close(platform::FileHandle handle) override;
    platform::DosError remove(std::string_view path) override;
    platform::DosError rename(std::string_view from, std::string_view to) override;
    platform::Result<platform::FileHandle> create_replacement(std::string_view path) override;
    // The handle is released whatever the outcome; on failure the temporary file is removed and
    // the file and its backup are as they were.
    platform::DosError commit_replacement(platform::FileHandle handle, std::string_view backup_path) override;
    void abandon_replacement(platform::FileHandle handle) override;
    platform::Result<platform::FileStamp> stamp(std::string_view path) override;
    platform::Result<platform::FileHandle> create_rescue(std::string_view path) override;
    std::string rescue_beside(std::string_view path) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace talvek::host
