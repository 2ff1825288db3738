// The help texts, written as screen lines here and packed at compile time.
#include "tools/help_pages.hpp"

#include <array>
#include <string_view>

#include "console/templates.hpp"

namespace talvek::help {
namespace {

// Body sentences start here, leaving columns 0 and 1 blank. A sentence can therefore hold at most
// 78 characters, since 2 + 78 = 80 is the first column past the screen.
constexpr int text_column = 2;
// Two columns further in than the sentences, so that a list of keys reads as belonging to the
// sentence above it.
constexpr int key_column = 4;     // keys listed under a sentence
// With keys at column 4 and one blank cell required before the meaning, a key text may have up to
// 12 characters: 4 + 12 = 16 is below 17. With 13 characters the sum is 17 and laid_out_apart
// refuses the table. Moving this column left shortens the longest key allowed; moving it right
// shortens the meanings, which have 80 - 17 = 63 characters now.
constexpr int meaning_column = 17; // what such a key does

// A record would wrap into the next row if it ran past column 79, and two records of one row
// must not overwrite each other (a key running into its meaning).
consteval bool laid_out_apart(std::span<const PackedLine> lines) {
    // Compares the lines pairwise, so a table need not be sorted by row or column. Only columns
    // are checked. Rows have to be kept right by hand: the pages end at row 21 at the latest,
    // which leaves row 22 blank above the footer on row 23.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& a = lines[i];
        // column + size is the first column after the text, so 80 is still allowed: that text ends
        // in column 79. The test stands outside the inner loop because the last line of a table
        // has no later partner and would otherwise go unchecked.
        if (a.column + a.text.size() > 80) return false;
        // Starting at i + 1 takes each pair once and never compares a line with itself, which
        // would always count as an overlap. Once is enough because the test below looks at both
        // orders.
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const auto& b = lines[j];
            if (a.row != b.row) continue;
            // The strict < asks for at least one blank cell between two texts of a row. A key of
            // 12 characters at column 4 ends before column 16, and 16 < 17 passes; with <= a
            // 13-character key would be accepted and would touch the first letter of its meaning.
            // The second half covers a table that lists the right-hand text first.
            const bool apart = a.column + static_cast<int>(a.text.size()) < b.column ||
                               b.column + static_cast<int>(b.text.size()) < a.column;
            if (!apart) return false;
        }
    }
    return true;
}

// The table is a template argument, not a function parameter, because its packed size has to be a
// constant expression to serve as the template argument of pack_lines, and a parameter is not one
// even in a consteval function. This is why each table is a named constexpr array at namespace
// scope: a reference template argument needs an object with static storage.
template <const auto& Lines>
consteval auto pack() {
    // A layout mistake stops the build here instead of showing up as a garbled screen. The message
    // is the same for every table; the instantiation named by the compiler tells which one it is.
    static_assert(laid_out_apart(Lines), "a help line runs past the screen edge or into another");
    // packed_size and pack_lines must be given the same table, as the first sets the exact size of
    // the block that the second fills. Blocks of different sizes are different types.
    return pack_lines<packed_size(Lines)>(Lines);
}

// Centres a page title on row 1 and highlights it. "THE SCREEN" has 10 characters and starts at
// (80 - 10) / 2 = 35. With an odd length the division rounds down: "WHOLE LINES" has 11 and starts
// at 34, leaving 34 blanks on its left and 35 on its right. The subtraction is unsigned, so a
// title must not be longer than 80 characters.
constexpr PackedLine title(std::string_view text) {
    return {1, static_cast<int>((80 - text.size()) / 2), true, text};
}
// There is no automatic line breaking: a sentence that goes on needs another line() on the next
// row, broken by hand within the 78 characters.
constexpr PackedLine line(int row, std::string_view text) { return {row, text_column, false, text}; }
// Any short label may stand here, not only keys: the pages also use it for commands, for the names
// of change marks and for the step numbers of the page about ranges.
constexpr PackedLine key(int row, std::string_view keys) { return {row, key_column, false, keys}; }
// A meaning on a row without a key continues the one above it. A row can hold one meaning only, as
// two would start in the same column and fail the layout check.
constexpr PackedLine meaning(int row, std::string_view text) { return {row, meaning_column, false, text}; }
// The same for keys too long for the usual meaning column.
constexpr int wide_meaning_column = 21;
// Starting at column 21 allows keys of up to 16 characters, as 4 + 16 = 20 is below 21, and costs
// four characters of meaning: 59 instead of 63. The layout check works row by row, so one page may
// use both meaning columns.
constexpr PackedLine wide_meaning(int row, std::string_view text) { return {row, wide_meaning_column, false, text}; }

// --- the menu ---

constexpr int entry_column = 28;

// The texts repeat by hand what help_page_for_key decides and the order in which the pages array
// is filled; a page that is moved or added needs a change in all three places. Row 3 is left free
// for the prompt, which is a block of its own. The title is placed by hand at column 31; title()
// would put its 16 characters at 32.
constexpr PackedLine menu_lines[] = {
    {1, 31, true, "TALVEK HELP MENU"},
    {5, entry_column, false, "F1        Back to the text"},
    {6, entry_column, false, "F2        The screen"},
    {7, entry_column, false, "F3        Moving the cursor"},
    {8, entry_column, false, "F4        Typing and changing a line"},
    {9, entry_column, false, "F5        Whole lines"},
    {10, entry_column, false, "F6        The command field"},
    {11, entry_column, false, "F7        Ranges: d, m and c"},
    {12, entry_column, false, "F8        Finding text"},
    {14, entry_column, true, "More pages, with the Shift key:"},
    {16, entry_column, false, "Shift+F1  Changing text"},
    {17, entry_column, false, "Shift+F2  Inserting files, change marks"},
    {18, entry_column, false, "Shift+F3  Saving and quitting"},
    {19, entry_column, false, "Shift+F4  Printing"},
    {20, entry_column, false, "Shift+F5  Opening files, the file list"},
    {21, entry_column, false, "Shift+F6  Calculator and other tools"},
    {22, entry_column, false, "Shift+F7  Settings and profiles"},
    {23, entry_column, false, "Shift+F8  Keys in a terminal"},
};
// Packed separately from the prompt, so that a wrong key redraws one row and not the whole menu.
constexpr auto menu_block = pack<menu_lines>();

// One text for both forms of the prompt. After a wrong key run_menu draws the highlighted form
// straight over the plain one without clearing the row, so both must cover the same cells; a
// shorter second text would leave letters of the first behind.
constexpr std::string_view prompt_text = "Press the key of a page, or F1 to go back to the text";
constexpr PackedLine prompt_lines[] = {{3, 11, false, prompt_text}};
// Row and column must stay equal to those of prompt_lines, for the same reason. The highlight
// lasts until a page has been shown, when draw_menu puts the plain prompt back, or until the menu
// is left.
constexpr PackedLine prompt_highlighted_lines[] = {{3, 11, true, prompt_text}};
constexpr auto prompt_block = pack<prompt_lines>();
constexpr auto prompt_highlighted_block = pack<prompt_highlighted_lines>();

// Drawn after the page by show_help_page, so a page text on row 23 would be overwritten in these
// columns. The layout check cannot notice that, because it sees one table at a time. Leaving a
// page leads back to the menu, even with F1; a second F1 then goes back to the text.
constexpr PackedLine footer_lines[] = {{23, 19, true, "Press any key to leave this page"}};
constexpr auto footer_block = pack<footer_lines>();

// --- the pages, in the order of their keys: F2 to F8, then Shift+F1 to Shift+F8 ---

constexpr PackedLine screen_lines[] = {
    title("THE SCREEN"),
    line(3, "The top row shows FILE NAME: with the full path of the file, and TOTAL LINES:"),
    line(4, "with the number of lines. The name is in the highlight colour while the text"),
    line(5, "is as saved, and in the normal colour once it has been changed."),
    line(6, "The second row holds the command field after COMMAND: (see The command field)."),
    line(8, "The 22 rows below show the text, each line after its line number. The arrow"),
    line(9, "after a number marks the current line, the line that holds the cursor; the"),
    line(10, "letter d, m or c marks the lines of a range command. BOTTOM OF DATA follows"),
    line(11, "the last line. Lines may hold 1024 characters: the window scrolls sideways."),
    line(13, "The bottom row shows, from left to right:"),
    key(14, "the mode"),
    meaning(14, "EDIT in the text, EDIT-ADD while lines are added, DELETE,"),
    meaning(15, "MOVE or COPY for a range, blank in the command field"),
    key(16, "F10"),
    meaning(16, "while a found text can be changed (see Changing text)"),
    key(17, "a message"),
    meaning(17, "it stays until the next key"),
    key(18, "INS"),
    meaning(18, "while insert mode is on"),
    key(19, "L and C"),
    meaning(19, "the line number and the column of the cursor; a * after"),
    meaning(20, "the column means that the window is scrolled sideways"),
    line(21, "The settings can hide the line numbers; the text then starts further left."),
};

// The 11 lines of the page amount are plain text here, not taken from the settings, so a new
// default has to be entered by hand. The same holds for the line length of 1024, which the pages
// about the screen, changing text and opening files state as well.
constexpr PackedLine moving_lines[] = {
    title("MOVING THE CURSOR"),
    line(3, "In the text:"),
    key(4, "Left, Right"),
    meaning(4, "one column; the window scrolls sideways at its edges"),
    key(5, "Up, Down"),
    meaning(5, "one line; the text scrolls at the top and bottom rows"),
    key(6, "PgUp, PgDn"),
    meaning(6, "scroll by the page amount of the settings (11 lines at first)"),
    key(7, "Ctrl+PgUp"),
    meaning(7, "to the first line; Ctrl+PgDn to the last line"),
    key(8, "Home"),
    meaning(8, "to the first character that is not a blank"),
    key(9, "End"),
    meaning(9, "just after the last character of the line"),
    key(10, "Ctrl+Left"),
    meaning(10, "to column 1 (also Ctrl+Home)"),
    key(11, "Ctrl+Right"),
    meaning(11, "to column 1024, the last a line can have (also Ctrl+End)"),
    key(12, "Tab"),
    meaning(12, "to the next word; Shift+Tab to the previous word"),
    key(13, "Enter"),
    meaning(13, "keeps the line and goes to the first word of the next line"),
    key(14, "Esc"),
    meaning(14, "keeps the line and goes back to the command field"),
    line(16, "In the command field, Up, Down and the page keys move the current line while"),
    line(17, "the cursor stays in the field. Enter on an empty field goes into the text;"),
    line(18, "so do Tab, Home and End, which then act there."),
    line(19, "To go to a line, type its number in the command field and press Enter."),
    line(21, "A move above the first line or below the last one only shows a message."),
};

// The keys described cannot be tried while the page is open: run_menu takes the next key,
// whichever it is, as the wish to go back to the menu. F2 pressed here does not erase a line, and
// once the menu is back F2 opens the page about the screen.
constexpr PackedLine typing_lines[] = {
    title("TYPING AND CHANGING A LINE"),
    line(3, "Characters are typed at the cursor. Ins switches between overtype, where a"),
    line(4, "typed character takes the place of the one at the cursor, and insert, where"),
    line(5, "the rest of the line moves right. In insert mode INS shows on the bottom row"),
    line(6, "and the cursor is a block."),
    key(8, "Backspace"),
    meaning(8, "moves one column left and blanks the character there"),
    key(9, "Del"),
    meaning(9, "deletes the character at the cursor; the rest moves left"),
    key(10, "F2"),
    meaning(10, "erases the line from the cursor to its end"),
    key(11, "F3"),
    meaning(11, "puts the line back as it was before the changes made on it"),
    key(12, "Shift+F5"),
    meaning(12, "types a form feed, the character that starts a new page"),
    line(14, "A changed line is kept when the cursor leaves it, and it gets the change mark"),
    line(15, "changed. F3 undoes the changes only while the cursor is still on the line."),
    line(17, "The same keys edit the command field while the cursor is there. F3 in the"),
    line(18, "field brings back the last find command; at the file prompt the last name."),
    line(20, "Characters 128 to 255 (accented letters, lines and boxes) can be typed too;"),
    line(21, "Ctrl+F1 shows all 256 characters with their codes."),
};

// Shift+F4 needs two rows of meaning, so F6 follows on row 7. Bringing deleted lines back is also
// described at the end of the page about ranges, and the two texts have to agree.
constexpr PackedLine lines_lines[] = {
    title("WHOLE LINES"),
    key(3, "F4"),
    meaning(3, "deletes the current line"),
    key(4, "F5"),
    meaning(4, "duplicates the current line: the copy follows it"),
    key(5, "Shift+F4"),
    meaning(5, "brings the lines of the last deletion back where they stood;"),
    meaning(6, "the last twenty deletions (F4 or d) can be brought back"),
    key(7, "F6"),
    meaning(7, "starts adding new lines before the current line"),
    key(8, "Shift+F6"),
    meaning(8, "starts adding new lines after the current line"),
    key(9, "F7"),
    meaning(9, "splits the line at the cursor: the rest becomes the next line"),
    key(10, "Shift+F7"),
    meaning(10, "joins the current line to the end of the line above"),
    line(12, "While lines are added, EDIT-ADD shows on the bottom row. Enter keeps the typed"),
    line(13, "line and opens the next one; F6, Shift+F6, Esc, Up or Down stop adding. A new"),
    line(14, "line left without typing is dropped. Tab and Shift+Tab go to the tab stops"),
    line(15, "given by the words of the lines above, and Right after the end of the typed"),
    line(16, "text copies the character of the line above."),
    line(18, "These keys also work from the command field while it is empty."),
    line(19, "F4, F5, Shift+F4, F7 and Shift+F7 do not work while lines are added, and none"),
    line(20, "of these keys works on a file shown in raw view (see Opening files)."),
};

// Remarks such as "see Ranges" or "see Finding text" name other pages by their titles. Nothing
// ties them together in the code, so a title that is reworded needs a search through the other
// pages and the menu entries too.
constexpr PackedLine command_lines[] = {
    title("THE COMMAND FIELD"),
    line(3, "Commands are typed in the field after COMMAND: and run with Enter. A command"),
    line(4, "is a line number, or a command word and its operands with blanks between"),
    line(5, "them. Capitals and small letters are the same in command words."),
    key(7, "12"),
    meaning(7, "goes to line 12 (a number past the end goes to the last line)"),
    key(8, "d  m  c"),
    meaning(8, "delete, move or copy a range of lines (see Ranges)"),
    key(9, "f  ff  fl"),
    meaning(9, "find text (see Finding text) and change it (Changing text)"),
    key(10, "fi ffi fli"),
    meaning(10, "the same, with capitals and small letters alike"),
    key(11, "i  ia"),
    meaning(11, "insert a file before or after the current line"),
    key(12, "t"),
    meaning(12, "go to the next changed line and show its change marks"),
    key(13, "p1 p2 p3"),
    meaning(13, "print from the current line on LPT1, LPT2 or LPT3"),
    key(14, "pf1 pf2 pf3"),
    meaning(14, "send a form feed to LPT1, LPT2 or LPT3"),
    line(16, "Esc clears the field. F3 brings back the last find command. F9 and Shift+F9"),
    line(17, "on an empty field search again. Enter on an empty field goes into the text."),
    line(18, "Up, Down and the page keys move the current line; after d, m or c they mark."),
    line(20, "A wrong command stays in the field with the cursor on the error, and the"),
    line(21, "bottom row says what is wrong."),
};

// The step numbers stand in the key column and the steps run on in the meaning column: step 2
// takes rows 6 to 8 and step 3 rows 9 to 12. Rows that no entry names, such as 4 and 13, stay
// blank because show_help_page clears the screen before it draws the page.
constexpr PackedLine range_lines[] = {
    title("RANGES: d, m AND c"),
    line(3, "d deletes, m moves and c copies a range of lines that the cursor marks:"),
    key(5, "1."),
    meaning(5, "Put the cursor on the first line of the range."),
    key(6, "2."),
    meaning(6, "Type d, m or c in the command field and press Up or Down: the"),
    meaning(7, "range now reaches from that line to the current line, and its"),
    meaning(8, "lines show the letter. The mode is DELETE, MOVE or COPY."),
    key(9, "3."),
    meaning(9, "For d press Enter in the command field: the range is deleted."),
    meaning(10, "For m and c add a blank and a (after) or b (before) to the"),
    meaning(11, "command, move to the target line and press Enter: the range"),
    meaning(12, "goes after or before that line."),
    line(14, "d and Enter at once delete the current line. F9 instead of a move makes the"),
    line(15, "range reach the next place where the search text is found."),
    line(16, "A copy made with keypad Enter keeps the range, so that it can be copied again"),
    line(17, "to another line."),
    line(18, "Esc in the command field drops the range. A range cannot go into itself."),
    line(20, "Shift+F4 brings deleted lines back, the last deletion first."),
};

// The backslashes before the quotes on row 9 belong to the C++ literal and take no column on the
// screen. The layout check counts the characters of the finished string, so a source line may look
// too long and still fit.
constexpr PackedLine find_lines[] = {
    title("FINDING TEXT"),
    key(3, "f text"),
    meaning(3, "finds the next place of text after the cursor"),
    key(4, "ff text"),
    meaning(4, "finds the first place of text in the whole text"),
    key(5, "fl text"),
    meaning(5, "finds the last place of text"),
    key(6, "fi ffi fli"),
    meaning(6, "the same, with capitals and small letters alike"),
    line(8, "The search text ends at the first blank. A text with blanks goes between"),
    line(9, "double quotes or apostrophes:   f \"two words\"   or   f 'say \"yes\"'"),
    line(11, "The cursor goes to the text found, which is highlighted."),
    key(12, "F9"),
    meaning(12, "searches forwards again"),
    key(13, "Shift+F9"),
    meaning(13, "searches backwards again"),
    line(15, "F9 and Shift+F9 work in the text, and in the command field while it is empty."),
    line(16, "When nothing more is found, a message says so; pressing F9 again without"),
    line(17, "moving searches from the top of the text (Shift+F9 from its end)."),
    line(19, "A find also works on a file in raw view. The system information (Shift+F1)"),
    line(20, "shows the last search text."),
};

// The example on row 14 has 14 characters and ends before column 18, beyond the start of the usual
// meaning column. It passes because nothing else stands on that row; a meaning() beside it would
// fail the layout check, and its explanation would need wide_meaning().
constexpr PackedLine change_lines[] = {
    title("CHANGING TEXT"),
    line(3, "A find command may carry a new text after the search text:"),
    key(5, "f old new"),
    meaning(5, "finds old; F10 then puts new in its place"),
    key(6, "f old \"\""),
    meaning(6, "an empty new text: F10 deletes what was found"),
    line(8, "While the text found can be changed, F10 shows on the bottom row."),
    key(9, "F10"),
    meaning(9, "changes the highlighted text and searches for the next one"),
    key(10, "F9"),
    meaning(10, "leaves it as it is and searches for the next one"),
    line(12, "With the word a or all after the new text, every place in the whole text is"),
    line(13, "changed at once, from the first line on, and the number of changes is shown:"),
    key(14, "ff old new all"),
    line(15, "With fi, ffi and fli every place is found whatever its capitals."),
    line(17, "A line that grows longer than 1024 characters is cut, and the message says"),
    line(18, "how many lines were cut. A new text is not allowed in raw view."),
};

// The names of the marks use the wide column because of "added by copy": its 13 characters end
// before column 17, so a meaning at 17 would touch it. The shorter names follow suit to keep the
// list in one line. From row 15 on the usual column serves again, as "t" is short.
constexpr PackedLine insert_lines[] = {
    title("INSERTING FILES AND CHANGE MARKS"),
    key(3, "i name"),
    meaning(3, "inserts the file name before the current line"),
    key(4, "ia name"),
    meaning(4, "inserts it after the current line"),
    line(5, "Without a name, or with * or ? in it, a list of files is shown to choose from."),
    line(7, "Every line keeps marks of how it came into the text and how it was changed"),
    line(8, "since the file was opened:"),
    key(9, "added"),
    wide_meaning(9, "typed with F6 or Shift+F6, or split off with F7"),
    key(10, "added by copy"),
    wide_meaning(10, "made by c or F5"),
    key(11, "inserted"),
    wide_meaning(11, "came from a file inserted with i or ia"),
    key(12, "changed"),
    wide_meaning(12, "edited, or changed by a find command"),
    key(13, "moved"),
    wide_meaning(13, "moved with m"),
    key(15, "t"),
    meaning(15, "goes to the next line that carries a mark and shows its marks"),
    meaning(16, "on the bottom row; Enter again goes on to the one after it. At"),
    meaning(17, "the end a message says so, and t starts again from line 1."),
    line(19, "The marks last until a file is opened again. The system information (Shift+F1)"),
    line(20, "counts the lines added, changed and deleted."),
};

// The first three keys build on each other, each further F8 going one step beyond the last, so
// their order on the page matters. Row 17 limits row 3: for a file in raw view F8 only closes. Raw
// view is also mentioned on the pages about whole lines, finding, changing and opening, which
// should be read together when its rules change.
constexpr PackedLine saving_lines[] = {
    title("SAVING AND QUITTING"),
    key(3, "F8"),
    meaning(3, "saves the text into its file"),
    key(4, "F8 F8"),
    meaning(4, "saves, then closes the file: the file prompt comes back"),
    key(5, "F8 F8 F8"),
    meaning(5, "saves, closes the file and leaves TALVEK"),
    key(6, "Shift+F8"),
    meaning(6, "closes a file without unsaved changes; with changes it warns"),
    key(7, "Shift+F10"),
    meaning(7, "right after that warning: closes and drops the changes"),
    key(8, "Esc"),
    meaning(8, "at the file prompt leaves TALVEK"),
    line(10, "Lines you did not change are written back exactly as they were read; changed"),
    line(11, "and new lines take the file's line ends and tabs, in UTF-8 if it was UTF-8."),
    line(12, "New files are Linux text (LF, UTF-8), or DOS text with new files in DOS form."),
    line(13, "With make backup, the first save keeps the old file as .BKP; with replace"),
    line(14, "blanks with tabs, runs of blanks are written as tabs."),
    line(15, "After a save the file name shows in the highlight colour again."),
    line(16, "When a save fails, the file stays as it was and a message says so."),
    line(17, "A file in raw view is never saved: F8 closes it."),
};

// The 60 lines per page are literal text as well and have to follow the default of the settings by
// hand. On row 15 the escaped quotes around the command are part of what the user types, since
// they show on the screen.
constexpr PackedLine printing_lines[] = {
    title("PRINTING"),
    key(3, "p1 p2 p3"),
    meaning(3, "print from the current line to the end on LPT1, LPT2 or LPT3"),
    key(4, "pf1 pf2 pf3"),
    meaning(4, "send a form feed: the printer goes on to a new page"),
    line(6, "Pages have the number of lines that the settings give (60 at first). The"),
    line(7, "settings also choose a heading with the file name on every page, and the"),
    line(8, "line numbers in front of the lines."),
    line(10, "Printing runs to the end; it stops early only when the printer reports an"),
    line(11, "error, and a message says so."),
    line(13, "In Linux the port LPTn prints to what the variable TALVEK_LPTn names: a file,"),
    line(14, "to which the text is added, or | followed by a command that gets the text,"),
    line(15, "as in TALVEK_LPT1=\"|lp -d office\". Without it the port prints with lp."),
};

// F4 and F8 have other meanings in the file list than in the text, so they are explained here
// again and not by pointing to another page. The doubled backslash on row 7 is one character on
// the screen.
constexpr PackedLine opening_lines[] = {
    title("OPENING FILES"),
    line(3, "Start TALVEK with the name of a file, or type the name at the file prompt."),
    line(4, "A name that does not exist starts a new file. Drive C: is the directory in"),
    line(5, "which TALVEK was started. F3 at the prompt brings back the last name."),
    line(6, "Long Linux names work as typed, blanks too, and show as aliases: MYLO~TVK.TXT"),
    line(7, "An empty name, a name ending in \\, or one with * or ?, shows a file list:"),
    key(8, "Up, Down"),
    meaning(8, "move the bar"),
    key(9, "PgUp, PgDn"),
    meaning(9, "scroll the list by 9 entries"),
    key(10, "Enter"),
    meaning(10, "opens the file under the bar, or shows that directory"),
    key(11, "F4"),
    meaning(11, "shows the top directory of drive C:"),
    key(12, "F8"),
    meaning(12, "leaves the list; its directory stays in the field"),
    line(13, "The settings can list hidden files too; they are marked with a *."),
    line(15, "Lines longer than 1024 characters are cut, and a message counts them."),
    line(16, "A file holding control characters 00h to 08h opens in raw view: it cannot be"),
    line(17, "changed, it shows in pieces of 72 characters, and only finds work."),
    line(19, "Esc at the file prompt leaves TALVEK; F1 there shows its instructions again."),
};

// The four operators listed are the four of calculator::Operator, and the amount that F4 repeats
// is the one held in CalculatorMemory, so a change there belongs on this page too. Row 20 is as
// long as a sentence can be: its 78 characters from column 2 reach 80 exactly, and one more letter
// would stop the build.
constexpr PackedLine tools_lines[] = {
    title("CALCULATOR AND OTHER TOOLS"),
    key(3, "Shift+F2"),
    meaning(3, "the calculator, with a paper tape. Type + - * or / (Enter"),
    meaning(4, "keeps the last one), then an amount and Enter. F1 decimals,"),
    meaning(5, "F2 sign, F3 takes back the last entry, F4 repeats the last"),
    meaning(6, "amount, F5 and F6 add TOTAL and SUBTOT to each other, F7 and"),
    meaning(7, "F8 copy one to the other, F9 sets TOTAL to zero. Esc clears"),
    meaning(8, "the entries; on a clear calculator it leaves."),
    key(10, "Ctrl+F1"),
    meaning(10, "the ASCII chart: all 256 characters with their decimal and"),
    meaning(11, "hexadecimal codes. Up, Down, PgUp and PgDn scroll it; Esc"),
    meaning(12, "leaves. It opens again where it was left."),
    key(14, "Shift+F1"),
    meaning(14, "system information: date and time, the memory the text uses,"),
    meaning(15, "the search and new texts, the longest line, and the lines"),
    meaning(16, "loaded, added, changed and deleted. Any key goes back."),
    key(18, "Shift+F3"),
    meaning(18, "the settings (see Settings and profiles)"),
    line(20, "These tools work in the text, in the command field and at the file prompt, and"),
    line(21, "put the screen back as it was when they are left."),
};

// The meaning on row 9 uses its full width: 63 characters from column 17 make 80. The names of the
// settings on rows 12 to 17 are one running list broken by hand, so a setting added in the middle
// shifts the breaks of the rows after it.
constexpr PackedLine settings_lines[] = {
    title("SETTINGS AND PROFILES"),
    line(3, "Shift+F3 opens the settings menu. The settings are kept in named profiles, up"),
    line(4, "to 30, in the settings file talvek.dat; the menu shows the current one."),
    key(6, "1"),
    meaning(6, "defines a new profile with a name you type, starting from the"),
    meaning(7, "settings in force"),
    key(8, "2"),
    meaning(8, "makes another profile the current one"),
    key(9, "3"),
    meaning(9, "changes the settings of the current profile: Up and Down choose"),
    meaning(10, "a row, Left and Right change it, F1 saves, Esc leaves unsaved"),
    line(12, "The settings: normal colour and highlight colour (background and foreground),"),
    line(13, "border colour, alarm length and alarm pitch (length 0 is silent), page amount"),
    line(14, "(lines moved by PgUp and PgDn), keyboard rate, keep keyboard rate (at exit),"),
    line(15, "hide line numbers, show hidden files, replace blanks with tabs, make backup,"),
    line(16, "print heading, print line numbers, lines per page, use the mouse, and new"),
    line(17, "files in DOS form (CR LF and Ctrl-Z rather than LF and UTF-8)."),
    line(18, "Esc leaves each level of the menu. Each change is written to the file at once."),
    line(19, "In Linux the settings file is kept in ~/.config/talvek (or $XDG_CONFIG_HOME)."),
};

// "Alt+1 to Alt+0" has 14 characters and ends before column 18, which is why the list uses the
// wide column. Row 8 fills that column to the edge: 21 + 59 = 80.
constexpr PackedLine terminal_lines[] = {
    title("KEYS IN A TERMINAL"),
    line(3, "TALVEK reads the keys of a PC keyboard. In a terminal window:"),
    key(5, "Alt+1 to Alt+0"),
    wide_meaning(5, "give F1 to F10, for terminals that keep some function"),
    wide_meaning(6, "keys for themselves (F1, F10, F11)"),
    key(7, "Shift+F1..F10"),
    wide_meaning(7, "and Ctrl+F1 need a terminal that passes them on"),
    key(8, "Ctrl+letters"),
    wide_meaning(8, "are keys of the editor (Ctrl+C and Ctrl+Z too): in the text"),
    wide_meaning(9, "they act as Enter, in the command field they clear it"),
    key(10, "F11, F12"),
    wide_meaning(10, "have no function; a message says so"),
    line(12, "Under tmux, set escape-time 10 and extended-keys on, so that Esc comes at once"),
    line(13, "and the Shift and Ctrl keys reach TALVEK."),
    line(15, "Typed characters become characters of code page 437; one that has no place"),
    line(16, "there rings the bell and is dropped. A paste is typed at the cursor, each"),
    line(17, "line break starting a new line. A click places the cursor, the wheel moves 3"),
    line(18, "lines; Shift keeps the terminal's selection. The setting: use the mouse."),
    line(20, "Messages about errors ring the terminal bell; the alarm settings make it"),
    line(21, "silent. A message stays on the bottom row until the next key."),
};

// The packed pages are named objects at namespace scope because the array below holds only views
// of them. They live as long as the program, so a span handed out by page() never outlasts its
// bytes.
constexpr auto screen_page = pack<screen_lines>();
constexpr auto moving_page = pack<moving_lines>();
constexpr auto typing_page = pack<typing_lines>();
constexpr auto lines_page = pack<lines_lines>();
constexpr auto command_page = pack<command_lines>();
constexpr auto range_page = pack<range_lines>();
constexpr auto find_page = pack<find_lines>();
constexpr auto change_page = pack<change_lines>();
constexpr auto insert_page = pack<insert_lines>();
constexpr auto saving_page = pack<saving_lines>();
constexpr auto printing_page = pack<printing_lines>();
constexpr auto opening_page = pack<opening_lines>();
constexpr auto tools_page = pack<tools_lines>();
constexpr auto settings_page = pack<settings_lines>();
constexpr auto terminal_page = pack<terminal_lines>();

// The position in this list is the page number that help_page_for_key returns: 0 to 6 for F2 to
// F8, 7 to 14 for Shift+F1 to Shift+F8. Shift+F3, for example, gives 7 + 2 = 9, the page about
// saving. Spans are stored because the blocks differ in type with their size. More entries than
// page_count do not compile, but fewer do and leave empty spans at the end, so page_count must
// change along with the list.
constexpr std::array<std::span<const std::uint8_t>, page_count> pages = {
    screen_page.span(),  moving_page.span(),   typing_page.span(),   lines_page.span(),
    command_page.span(), range_page.span(),    find_page.span(),     change_page.span(),
    insert_page.span(),  saving_page.span(),   printing_page.span(), opening_page.span(),
    tools_page.span(),   settings_page.span(), terminal_page.span(),
};

}  // namespace

// Holds no prompt: the caller draws menu_prompt() after it, as draw_menu does, or row 3 stays
// blank.
std::span<const std::uint8_t> menu() { return menu_block.span(); }

// Both forms are packed in advance, so choosing one copies nothing. Either can be drawn over the
// other.
std::span<const std::uint8_t> menu_prompt(bool highlighted) {
    return highlighted ? prompt_highlighted_block.span() : prompt_block.span();
}

// at() throws std::out_of_range for a number outside the list. A negative number is caught too, as
// the cast turns it into a very large index. The numbers from help_page_for_key run from 0 to 14
// and stay inside.
std::span<const std::uint8_t> page(int number) { return pages.at(static_cast<std::size_t>(number)); }

// Kept apart from the pages so that its text is stored once; whoever draws a page has to draw this
// after it.
std::span<const std::uint8_t> page_footer() { return footer_block.span(); }

}  // namespace talvek::help
