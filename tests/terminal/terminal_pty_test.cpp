// The front end on a pseudo-terminal: bytes typed at one end become key words, video memory
// comes out at the other as glyphs and colours.
#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "terminal/terminal.hpp"
#include "terminal/terminal_codes.hpp"
#include "terminal/terminal_keyboard.hpp"

namespace talvek::terminal {
namespace {

using platform::KeyService;

// Each test gets its own pseudo-terminal and plays the terminal at the master end, while the
// Terminal under test works on the slave end. type() is the user's keyboard, and received()
// collects what would reach the screen.
class TerminalOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process, so a
        // change of size brings no SIGWINCH by itself; the tests raise it.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        // The slave can be opened only after grantpt and unlockpt.
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        set_size(80, 25);
        // Copied, because the setenv that follows may make the pointer from getenv invalid. An
        // empty saved_term_ records that TERM was not set, and TearDown then unsets it.
        if (const char* term = std::getenv("TERM")) saved_term_ = term;
        ::setenv("TERM", "xterm-256color", 1);
        // Copied as well: the next setlocale may overwrite the string it returned.
        saved_locale_ = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    void TearDown() override {
        // -1 means never opened or already closed by the test, so a SetUp that stopped halfway is
        // cleaned up too.
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        if (saved_term_) ::setenv("TERM", saved_term_->c_str(), 1);
        else ::unsetenv("TERM");
        std::setlocale(LC_ALL, saved_locale_.c_str());
    }

    // Changes only the size the kernel keeps for the terminal. Tests with a live Terminal follow
    // it with a SIGWINCH. Columns come first here, then rows.
    void set_size(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(slave_, TIOCSWINSZ, &size);
    }
    void type(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Everything the terminal has been sent so far; waits (boundedly) until `expected` is in it.
    const std::string& received(std::string_view expected = {}) {
        // The text is searched only after 20 ms without output, so what is returned also holds
        // anything sent right after `expected`. After about 5 seconds of waiting it is returned
        // without `expected`, so callers still have to check for it.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            pollfd watched{master_, POLLIN, 0};
            if (::poll(&watched, 1, 20) > 0) {
                char chunk[4096];
                const auto n = ::read(master_, chunk, sizeof chunk);
                if (n > 0) received_.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (received_.find(expected) != std::string::npos || std::chrono::steady_clock::now() > give_up) {
                return received_;
            }
        }
    }
    // Takes in what is still on its way before clearing, so that later checks see only output sent
    // from here on.
    void forget_received() {
        received();
        received_.clear();
    }

    int master_ = -1;
    // The fixture keeps its own descriptor open, so the slave end stays open after a Terminal, or
    // a child process, is gone.
    int slave_ = -1;
    // received() returns a reference to this string, so text a test holds on to changes with the
    // next read or clear.
    std::string received_;
    std::optional<std::string> saved_term_;
    std::string saved_locale_;
};

TEST_F(TerminalOnPty, TypedBytesBecomeKeyWords) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    // Five keys in one write: Ctrl+Left, é as two UTF-8 bytes, q, F1 and a lone ESC. The reader
    // has to find the borders between them itself.
    type("\x1b[1;5D\xc3\xa9q\x1bOP\x1b");
    // A key word has the scan code in its high byte and the character in its low byte: 1071h below
    // is scan code 10h with "q" (71h). é comes as its code page 437 character 82h with scan code
    // 0.
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x73E0);
    // Looking at the status leaves the key in place; the read after it gives the same word.
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), platform::KeyWord{0x0082});
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x0082);
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x1071);
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x3B00);
    // The lone ESC: the Esc key once no further byte follows.
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x011B);
}

TEST_F(TerminalOnPty, PastesAndClicksArriveBesideKeysAndTheModesAreAskedForAndUndone) {
    {
        Terminal terminal(slave_, slave_);
        platform::Video video(3, 8);
        terminal.show(video);
        TerminalKeyboard keyboard(terminal);
        const auto& started = received(codes::mouse_on);
        EXPECT_NE(started.find(codes::paste_on), std::string::npos);
        EXPECT_NE(started.find(codes::mouse_on), std::string::npos);
        // A paste in two pieces with a key after it, then a click twice on one cell.
        type("a\x1b[200~one\r\ntw");
        // The reports count from 1 with the column first, so 10;5 becomes row 4, column 9. The
        // release, ending in a small m, gives no event of its own, and the second press on the
        // cell carries the click count 2.
        type("o\x1b[201~b\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<0;10;5M");
        EXPECT_EQ(keyboard.read_input(KeyService::enhanced), (platform::InputEvent{platform::KeyWord{0x1E61}}));
        EXPECT_EQ(keyboard.read_input(KeyService::enhanced),
                  (platform::InputEvent{platform::PastedText{{'o', 'n', 'e', '\r', '\n', 't', 'w', 'o'}}}));
        EXPECT_EQ(keyboard.read_input(KeyService::enhanced), (platform::InputEvent{platform::KeyWord{0x3062}}));
        EXPECT_EQ(keyboard.read_input(KeyService::enhanced),
                  (platform::InputEvent{platform::MouseEvent{platform::MouseAction::press, 4, 9, 1}}));
        EXPECT_EQ(keyboard.read_input(KeyService::enhanced),
                  (platform::InputEvent{platform::MouseEvent{platform::MouseAction::press, 4, 9, 2}}));
        // A reader of keys alone passes over the reports before the next key.
        type("\x1b[200~x\x1b[201~\x1b[<64;1;1Mq");
        EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x1071);
        // Turned off, the mouse is no longer asked for, and its reports are dropped.
        forget_received();
        keyboard.report_mouse(false);
        EXPECT_NE(received(codes::mouse_off).find(codes::mouse_off), std::string::npos);
        // A report sent although the mouse is off: the next input has to be the z, with no event
        // before it.
        type("\x1b[<0;3;3Mz");
        EXPECT_EQ(keyboard.read_input(KeyService::enhanced), (platform::InputEvent{platform::KeyWord{0x2C7A}}));
        // Emptied again so that the mouse_off looked for below can only come from the objects'
        // destruction and not from report_mouse(false).
        forget_received();
    }
    const auto& out = received(codes::paste_off);
    EXPECT_NE(out.find(codes::mouse_off), std::string::npos);
    EXPECT_NE(out.find(codes::paste_off), std::string::npos);
}

TEST_F(TerminalOnPty, APasteWithoutItsClosingSequenceEndsAfterTheTimeOut) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    type("\x1b[200~cut short");
    // The text that did arrive is delivered as a paste and not lost. The k typed afterwards is an
    // ordinary key again, which shows that the paste has ended.
    EXPECT_EQ(keyboard.read_input(KeyService::enhanced),
              (platform::InputEvent{platform::PastedText{{'c', 'u', 't', ' ', 's', 'h', 'o', 'r', 't'}}}));
    type("k");
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x256B);
}

TEST_F(TerminalOnPty, TheBufferHoldsSixteenStoredKeysAndTheStandardServicesSeeTheOldKeyboard) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    EXPECT_TRUE(keyboard.store_keystroke(0x8500));
    EXPECT_TRUE(keyboard.store_keystroke(0x48E0));
    // Starts at 2 because two keys are stored already; the sixteenth fits and the one after it is
    // refused.
    for (int i = 2; i < 16; ++i) EXPECT_TRUE(keyboard.store_keystroke(0xFFFF));
    EXPECT_FALSE(keyboard.store_keystroke(0xFFFF));
    // F11 is unknown to the standard services; the grey Up comes with character 0.
    EXPECT_EQ(keyboard.key_status(KeyService::standard), platform::KeyWord{0x4800});
    EXPECT_EQ(keyboard.read_key(KeyService::standard), 0x4800);
    // The F11 passed over by the standard services was taken out of the buffer: the enhanced read
    // finds the first FFFFh and not 8500h.
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0xFFFF);
}

TEST_F(TerminalOnPty, TheBellRingsForTheAlarmAndForACharacterWithoutCode) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    TerminalSpeaker speaker(terminal);
    forget_received();
    speaker.alarm(0, 340);
    // The literal is in two pieces because "a" is a hexadecimal digit and would be taken as part
    // of the \xac escape.
    type("\xe2\x82\xac" "a");  // a euro sign, which code page 437 lacks, then "a"
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x1E61);
    speaker.alarm(60, 340);
    const auto& out = received("\a\a");
    // The count is exact: received() waits for silence, so a third bell sent right after the two
    // would be counted.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2);
}

TEST_F(TerminalOnPty, VideoMemoryIsDrawnAsGlyphsInFixedColoursAndTheModesAreUndoneAtTheEnd) {
    {
        Terminal terminal(slave_, slave_);
        EXPECT_EQ(terminal.colour_depth(), ColourDepth::colours256);
        platform::Video video(3, 8);
        // The arguments are row, column, character and attribute. The attribute has the foreground
        // in its low four bits and the background above them: 1Bh is colour 11 on colour 1, looked
        // for below as 38;5;87 and 48;5;19, and 4Fh has background 4, looked for as 48;5;124.
        video.put(0, 0, 0x01, 0x1B);
        video.put(0, 1, 0x07, 0x4F);
        video.put(0, 2, 0x1B, 0x4F);
        video.put(0, 3, 0xC9, 0x4F);
        terminal.show(video);
        terminal.flush();
        // Waits for the glyph of C9h, the last of the four cells put.
        const auto& out = received("\u2554");
        EXPECT_NE(out.find(codes::enter_key_modes), std::string::npos);
        EXPECT_NE(out.find("\u263A"), std::string::npos);  // ☺
        EXPECT_NE(out.find("\u2022"), std::string::npos);  // • for 07h, never the bell
        EXPECT_NE(out.find("\u2190"), std::string::npos);  // ← for 1Bh, never an ESC
        EXPECT_NE(out.find("38;5;87"), std::string::npos);
        EXPECT_NE(out.find("48;5;19"), std::string::npos);
        EXPECT_NE(out.find("48;5;124"), std::string::npos);
        EXPECT_EQ(out.find('\a'), std::string::npos);
        EXPECT_EQ(out.find('\x01'), std::string::npos);
        forget_received();
        // Only what changed is sent again.
        video.put(0, 2, 'Z', 0x4F);
        terminal.flush();
        const auto& changed = received("Z");
        EXPECT_NE(changed.find('Z'), std::string::npos);
        // The glyph at column 0 did not change, so seeing it again would mean that more than the
        // difference was sent.
        EXPECT_EQ(changed.find("\u263A"), std::string::npos);
        forget_received();
    }
    // The Terminal went out of scope above; its destructor has to put the modes back.
    const auto& out = received("\x1b[?1049l");
    EXPECT_NE(out.find(codes::leave_key_modes), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);  // the alternate screen left
}

TEST_F(TerminalOnPty, ASmallTerminalShowsTheNoticeUntilItIsLargeAgain) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    // A mark that is not part of the notice: finding its glyph means that the picture itself was
    // drawn.
    video.put(3, 5, 0x02, 0x1B);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    // No flush is called in this test; the looks at the key status bring the screen up to date and
    // take the changes of size.
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    EXPECT_NE(received("\u263B").find("\u263B"), std::string::npos);
    forget_received();

    set_size(60, 20);
    ::raise(SIGWINCH);
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    EXPECT_NE(received("80 x 25").find("80 x 25"), std::string::npos);
    forget_received();

    set_size(100, 30);
    ::raise(SIGWINCH);
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    // The cell is the same as before the notice, so it has to be sent again although video memory
    // did not change.
    EXPECT_NE(received("\u263B").find("\u263B"), std::string::npos);
}

TEST_F(TerminalOnPty, KeysWhileTheSmallTerminalNoticeShowsAreRefusedWithOneAlarmEach) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    set_size(60, 20);
    ::raise(SIGWINCH);
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    EXPECT_NE(received("larger").find("waits until the window is made larger"), std::string::npos);
    forget_received();
    // Three keys in five bytes: the Up sequence counts as one key and rings once, which makes
    // three bells and not five.
    type("ab\x1b[A");
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    // A second look finds no refused key left and must not ring again; the count below would show
    // it.
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    const auto& out = received("\a\a\a");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 3);

    set_size(80, 25);
    ::raise(SIGWINCH);
    type("c");
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x2E63) << "the refused keys are gone";
}

TEST_F(TerminalOnPty, AnOverLongControlSequenceIsDroppedWithoutTypingAnyOfIt) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    // The q shows where the dropped sequence ends: had any of the digits been typed as keys, the
    // read would give a 7 first.
    type("\x1b[" + std::string(5000, '7') + "~q");
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x1071);
    // Ends in the final byte of the Up key, so a reader that took only the tail of the sequence
    // would give Up and not w.
    type("\x1b[" + std::string(3000, '1') + ";" + std::string(2000, '2') + "Aw");
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x1177);
}

// Each signal that asks the program to end is handed to the key reader, which gives no key any
// more: the editor's read ends there and it rescues its text from its own loop.
TEST_F(TerminalOnPty, ASignalToEndEndsTheInputInsteadOfTheProgram) {
    // Each pass leaves its "x" unread, so the input queue is flushed before the next Terminal
    // starts.
    for (const int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(signal_number);
        ::tcflush(slave_, TCIFLUSH);
        Terminal terminal(slave_, slave_);
        platform::Video video(3, 8);
        terminal.show(video);
        TerminalKeyboard keyboard(terminal);
        type("k");
        EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x256B);
        EXPECT_EQ(terminal.end_signal(), 0);
        // Typed but not yet read when the signal comes: once the end is asked for, waiting input
        // is not delivered either.
        type("x");
        ::raise(signal_number);
        EXPECT_EQ(terminal.end_signal(), signal_number);
        EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
        EXPECT_THROW(keyboard.read_key(KeyService::enhanced), platform::InputEnded);
        // Asked twice because the end of input lasts: a later read must throw again and not wait
        // for a key.
        EXPECT_THROW(keyboard.read_key(KeyService::enhanced), platform::InputEnded);
    }
}

// A second signal while the first is being handled (the rescue runs) ends the program at once,
// by the signal, with the terminal given back.
TEST_F(TerminalOnPty, ASecondSignalToEndEndsTheProgramAtOnce) {
    // The second signal kills the process that gets it, so this runs in a child. The child leaves
    // by _exit, without running the test program's own clean-up, if the signals fail to end it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Terminal terminal(slave_, slave_);
        platform::Video video(3, 8);
        terminal.show(video);
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if the child got as far as its _exit(0). The signal must be SIGHUP, the second one,
    // which tells it from a death by the first, SIGTERM.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    EXPECT_NE(received("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos) << "the terminal is given back";
}

// The read that waits for a key is cut short by a signal that comes while it waits (sent to the
// waiting thread, as the program's only thread gets it): a signal to end ends the input, a
// resize redraws and the read goes on waiting.
TEST_F(TerminalOnPty, ASignalWhileTheReadWaitsIsTakenAtOnce) {
    for (const int signal_number : {SIGWINCH, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        ::tcflush(slave_, TCIFLUSH);
        Terminal terminal(slave_, slave_);
        platform::Video video(3, 8);
        terminal.show(video);
        TerminalKeyboard keyboard(terminal);
        EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
        // Clears the first drawing, so that the "\x1b[2J" found below comes from the redraw after
        // the resize.
        forget_received();
        // Taken outside the lambda, where it still names the thread that will read; inside it
        // would name the sender.
        const pthread_t reader = ::pthread_self();
        std::thread sender([&] {
            // Gives the main thread time to be waiting in read_key. The second pause keeps the key
            // apart from the signal, so that the signal alone has to wake the read.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The size is changed before the signal, so that whoever handles it finds the new
            // size.
            if (signal_number == SIGWINCH) set_size(100, 30);
            ::pthread_kill(reader, signal_number);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            type("c");
        });
        if (signal_number == SIGWINCH) {
            EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x2E63);
            EXPECT_NE(received("\x1b[2J").find("\x1b[2J"), std::string::npos) << "redrawn for the new size";
        } else {
            EXPECT_THROW(keyboard.read_key(KeyService::enhanced), platform::InputEnded);
            EXPECT_EQ(terminal.end_signal(), SIGTERM);
        }
        // The sender uses locals of this pass by reference and writes to the terminal, so it has
        // to end before the pass does.
        sender.join();
        // The size stays with the pseudo-terminal and not with the Terminal, so it is set back for
        // the next pass.
        set_size(80, 25);
    }
}

// A resize taken while no read waits (by a look at the key status) leaves the next read to
// wait for the next key: it is no end of input.
TEST_F(TerminalOnPty, AResizeTakenBetweenReadsLeavesTheNextKeyToBeRead) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    set_size(100, 30);
    ::raise(SIGWINCH);
    EXPECT_EQ(keyboard.key_status(KeyService::enhanced), std::nullopt);
    type("c");
    EXPECT_EQ(keyboard.read_key(KeyService::enhanced), 0x2E63);
    EXPECT_EQ(terminal.end_signal(), 0);
    set_size(80, 25);
}

// The terminal's input ends (the other end closed): as a hang-up.
TEST_F(TerminalOnPty, TheEndOfInputIsAHangUp) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    TerminalKeyboard keyboard(terminal);
    ::close(master_);
    // Keeps TearDown from closing the same descriptor number a second time.
    master_ = -1;
    EXPECT_THROW(keyboard.read_key(KeyService::enhanced), platform::InputEnded);
    // No signal was raised here: the closed end alone is reported as SIGHUP.
    EXPECT_EQ(terminal.end_signal(), SIGHUP);
}

TEST_F(TerminalOnPty, TheCursorIsPlacedShownHiddenAndABlockInInsertMode) {
    Terminal terminal(slave_, slave_);
    platform::Video video(3, 8);
    terminal.show(video);
    video.set_cursor({1, 0});
    terminal.flush();
    EXPECT_NE(received(codes::cursor_style(codes::CursorStyle::underline)).find(codes::cursor_style(codes::CursorStyle::underline)),
              std::string::npos);
    forget_received();
    video.set_cursor_shape({0, 7});
    video.set_cursor({5, 9});
    terminal.flush();
    const auto& block = received(codes::cursor_style(codes::CursorStyle::block));
    EXPECT_NE(block.find(codes::cursor_style(codes::CursorStyle::block)), std::string::npos);
    EXPECT_NE(block.find("\x1b[6;10H"), std::string::npos);  // row 5, column 9 counted from 1
    forget_received();
    video.set_cursor({platform::hidden_cursor_row, 0});
    terminal.flush();
    EXPECT_NE(received("\x1b[?25l").find("\x1b[?25l"), std::string::npos);
}

// /dev/null opens for reading and writing but is no terminal, so the constructor has to throw. The
// descriptor stays the caller's, and the test closes it itself.
TEST(TerminalStart, ANonTerminalIsRefusedAndLeftAlone) {
    const int fd = ::open("/dev/null", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_THROW(Terminal(fd, fd), TerminalUnavailable);
    ::close(fd);
}

}  // namespace
}  // namespace talvek::terminal
