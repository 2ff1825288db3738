#pragma once
// How host file names appear to DOS: valid 8.3 names upper-cased, every other name a stable
// alias. Pure functions of the names, so that every directory listing and every path
// resolution sees the same DOS name for the same host file.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvek::host {

// A character DOS accepts in a short name (ASCII only: host names are bytes of UTF-8).
bool is_legal_name_char(unsigned char c);
// A name of 1-8 legal characters, optionally a dot and 1-3 more; letters of either case.
bool is_short_name(std::string_view name);

std::string upper_ascii(std::string_view text);
std::string lower_ascii(std::string_view text);

// The alias of a host name: up to 4 legal characters of its base, "~", three base-36 digits of
// a hash of the lower-cased name (and of `counter`, when it is not 0), and up to 3 legal
// characters of its extension.
std::string alias_of(std::string_view host_name, unsigned counter = 0);

// The DOS names of the entries of one directory, in the byte order of the host names. Valid 8.3
// names claim their upper-case form first (of names differing only in case, the first in byte
// order); every other name gets its alias, rehashed with a counter while it collides.
std::vector<std::pair<std::string, std::string>> dos_names_of(std::vector<std::string> host_names);

// DOS wildcard matching of an 8.3 name: name and extension are matched field by field, "?"
// matching any character or the end of a field, "*" filling the rest of its field with "?".
bool matches_pattern(std::string_view dos_name, std::string_view pattern);

// DOS packed stamps of a local time; years outside 1980-2107 are clamped to that range.
struct DosStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};
DosStamp dos_stamp(const std::tm& local);

}  // namespace talvek::host
