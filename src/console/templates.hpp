#pragma once
// The two byte formats of all fixed screen text, their renderers into video memory, and
// compile-time builders so that screens and texts are written readably and stored packed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace talvek {

struct Editor;

// Draws every record of a screen template (ended by 9Ah), in record order.
void render_template(Editor& editor, std::span<const std::uint8_t> bytes);
// Draws every record of a packed text block (ended by 0), in record order.
void render_packed(Editor& editor, std::span<const std::uint8_t> bytes);

// ---------------------------------------------------------------------------------------------
// Screen templates: records of row, column, attribute code and body.
namespace tpl {
// Colour choice (low nibble of the attribute code).
inline constexpr std::uint8_t normal = 0x00;
inline constexpr std::uint8_t highlight = 0x02;
inline constexpr std::uint8_t swapped = 0x01;   // the normal colour with its nibbles swapped
inline constexpr std::uint8_t bright = 0x04;    // the fixed attribute 0Fh
// Body kind (high nibble).
inline constexpr std::uint8_t text = 0x00;        // characters, then 99h
inline constexpr std::uint8_t horizontal = 0x40;  // count, character
inline constexpr std::uint8_t vertical = 0x80;    // count, character
inline constexpr std::uint8_t scroll_up = 0x20;   // width, height, amount (0 clears)
inline constexpr std::uint8_t scroll_down = 0x10; // width, height, amount
// Control bytes between records.
inline constexpr std::uint8_t continuation = 0x58;
inline constexpr std::uint8_t pad = 0x99;
inline constexpr std::uint8_t end = 0x9A;
}  // namespace tpl

// Builds template bytes at compile time:
//   constexpr auto t = [] { TemplateBuilder<40> b; b.text(0, 0, tpl::highlight, "FILE NAME: ");
//                           return b.finish(); }();
// `finish` appends the end byte; `bytes()` is the template.
template <std::size_t Capacity>
class TemplateBuilder {
public:
    constexpr TemplateBuilder& text(int row, int column, std::uint8_t colour, std::string_view characters) {
        position(row, column);
        return continue_text(colour, characters);
    }
    constexpr TemplateBuilder& continue_text(std::uint8_t colour, std::string_view characters) {
        put(static_cast<std::uint8_t>(tpl::text | colour));
        if (characters.empty()) fail("a text run holds at least one character");
        for (const char c : characters) {
            if (static_cast<std::uint8_t>(c) == tpl::pad) fail("99h cannot stand in a text run");
            put(static_cast<std::uint8_t>(c));
        }
        put(tpl::pad);
        return *this;
    }
    constexpr TemplateBuilder& horizontal(int row, int column, std::uint8_t colour, int count, std::uint8_t character) {
        position(row, column);
        return run(tpl::horizontal, colour, count, character);
    }
    constexpr TemplateBuilder& vertical(int row, int column, std::uint8_t colour, int count, std::uint8_t character) {
        position(row, column);
        return run(tpl::vertical, colour, count, character);
    }
    constexpr TemplateBuilder& region(int row, int column, std::uint8_t kind, std::uint8_t colour, int width,
                                      int height, int amount) {
        position(row, column);
        put(static_cast<std::uint8_t>(kind | colour));
        put(static_cast<std::uint8_t>(width));
        put(static_cast<std::uint8_t>(height));
        put(static_cast<std::uint8_t>(amount));
        return *this;
    }
    // The next body continues where the last one stopped.
    constexpr TemplateBuilder& then() {
        put(tpl::continuation);
        return *this;
    }
    constexpr TemplateBuilder& run(std::uint8_t kind, std::uint8_t colour, int count, std::uint8_t character) {
        put(static_cast<std::uint8_t>(kind | colour));
        put(static_cast<std::uint8_t>(count));
        put(character);
        return *this;
    }
    constexpr TemplateBuilder& padding(int count) {
        for (int i = 0; i < count; ++i) put(tpl::pad);
        return *this;
    }
    constexpr TemplateBuilder& finish() {
        put(tpl::end);
        return *this;
    }
    constexpr std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }
    constexpr std::size_t size() const { return size_; }
    constexpr std::array<std::uint8_t, Capacity>& storage() { return bytes_; }

private:
    constexpr void position(int row, int column) {
        if (row < 0 || row > 24 || column < 0 || column > 79) fail("position outside the screen");
        put(static_cast<std::uint8_t>(row));
        put(static_cast<std::uint8_t>(column));
    }
    constexpr void put(std::uint8_t byte) {
        if (size_ >= Capacity) fail("template capacity exceeded");
        bytes_[size_++] = byte;
    }
    // In a constant evaluation this stops the build; at run time it throws.
    [[noreturn]] static void fail(const char* why) { throw std::logic_error(why); }

    std::array<std::uint8_t, Capacity> bytes_{};
    std::size_t size_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Packed text: records of row, column byte (bit 7: highlight colour) and content codes.

// The fragments that packed content refers to by number, written as they are.
inline constexpr std::array<std::string_view, 30> packed_fragments = {
    "the",     "file",    "line",   "Line",   "not",    "name",    "command", "ESC",
    "Enter",   "memory",  "text",   "Press",  "ing",    "tion",    "to",      "is",
    "in",      "of",      "and",    "for",    "or",     "an",      "cursor",  "found",
    "save",    "TALVEK",  "F8",     "with",   "more",   "lines",
};

// One record of a packed block as written in the source.
struct PackedLine {
    int row = 0;
    int column = 0;
    bool highlight = false;
    std::string_view text;
};

namespace packing {

constexpr bool takes_blank(std::uint8_t c) { return (c >= 0x20 && c <= 0x40) || (c >= 0x61 && c <= 0x7F); }

// The next content code for the text at `at` and how many characters it stands for.
struct Code {
    std::uint8_t byte = 0;
    std::size_t length = 0;
    bool valid = true;
};

constexpr Code next_code(std::string_view text, std::size_t at) {
    Code best{};
    for (std::size_t n = 0; n < packed_fragments.size(); ++n) {
        const auto fragment = packed_fragments[n];
        if (text.substr(at, fragment.size()) != fragment) continue;
        const bool blank_follows = at + fragment.size() < text.size() && text[at + fragment.size()] == ' ';
        const std::size_t length = fragment.size() + (blank_follows ? 1 : 0);
        if (length > best.length) {
            best = {static_cast<std::uint8_t>((blank_follows ? 0xC1 : 0x80) + n), length};
        }
    }
    if (best.length > 1) return best;
    const auto c = static_cast<std::uint8_t>(text[at]);
    if (at + 1 < text.size() && text[at + 1] == ' ' && takes_blank(c)) return {static_cast<std::uint8_t>(c + 0x80), 2};
    if (c < 0x19 || c > 0x7F) return {0, 1, false};
    return {c, 1};
}

constexpr std::size_t content_size(std::string_view text) {
    std::size_t size = 0;
    for (std::size_t at = 0; at < text.size(); ++size) at += next_code(text, at).length;
    return size;
}

}  // namespace packing

// Bytes of the packed block holding `lines` (each record 2 bytes plus its content, then 0).
constexpr std::size_t packed_size(std::span<const PackedLine> lines) {
    std::size_t size = 1;
    for (const auto& line : lines) size += 2 + packing::content_size(line.text);
    return size;
}

template <std::size_t Size>
struct PackedBlock {
    std::array<std::uint8_t, Size> bytes{};
    constexpr std::span<const std::uint8_t> span() const { return bytes; }
};

// Packs `lines` into a block at compile time:
//   inline constexpr PackedLine lines[] = {{4, 4, false, "Type the name of a file"}};
//   inline constexpr auto block = pack_lines<packed_size(lines)>(lines);
// A character that packed text cannot hold (below 19h or above 7Fh and not in a fragment), a
// row of 0 after the first record or a position outside the screen stops the build.
template <std::size_t Size>
consteval PackedBlock<Size> pack_lines(std::span<const PackedLine> lines) {
    PackedBlock<Size> block{};
    std::size_t out = 0;
    auto put = [&](std::uint8_t byte) {
        if (out >= Size) throw "packed block larger than its size";
        block.bytes[out++] = byte;
    };
    bool first = true;
    for (const auto& line : lines) {
        if (line.row < 0 || line.row > 24 || (line.row == 0 && !first)) throw "row not allowed here";
        if (line.column < 0 || line.column > 79) throw "column outside the screen";
        put(static_cast<std::uint8_t>(line.row));
        put(static_cast<std::uint8_t>(line.column | (line.highlight ? 0x80 : 0)));
        for (std::size_t at = 0; at < line.text.size();) {
            const auto code = packing::next_code(line.text, at);
            if (!code.valid) throw "character that packed text cannot hold";
            put(code.byte);
            at += code.length;
        }
        first = false;
    }
    put(0);
    if (out != Size) throw "packed block smaller than its size";
    return block;
}

}  // namespace talvek
