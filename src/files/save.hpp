#pragma once
// Writing the text back to its file, and at the first save a ".BKP" backup of the file as it was.
// A line still holding the text it was read with is written as the bytes it was read from, and
// the unloaded rest of a file too large for the store follows the text as it was read. Lines
// the store writes take the file's form (its first line end, tabs when it held one); a text
// without a file as read is written as DOS text: CR LF after every line, one Ctrl-Z at the end,
// blank runs as tabs when the settings ask for it.
//
// The file is never put at risk: the new text goes to a replacement file beside it, and only a
// replacement written completely takes the file's place (keeping the old file as the backup when
// one is due). A save that fails anywhere leaves the file and its backup as they were.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/source_text.hpp"
#include "platform/files.hpp"
#include "text/line_store.hpp"
#include "text/stored_form.hpp"
#include "text/text_bytes.hpp"

namespace talvek {

struct Editor;

// Saves the text to the file named in the header. Shows no message: the save key names the
// saved or the save-failure message from the result. False when the replacement could not be
// created, a write failed or stopped short, or it could not be put in place.
bool save_file(Editor& editor);

// Whether the file was written by someone else since it was read or last saved (or made, for a
// new text) and the user has not yet been told: the first F8 then saves nothing and the next
// one saves over it (unless it changes once more). A file deleted meanwhile is simply saved.
bool must_warn_before_saving(Editor& editor);

// Writes the text, in the form the save gives it, to a new rescue file beside the file named in
// the header (see FileSystem::create_rescue); the file and its backup are not touched. False
// when the rescue file could not be created or written.
bool save_rescue_copy(Editor& editor);

// The backup path of a save path: the extension of its file name (from the dot on) becomes
// ".BKP"; a file name without a dot gets ".BKP" appended. Dots in directories do not count.
std::string backup_name(std::string_view save_path);

inline constexpr std::size_t save_flush_threshold = 7000;

// The most bytes one saved line takes in any form, its line end included (the tab form is never
// longer than the plain one; a character takes at most 3 bytes of UTF-8).
inline constexpr std::size_t longest_saved_line = 3 * longest_text_line + 2;
using LineBytes = std::span<std::uint8_t, longest_saved_line>;

// One line in the form, into a fixed room; returns the bytes written. The plain form writes
// every blank run as that many blanks. The tab form writes a run that reaches a tab stop (every
// 8 columns from column 0) as tabs and the blanks left over, except inside a part quoted by ' or
// " (closed by the same quote character, ended by the line's end) and for a single blank. The
// line end is the form's; characters from 80h up go out as UTF-8 when the form says so (a raw
// record's bytes always as they are).
std::size_t form_line(StoredTextReader line, const TextForm& form, LineBytes out);

// Collects the written lines and hands them to the file in pieces: the buffer is written out
// after the line that takes it past 7,000 bytes, and at the end with the Ctrl-Z (when the form
// has one).
class SaveOutput {
public:
    // The DOS form, blank runs as tabs or not.
    SaveOutput(platform::FileSystem& files, platform::FileHandle handle, bool tabs);
    SaveOutput(platform::FileSystem& files, platform::FileHandle handle, const TextForm& form);

    // Adds one line in the form; false once any write has failed (later lines are then ignored).
    bool add_line(StoredTextReader line);
    // Adds lines 1 to `count` of the store in the form. With the text as read (`source`, outside
    // raw view) the lines still holding the text they were read with go out as its bytes, and
    // the bytes after the last line read follow them.
    bool add_lines(const LineStore& store, int count, const SourceText* source = nullptr);
    // Adds bytes as they are.
    bool add_bytes(std::span<const std::uint8_t> bytes);
    // Adds the Ctrl-Z (when the form has one) and writes what is left.
    bool finish();
    bool ok() const { return ok_; }

private:
    bool write_buffer();
    bool line_added(std::size_t length);
    bool add_lines_with_source(const LineStore& store, int count, const SourceText& source);
    template <class Sink>
    bool add_lines_as(const LineStore& store, int first, int end);

    platform::FileSystem& files_;
    platform::FileHandle handle_;
    TextForm form_;
    bool ok_ = true;
    std::array<std::uint8_t, save_flush_threshold + longest_saved_line + 1> buffer_{};
    std::size_t size_ = 0;
};

}  // namespace talvek
