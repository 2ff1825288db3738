/*
 * Gives host files their DOS names, matches those names against wildcards and packs times into DOS
 * stamps. A directory's names are settled in two passes: names that are already valid claim their
 * upper-case form, then the others get hashed aliases that avoid every name taken so far. Matching
 * compares names as blank-padded fields of 8 and 3 characters.
 */
#include "host/dos_names.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace talvek::host {
namespace {

constexpr std::string_view forbidden_name_chars = "\"*+,./:;<=>?[\\]|";
constexpr std::string_view base36_digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t alias_prefix_length = 4;
constexpr std::size_t extension_length = 3;
constexpr std::size_t base_length = 8;

// FNV-1a: small, stable across builds and machines, spreads short names well.
std::uint32_t name_hash(std::string_view lowered, unsigned counter) {
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 16777619u;
    };
    for (const char c : lowered) mix(static_cast<unsigned char>(c));
    // A counter of 0 adds nothing, so the first alias depends on the name alone; counter 1 hashes
    // the name followed by ":1".
    if (counter != 0) {
        mix(':');
        for (const char c : std::to_string(counter)) mix(static_cast<unsigned char>(c));
    }
    return hash;
}

// Illegal characters are skipped and do not count towards the limit: "my file" with limit 4 gives
// "MYFI".
std::string legal_upper_chars(std::string_view text, std::size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() == limit) break;
        if (is_legal_name_char(static_cast<unsigned char>(c))) out += upper_ascii(std::string_view(&c, 1));
    }
    return out;
}

bool is_field(std::string_view text, std::size_t limit) {
    return !text.empty() && text.size() <= limit &&
           std::all_of(text.begin(), text.end(), [](char c) { return is_legal_name_char(static_cast<unsigned char>(c)); });
}

// Name and extension blank-padded to 8 and 3 characters, as DOS compares them.
std::array<char, 11> padded_fields(std::string_view name) {
    std::array<char, 11> fields{};
    fields.fill(' ');
    const auto dot = name.find('.');
    const auto base = name.substr(0, dot);
    const auto extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    auto fill = [&fields](std::string_view part, std::size_t start, std::size_t width) {
        for (std::size_t i = 0; i < width && i < part.size(); ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < width; ++j) fields[start + j] = '?';
                return;
            }
            fields[start + i] = part[i];
        }
    };
    fill(base, 0, base_length);
    fill(extension, base_length, extension_length);
    return fields;
}

}  // namespace

bool is_legal_name_char(unsigned char c) {
    // The dot is among the forbidden characters, so a name with a second dot fails as a short
    // name.
    return c > 0x20 && c < 0x7F && forbidden_name_chars.find(static_cast<char>(c)) == std::string_view::npos;
}

bool is_short_name(std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return is_field(name, base_length);
    // Both fields must be non-empty here, so ".profile" and "NAME." are not short names and get
    // aliases.
    return is_field(name.substr(0, dot), base_length) && is_field(name.substr(dot + 1), extension_length);
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string alias_of(std::string_view host_name, unsigned counter) {
    // Leading dots belong to no part: ".profile" is a base, not an extension.
    const auto start = host_name.find_first_not_of('.');
    const auto bare = start == std::string_view::npos ? std::string_view{} : host_name.substr(start);
    // The last dot starts the extension: "a.tar.gz" has the base "a.tar" and becomes "ATAR~",
    // three digits and ".GZ".
    const auto dot = bare.rfind('.');
    const auto base = bare.substr(0, dot);
    const auto extension = dot == std::string_view::npos ? std::string_view{} : bare.substr(dot + 1);

    // The remainder is below 46656, which fits three base-36 digits. They are filled from the
    // right: 37 gives "011".
    std::uint32_t hash = name_hash(lower_ascii(host_name), counter) % (36u * 36u * 36u);
    std::string digits(3, '0');
    for (int i = 2; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = base36_digits[hash % 36];
        hash /= 36;
    }
    std::string alias = legal_upper_chars(base, alias_prefix_length) + "~" + digits;
    const auto ext = legal_upper_chars(extension, extension_length);
    if (!ext.empty()) alias += "." + ext;
    return alias;
}

std::vector<std::pair<std::string, std::string>> dos_names_of(std::vector<std::string> host_names) {
    // Sorting makes the result independent of the order in which the directory was read. Upper
    // case sorts first, so "README" keeps its name and "readme" gets an alias.
    std::sort(host_names.begin(), host_names.end());
    std::vector<std::pair<std::string, std::string>> names;
    names.reserve(host_names.size());
    std::set<std::string> taken;
    std::vector<std::size_t> need_alias;
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        names.emplace_back(host_names[i], std::string{});
        const auto plain = upper_ascii(host_names[i]);
        // The insertion runs only for short names, and fails when an earlier name already took the
        // same upper-case form.
        if (is_short_name(host_names[i]) && taken.insert(plain).second) {
            names[i].second = plain;
        } else {
            need_alias.push_back(i);
        }
    }
    // Aliases wait until all plain names are claimed, so an alias cannot take the name of a file
    // that is validly called, say, "ABCD~123".
    for (const std::size_t i : need_alias) {
        unsigned counter = 0;
        std::string alias = alias_of(host_names[i], counter);
        while (!taken.insert(alias).second) alias = alias_of(host_names[i], ++counter);
        names[i].second = std::move(alias);
    }
    return names;
}

bool matches_pattern(std::string_view dos_name, std::string_view pattern) {
    // Splitting these two at the dot would leave an empty base, so they match only their own name
    // or a pattern with "?" in all 11 places, such as "*.*".
    if (dos_name == "." || dos_name == "..") {
        const auto fields = padded_fields(upper_ascii(pattern));
        return upper_ascii(pattern) == dos_name ||
               std::all_of(fields.begin(), fields.end(), [](char c) { return c == '?'; });
    }
    const auto name = padded_fields(upper_ascii(dos_name));
    const auto wanted = padded_fields(upper_ascii(pattern));
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A "?" also matches a padding blank, so "A?.C" matches "A.C".
        if (wanted[i] != '?' && wanted[i] != name[i]) return false;
    }
    return true;
}

DosStamp dos_stamp(const std::tm& local) {
    const int year = local.tm_year + 1900;
    // Earlier years become midnight on 1 January 1980; month and day count from 1, so a zero date
    // would not do.
    if (year < 1980) return {0, static_cast<std::uint16_t>((1 << 5) | 1)};
    if (year > 2107) {
        return {static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29),
                static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31)};
    }
    const int seconds = std::min(local.tm_sec, 59);  // a leap second still fits the field
    // Seconds are stored in steps of two, and `tm_mon` counts from 0. 13:45:30 on 15 March 2024
    // packs to time 28079 and date 22639.
    return {static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2)),
            static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

}  // namespace talvek::host
