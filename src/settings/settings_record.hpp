#pragma once
// The settings record's bytes as kept in a profile slot of the settings file.
#include <array>
#include <cstdint>
#include <span>

#include "editor/settings_record.hpp"

namespace talvek {

// The record's byte layout (two-byte values little-endian), as kept in a profile slot.
std::array<std::uint8_t, settings_record_size> encode_settings(const SettingsRecord& record);
SettingsRecord decode_settings(std::span<const std::uint8_t, settings_record_size> bytes);

}  // namespace talvek
