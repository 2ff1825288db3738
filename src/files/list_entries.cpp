/*
 * Turns a directory entry into a record of blank-padded fields, orders such records and lays each
 * out as a fixed-width row. The padding carries the rest: the sort compares padded bytes as they
 * stand, the row copies them straight into their columns, and only the name and extension getters
 * trim them. A row starts from a template, and the size, date and time helpers each fill their own
 * columns. No state is kept between calls.
 */
#include "files/list_entries.hpp"

#include <algorithm>
#include <numeric>

namespace talvek {
namespace {

// Where the pieces stand within an entry row (column 3 of the screen is index 0).
constexpr std::size_t name_at = 0;
constexpr std::size_t extension_at = 11;
constexpr std::size_t directory_mark_at = 10;
constexpr std::size_t size_at = 17;
constexpr std::size_t date_at = 31;
constexpr std::size_t time_at = 42;
constexpr std::string_view directory_mark = "<dir>";

// The row before it is filled in: blanks, then the date and time pattern.
constexpr std::string_view row_template = "                               xx-xx-xx   xx:xx A.M.";
// The template is copied without a bounds check, so it must fill the row exactly.
static_assert(row_template.size() == entry_row_width);

// Sizes from here on no longer fit the thousands as a 16-bit number: they are shown in thousands.
constexpr std::uint32_t shown_in_thousands_from = 65'536'000;

// The view points into the caller's field and is valid only as long as that field; an all-blank
// field gives an empty view.
std::string_view trimmed(std::span<const char> padded) {
    std::size_t length = padded.size();
    while (length > 0 && padded[length - 1] == ' ') --length;
    return {padded.data(), length};
}

template <std::size_t N>
void copy_padded(std::string_view text, std::array<char, N>& field) {
    // Blanks go in first, so short text ends up padded; text longer than the field is cut.
    field.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// Two digits; a leading zero shows as a blank when asked.
void put_two_digits(char* at, unsigned value, bool blank_leading_zero) {
    at[0] = (value / 10 == 0 && blank_leading_zero) ? ' ' : static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// Decimal digits with commas between groups of three, right-aligned in `field`.
template <std::size_t N>
void put_grouped(std::uint32_t value, std::array<char, N>& field, std::size_t end) {
    int digits = 0;
    std::size_t at = end;
    // The digits are written from the last to the first, so 1234 gives 4, 3, 2, a comma, then 1.
    // Zero still yields one digit. Nothing checks the room to the left of `end`.
    do {
        if (digits > 0 && digits % 3 == 0) field[--at] = ',';
        field[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    } while (value != 0);
}

}  // namespace

std::string_view ListEntry::base_name() const { return trimmed(name); }
std::string_view ListEntry::extension_text() const { return trimmed(extension); }

ListEntry list_entry_of(const platform::FoundFile& found) {
    ListEntry entry;
    entry.attributes = found.attributes;
    entry.time = found.time;
    entry.date = found.date;
    entry.size = found.size;
    const std::string_view name = found.name;
    // Without a dot, `dot` is npos and the whole name goes into the name field.
    const std::size_t dot = name.find('.');
    copy_padded(name.substr(0, dot), entry.name);
    copy_padded(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1), entry.extension);
    return entry;
}

std::vector<int> sorted_order(std::span<const ListEntry> entries) {
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](int i) {
        const auto& e = entries[static_cast<std::size_t>(i)];
        std::array<char, 11> bytes{};
        std::copy(e.name.begin(), e.name.end(), bytes.begin());
        std::copy(e.extension.begin(), e.extension.end(), bytes.begin() + 8);
        return bytes;
    };
    // Blanks sort before letters, so AB comes before ABC. Bytes are compared unsigned, which puts
    // characters from 80h up after ASCII even where char is signed.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto ka = key(a), kb = key(b);
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(),
                                            [](char x, char y) { return static_cast<std::uint8_t>(x) < static_cast<std::uint8_t>(y); });
    });
    return order;
}

std::array<char, 10> size_text(std::uint32_t size) {
    std::array<char, 10> field{};
    field.fill(' ');
    // Both forms fit ten characters: 65,535,999 fills the field, and the largest 32-bit size
    // becomes 4,294,967K.
    if (size < shown_in_thousands_from) {
        put_grouped(size, field, field.size());
    } else {
        field.back() = 'K';
        put_grouped(size / 1000, field, field.size() - 1);
    }
    return field;
}

std::array<char, 8> date_text(std::uint16_t date) {
    std::array<char, 8> field{};
    // The top seven bits count years from 1980, then come four bits of month and five of day:
    // 1661h gives 11, 3 and 1, shown as " 3-01-91".
    const unsigned year = 1980u + (date >> 9);
    put_two_digits(field.data(), (date >> 5) & 0x0F, true);
    field[2] = '-';
    put_two_digits(field.data() + 3, date & 0x1F, false);
    field[5] = '-';
    put_two_digits(field.data() + 6, year % 100, false);
    return field;
}

std::array<char, 10> time_text(std::uint16_t time) {
    std::array<char, 10> field{};
    const unsigned hours = time >> 11;
    // Hours 0 and 12 both show as 12; hour 13 shows as 1 with P.M.
    const unsigned clock_hour = hours % 12 == 0 ? 12 : hours % 12;
    put_two_digits(field.data(), clock_hour, true);
    field[2] = ':';
    put_two_digits(field.data() + 3, (time >> 5) & 0x3F, false);
    constexpr std::string_view morning = " A.M.";
    std::copy(morning.begin(), morning.end(), field.begin() + 5);
    if (hours >= 12) field[6] = 'P';
    return field;
}

EntryRowText entry_row_text(const ListEntry& entry, bool mark_hidden) {
    EntryRowText row{};
    std::copy(row_template.begin(), row_template.end(), row.begin());
    std::copy(entry.name.begin(), entry.name.end(), row.begin() + name_at);
    if (mark_hidden && entry.is_hidden()) {
        // The mark takes the first blank after the name's first character. An eight-letter name
        // gets it at index 8, which the template leaves blank, so the search always succeeds.
        auto blank = std::find(row.begin() + name_at + 1, row.end(), ' ');
        *blank = '*';
    }
    // The directory mark covers the extension's columns, so a directory shows neither extension
    // nor size.
    if (entry.is_directory()) {
        std::copy(directory_mark.begin(), directory_mark.end(), row.begin() + directory_mark_at);
    } else {
        std::copy(entry.extension.begin(), entry.extension.end(), row.begin() + extension_at);
        const auto size = size_text(entry.size);
        std::copy(size.begin(), size.end(), row.begin() + size_at);
    }
    const auto date = date_text(entry.date);
    std::copy(date.begin(), date.end(), row.begin() + date_at);
    const auto time = time_text(entry.time);
    std::copy(time.begin(), time.end(), row.begin() + time_at);
    return row;
}

}  // namespace talvek
