#include "settings/settings_file.hpp"

#include <algorithm>

#include "editor/editor.hpp"
#include "settings/settings_record.hpp"

namespace talvek {
namespace {

// The slot of the current profile, or 0 when none is current or the number names no slot.
std::size_t current_slot(const SettingsImage& image) {
    const std::size_t slot = image[0];
    return slot >= 1 && slot <= profile_slots ? slot : 0;
}

}  // namespace

void read_settings(Editor& editor) {
    // The image shares its work memory with the copy of the line above that adding lines keeps.
    editor.adding.line_above_valid = false;
    editor.settings_image = empty_settings_image();
    auto& storage = editor.machine.settings_file;
    const auto read = storage.read(settings_file_size);
    if (!read) return;  // missing or unreadable: defaults
    const auto& bytes = read.value();
    if (bytes.size() <= settings_marker_offset || bytes[settings_marker_offset] != settings_marker) {
        storage.remove();
        return;
    }
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), settings_file_size)),
              editor.settings_image.begin());
    apply_current_profile(editor);
}

void apply_current_profile(Editor& editor) {
    const std::size_t slot = current_slot(editor.settings_image);
    if (slot == 0) return;
    const auto slot_bytes = std::span<const std::uint8_t>(editor.settings_image).subspan(profile_slot_offset(slot));
    editor.settings = decode_settings(slot_bytes.first<settings_record_size>());
}

void write_settings(Editor& editor) {
    const std::size_t slot = current_slot(editor.settings_image);
    if (slot != 0) {
        const auto record = encode_settings(editor.settings);
        std::copy(record.begin(), record.end(),
                  editor.settings_image.begin() + static_cast<std::ptrdiff_t>(profile_slot_offset(slot)));
    }
    // The storage writes a temporary file and renames it into place, so a failed write leaves
    // the previous file whole; the failure itself is not reported.
    editor.machine.settings_file.write(editor.settings_image);
}

}  // namespace talvek
