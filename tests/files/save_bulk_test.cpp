// The save's form of a line, written from the bulk walk of its stored text, is byte for byte what
// the same form written unit by unit from the reader gives: plain
// and tab form, quotes, runs at every column, escaped characters, and stored text that claims
// more than 1,024 characters (cut at the same byte).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "files/save.hpp"
#include "text/stored_form.hpp"

namespace talvek {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

struct OneBlock {
    Bytes bytes;
    ReadOnlyTextBlocks read_only{};
    explicit OneBlock(Bytes b) : bytes(std::move(b)) { read_only[1] = bytes; }
};

// The reference: the plain and tab forms written unit by unit from the reader, each byte put on
// its own and the line cut once 1,024 bytes are written.
class UnitLineWriter {
public:
    explicit UnitLineWriter(LineBytes out) : out_(out) {}
    bool full() const { return at_ >= longest_text_line; }
    void put(std::uint8_t byte) {
        if (!full()) out_[at_++] = byte;
    }
    void put_blanks(int n) {
        for (int i = 0; i < n && !full(); ++i) out_[at_++] = ' ';
    }
    std::size_t end_line() {
        out_[at_++] = 0x0D;
        out_[at_++] = 0x0A;
        return at_;
    }

private:
    LineBytes out_;
    std::size_t at_ = 0;
};

std::size_t unit_by_unit(StoredTextReader line, bool tabs, LineBytes bytes) {
    UnitLineWriter out(bytes);
    int column = 0;
    std::uint8_t open_quote = 0;
    StoredUnit unit;
    while (!out.full() && line.next(unit)) {
        if (unit.is_run()) {
            int n = unit.blanks;
            const int to_stop = 8 - column % 8;
            if (!tabs || open_quote != 0 || n == 1 || to_stop > n) {
                out.put_blanks(n);
                column += n;
                continue;
            }
            out.put('\t');
            for (n -= to_stop; n >= 8; n -= 8) out.put('\t');
            out.put_blanks(n);
            column = n;
            continue;
        }
        const std::uint8_t c = unit.character;
        if (c == '"' || c == '\'') {
            if (open_quote == 0) {
                open_quote = c;
            } else if (open_quote == c) {
                open_quote = 0;
            }
        }
        out.put(c);
        ++column;
    }
    return out.end_line();
}

std::string by_units(const OneBlock& block, bool tabs) {
    std::array<std::uint8_t, longest_saved_line> room{};
    const std::size_t length = unit_by_unit(StoredTextReader(block.read_only, 1, 0), tabs, room);
    return {room.begin(), room.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::string in_bulk(const OneBlock& block, bool tabs) {
    std::array<std::uint8_t, longest_saved_line> room{};
    TextForm form = dos_text_form;
    form.tabs = tabs;
    const std::size_t length = form_line(StoredTextReader(block.read_only, 1, 0), form, room);
    return {room.begin(), room.begin() + static_cast<std::ptrdiff_t>(length)};
}

void expect_same_forms(const Bytes& stored) {
    const OneBlock block(stored);
    for (const bool tabs : {false, true}) {
        EXPECT_EQ(in_bulk(block, tabs), by_units(block, tabs)) << (tabs ? "tab form" : "plain form");
    }
}

Bytes encoded(std::string_view characters) {
    Bytes bytes(2 * characters.size() + 4, 0);
    const auto text = std::span(reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size());
    const std::size_t length = encode_text(without_trailing_blanks(text), bytes);
    bytes.resize(length);
    bytes.insert(bytes.end(), {stored::end_mark, 0, 0, 0});
    return bytes;
}

TEST(SaveBulkForm, WritesWhatTheUnitFormsWrite) {
    const std::vector<std::string> lines = {
        "",
        "plain text of a line",
        "\tint x = 0;        // a comment",
        "  two   blanks  and  more          and   more",
        "say \"a   quoted     part\"    and after   it",
        "it's 'one   quote'  \"other's   quote\"      end",
        "\"never closed        to the end",
        "\x00\x01\x02\x03 high \x80\xFF\xB0 bytes    x"s,
        "a                                                                                                                                          b",
        std::string(1024, 'x'),
        std::string(1023, 'y') + "                z",
        std::string(1000, '-') + "                                   tail",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.substr(0, 40));
        expect_same_forms(encoded(line));
    }
}

// Text that expands to more than 1,024 characters is cut at byte 1,024 in either form, also
// when tabs take the place of the blanks around that point.
TEST(SaveBulkForm, CutsOverlongStoredTextAtTheSameByte) {
    for (int lead = 1000; lead <= 1030; ++lead) {
        SCOPED_TRACE(lead);
        Bytes stored(static_cast<std::size_t>(lead), 'a');
        for (int i = 0; i < 12; ++i) stored.insert(stored.end(), {0xFF, 'q', '\'', 0x83});
        stored.insert(stored.end(), {stored::end_mark, 0, 0, 0});
        expect_same_forms(stored);
    }
}

TEST(SaveBulkForm, WritesWhatTheUnitFormsWriteForRandomText) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> plain(0x04, 0x7F);
    std::uniform_int_distribution<int> run(0x81, 0xFF);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> length(0, 1400);
    for (int round = 0; round < 400; ++round) {
        Bytes stored;
        const int units = length(random);
        for (int u = 0; u < units; ++u) {
            const int k = kind(random);
            if (k < 70) stored.push_back(static_cast<std::uint8_t>(plain(random)));
            else if (k < 78) stored.push_back(k % 2 ? '"' : '\'');
            else if (k < 90) stored.push_back(static_cast<std::uint8_t>(run(random)));
            else if (k < 95) stored.insert(stored.end(), {stored::escape, static_cast<std::uint8_t>(any(random))});
            else stored.push_back(stored::nothing);
        }
        stored.insert(stored.end(), {stored::end_mark, 0, 0, 0});
        expect_same_forms(stored);
    }
}

}  // namespace
}  // namespace talvek
