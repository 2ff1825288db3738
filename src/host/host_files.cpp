// Temporary: replaced by the real file service.
#include "host/host_files.hpp"

namespace talvek::host {
struct HostFileSystem::State {};
HostFileSystem::HostFileSystem(std::filesystem::path) {}
HostFileSystem::~HostFileSystem() = default;
std::string HostFileSystem::map_argument(std::string_view p) { return std::string(p); }
std::uint8_t HostFileSystem::current_drive() { return 2; }
platform::Result<std::string> HostFileSystem::current_directory(std::uint8_t) { return std::string{}; }
platform::Result<platform::FoundFile> HostFileSystem::find_first(std::string_view, std::uint8_t) { return platform::DosError::no_more_files; }
platform::Result<platform::FoundFile> HostFileSystem::find_next() { return platform::DosError::no_more_files; }
platform::Result<platform::FileHandle> HostFileSystem::open(std::string_view, platform::OpenMode) { return platform::DosError::file_not_found; }
platform::Result<platform::FileHandle> HostFileSystem::create(std::string_view, std::uint8_t) { return platform::DosError::access_denied; }
platform::Result<std::uint16_t> HostFileSystem::read(platform::FileHandle, std::span<std::uint8_t>) { return platform::DosError::invalid_handle; }
platform::Result<std::uint16_t> HostFileSystem::write(platform::FileHandle, std::span<const std::uint8_t>) { return platform::DosError::invalid_handle; }
platform::Result<std::uint32_t> HostFileSystem::seek(platform::FileHandle, std::int32_t, platform::SeekFrom) { return platform::DosError::invalid_handle; }
platform::DosError HostFileSystem::close(platform::FileHandle) { return platform::DosError::invalid_handle; }
platform::DosError HostFileSystem::remove(std::string_view) { return platform::DosError::file_not_found; }
platform::DosError HostFileSystem::rename(std::string_view, std::string_view) { return platform::DosError::file_not_found; }
platform::Result<platform::FileHandle> HostFileSystem::create_replacement(std::string_view) { return platform::DosError::access_denied; }
platform::DosError HostFileSystem::commit_replacement(platform::FileHandle, std::string_view) { return platform::DosError::invalid_handle; }
void HostFileSystem::abandon_replacement(platform::FileHandle) {}
}  // namespace talvek::host
