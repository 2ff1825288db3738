#include "text/stored_form.hpp"

namespace talvek {

ReadOnlyTextBlocks read_only(const TextBlocks& blocks) {
    ReadOnlyTextBlocks seen{};
    for (std::size_t block = 0; block < blocks.size(); ++block) seen[block] = blocks[block];
    return seen;
}

std::span<const std::uint8_t> without_trailing_blanks(std::span<const std::uint8_t> characters) {
    std::size_t count = characters.size();
    while (count > 0 && characters[count - 1] == stored::blank) --count;
    return characters.first(count);
}

std::size_t encode_text(std::span<const std::uint8_t> characters, std::span<std::uint8_t> out) {
    StoredTextWriter writer(out.data());
    for (const std::uint8_t c : characters) {
        if (c == stored::blank) writer.blanks(1);
        else writer.character(c);
    }
    return writer.length();
}

StoredTextReader::StoredTextReader(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset)
    : blocks_(&blocks) {
    if (block == 0) return;
    bytes_ = blocks[block & 0x0F];
    position_ = offset;
    if (bytes_.empty()) clean_ = false;
}

StoredTextReader StoredTextReader::raw(std::span<const std::uint8_t> record) {
    StoredTextReader reader;
    reader.bytes_ = record;
    reader.raw_ = true;
    return reader;
}

}  // namespace talvek
