#pragma once
// Builds screen templates (the byte format render_template reads) for the display's fixed texts
// and for the small templates that carry a value: a number, a mode name, the file name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace talvek::display_template {

// Template bytes: attribute codes (low nibble colour, high nibble kind of body) and markers.
inline constexpr std::uint8_t normal = 0x00;
inline constexpr std::uint8_t highlight = 0x02;
inline constexpr std::uint8_t text_run = 0x00;
inline constexpr std::uint8_t horizontal_run = 0x40;
inline constexpr std::uint8_t text_end = 0x99;
inline constexpr std::uint8_t continuation = 0x58;
inline constexpr std::uint8_t template_end = 0x9A;

template <std::size_t Capacity>
class Builder {
public:
    // A text record at (row, column); 99h cannot stand in a text run, so each one is drawn as a
    // horizontal run of one cell in the same colour, continued from where the text stopped.
    constexpr Builder& text(int row, int column, std::uint8_t colour, std::string_view characters) {
        bool first = true;
        std::size_t i = 0;
        while (i < characters.size()) {
            if (first) {
                add(static_cast<std::uint8_t>(row));
                add(static_cast<std::uint8_t>(column));
                first = false;
            } else {
                add(continuation);
            }
            if (static_cast<std::uint8_t>(characters[i]) == text_end) {
                add(static_cast<std::uint8_t>(colour | horizontal_run));
                add(1);
                add(text_end);
                ++i;
                continue;
            }
            add(static_cast<std::uint8_t>(colour | text_run));
            while (i < characters.size() && static_cast<std::uint8_t>(characters[i]) != text_end) {
                add(static_cast<std::uint8_t>(characters[i]));
                ++i;
            }
            add(text_end);
        }
        return *this;
    }
    constexpr Builder& run(int row, int column, std::uint8_t colour, int count, std::uint8_t character) {
        add(static_cast<std::uint8_t>(row));
        add(static_cast<std::uint8_t>(column));
        continue_run(colour, count, character);
        return *this;
    }
    constexpr Builder& continue_text(std::uint8_t colour, std::string_view characters) {
        add(continuation);
        add(static_cast<std::uint8_t>(colour | text_run));
        for (const char c : characters) add(static_cast<std::uint8_t>(c));
        add(text_end);
        return *this;
    }
    constexpr Builder& continue_run(std::uint8_t colour, int count, std::uint8_t character, bool continued = false) {
        if (continued) add(continuation);
        add(static_cast<std::uint8_t>(colour | horizontal_run));
        add(static_cast<std::uint8_t>(count));
        add(character);
        return *this;
    }
    constexpr Builder& end() {
        add(template_end);
        return *this;
    }

    constexpr std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }
    constexpr std::size_t size() const { return size_; }
    // Sets a byte in place (the row byte of a template drawn on several rows).
    constexpr void set(std::size_t index, std::uint8_t value) { bytes_[index] = value; }

private:
    constexpr void add(std::uint8_t byte) {
        // Each template's capacity is sized for its longest content.
        if (size_ < Capacity) bytes_[size_++] = byte;
    }

    std::array<std::uint8_t, Capacity> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace talvek::display_template
