#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "editor/editor.hpp"
#include "startup/run.hpp"
#include "startup/startup.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

std::string field_text(const CommandField& field) {
    return std::string(field.text.begin(), field.text.begin() + field.end);
}

TEST(CommandTail, FirstWordAfterTheLeadingBlank) {
    const std::string long_name(70, 'N');
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" ", ""},                                   // only the blank: no name
        {"  ", ""},
        {" NOTES.TXT", "NOTES.TXT"},
        {"     C:\\SUB\\A.TXT", "C:\\SUB\\A.TXT"},  // leading blanks are skipped
        {" A.TXT B.TXT", "A.TXT"},                   // two names: the first
        {" " + long_name, long_name},                // a long name is kept whole for the loader to judge
        {" " + long_name + "NNNNN", long_name + "N"},  // up to the field's 71 characters
        {"X.TXT", ".TXT"},                           // the first character is always skipped
    };
    for (const auto& [tail, name] : cases) {
        CommandField field;
        field.text.fill('?');
        copy_command_tail(field, tail);
        EXPECT_EQ(field_text(field), name) << "tail \"" << tail << "\"";
        EXPECT_EQ(std::string(field.text.begin() + field.end, field.text.end()),
                  std::string(static_cast<std::size_t>(command_field_size - field.end), ' '));
    }
}

// A keyboard with a key queue of its own; `enhanced` decides whether the probe succeeds.
class ScriptedKeyboard final : public platform::Keyboard {
public:
    std::optional<platform::KeyWord> key_status(platform::KeyService) override {
        if (keys.empty()) return std::nullopt;
        return keys.front();
    }
    platform::KeyWord read_key(platform::KeyService service) override {
        services_used.push_back(service);
        if (keys.empty()) return 0x011B;  // Esc, so a run always ends
        const auto key = keys.front();
        keys.pop_front();
        return key;
    }
    bool store_keystroke(platform::KeyWord key) override {
        if (!enhanced) return false;
        keys.push_back(key);
        return true;
    }
    void set_typematic(std::uint8_t, std::uint8_t rate) override { rate_code = rate; }
    void restore_typematic() override { restored = true; }

    bool enhanced = true;
    std::deque<platform::KeyWord> keys;
    std::vector<platform::KeyService> services_used;
    int rate_code = -1;
    bool restored = false;
};

class StartUp : public ::testing::Test {
protected:
    platform::Machine with_keyboard() {
        auto& m = headless.machine();
        return {m.video, keyboard, m.memory, m.files, m.settings_file, m.clock, m.printer, m.speaker, m.dos};
    }
    // Runs start-up until the program ends (the scripted keyboard gives Esc when it runs dry).
    int run() {
        try {
            start_up(editor);
        } catch (const platform::ProgramEnd& end) {
            return end.exit_code;
        }
    }
    test::HeadlessMachine headless;
    ScriptedKeyboard keyboard;
    platform::Machine machine = with_keyboard();
    Editor editor{machine};
};

TEST_F(StartUp, MemoryForTheLineStoreIsWhatDosOffersLessProgramAndReserve) {
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(editor.env.memory_available, 73264u);
    EXPECT_EQ(headless.dos_output(), "");
}

TEST_F(StartUp, EnhancedKeyboardIsFoundByTheProbe) {
    keyboard.keys = {0x1E61, 0x3062};  // typed before start-up: dropped by the probe
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(editor.env.key_service, platform::KeyService::enhanced);
    EXPECT_EQ(keyboard.services_used.size(), 4u);  // two keys, the probe's word, the Esc
    EXPECT_EQ(keyboard.services_used.back(), platform::KeyService::enhanced);
}

TEST_F(StartUp, StandardKeyboardWhenTheKeystrokeCannotBeStored) {
    keyboard.enhanced = false;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(editor.env.key_service, platform::KeyService::standard);
    ASSERT_EQ(keyboard.services_used.size(), 1u);
    EXPECT_EQ(keyboard.services_used[0], platform::KeyService::standard);
}

TEST_F(StartUp, SettingsFileIsOnTheStartUpDriveAndTheCursorShapeIsKept) {
    headless.video().set_cursor_shape({11, 12});
    run();
    EXPECT_EQ(editor.env.settings_file_name, "C:\\talvek.dat");
    EXPECT_EQ(editor.env.startup_cursor_shape, (platform::CursorShape{11, 12}));
}

TEST_F(StartUp, EndingRestoresTheKeyboardRateUnlessKept) {
    run();
    EXPECT_TRUE(keyboard.restored);
    EXPECT_EQ(keyboard.rate_code, 0x00);  // set from the settings when the frame was drawn
}

TEST(StartUpMemory, RefusedResizeIsASystemError) {
    test::HeadlessMachine headless;
    platform::Memory tiny(0x800, 5);  // less than the stack room the program needs
    auto& m = headless.machine();
    platform::Machine machine{m.video, m.keyboard, tiny, m.files, m.settings_file, m.clock, m.printer, m.speaker, m.dos};
    EXPECT_EQ(run_editor(machine), 0);
    EXPECT_EQ(headless.dos_output(), "System error$");
    // Nothing else was changed: no frame, no border.
    EXPECT_EQ(headless.attr(0, 0), 0);
    EXPECT_EQ(headless.attr(24, 79), 0);
    EXPECT_EQ(headless.video().border(), 0);
}

}  // namespace
}  // namespace talvek
