#pragma once
// Where the settings file "x:\talvek.dat" of the start-up drive is kept. A place of its own, so a
// user's file of the same name is an ordinary file.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/dos_error.hpp"

namespace talvek::platform {

class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // Up to `limit` bytes of the file; file_not_found when there is none.
    virtual Result<std::vector<std::uint8_t>> read(std::size_t limit) = 0;
    virtual DosError remove() = 0;
    // Writes the whole image to a temporary file beside it and renames it into place.
    virtual DosError write(std::span<const std::uint8_t> image) = 0;
};

}  // namespace talvek::platform
