// Temporary: replaced by the real settings storage.
#include "host/host_settings.hpp"

namespace talvek::host {
HostSettingsStorage::HostSettingsStorage(std::filesystem::path file) : file_(std::move(file)) {}
std::filesystem::path HostSettingsStorage::default_location() { return {}; }
platform::Result<std::vector<std::uint8_t>> HostSettingsStorage::read(std::size_t) { return platform::DosError::file_not_found; }
platform::DosError HostSettingsStorage::remove() { return platform::DosError::file_not_found; }
platform::DosError HostSettingsStorage::write(std::span<const std::uint8_t>) { return platform::DosError::access_denied; }
}  // namespace talvek::host
