#pragma once
// The settings file's place on Linux: $XDG_CONFIG_HOME/talvek/talvek.dat.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings_storage.hpp"

namespace talvek::host {

// The home directory of user `uid` in a text of the form of /etc/passwd ("" when no line gives
// one). The program reads the file itself rather than through the C library's user database,
// which would tie the statically linked program to the C library it was built with.
std::string home_in_passwd(std::string_view passwd, unsigned uid);

class HostSettingsStorage final : public platform::SettingsStorage {
public:
    explicit HostSettingsStorage(std::filesystem::path file);
    // $XDG_CONFIG_HOME/talvek/talvek.dat, or ~/.config/talvek/talvek.dat ($HOME) when it is unset
    // or not absolute.
    static std::filesystem::path default_location();

    platform::Result<std::vector<std::uint8_t>> read(std::size_t limit) override;
    platform::DosError remove() override;
    // Creates the missing directories with mode 0700; the file itself is private (0600).
    platform::DosError write(std::span<const std::uint8_t> image) override;

private:
    std::filesystem::path file_;
};

}  // namespace talvek::host
