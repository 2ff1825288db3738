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

bool StoredTextReader::decode(StoredUnit& unit) {
    while (position_ < bytes_.size()) {
        const std::uint8_t byte = bytes_[position_];
        if (byte <= stored::end_mark) break;
        if (byte == stored::link) {
            if (position_ + 3 >= bytes_.size()) {
                clean_ = false;
                break;
            }
            const std::uint8_t block = bytes_[position_ + 1] & 0x0F;
            const auto offset = static_cast<std::uint16_t>(bytes_[position_ + 2] | bytes_[position_ + 3] << 8);
            if (block == 0) break;
            if (blocks_ == nullptr || (*blocks_)[block].empty() || links_ >= stored::most_links) {
                clean_ = false;
                break;
            }
            bytes_ = (*blocks_)[block];
            position_ = offset;
            ++links_;
            continue;
        }
        if (byte == stored::escape) {
            if (position_ + 1 >= bytes_.size()) {
                clean_ = false;
                break;
            }
            unit = {unescaped_character(bytes_[position_ + 1]), 0};
            position_ += 2;
            return true;
        }
        ++position_;
        if (byte == stored::nothing) continue;
        if (byte > stored::run_base) {
            unit = {stored::blank, static_cast<std::uint8_t>(byte - stored::run_base)};
            return true;
        }
        unit = {byte, 0};
        return true;
    }
    if (position_ >= bytes_.size() && !bytes_.empty()) clean_ = false;
    bytes_ = {};
    return false;
}

}  // namespace talvek
