// Names typed in the editor that are no DOS names, mapped to DOS paths by the host file service.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/dos_names.hpp"
#include "host/host_files.hpp"
#include "support/temp_tree.hpp"

namespace talvek::host {
namespace {

namespace fs = std::filesystem;
using platform::DosError;

// A small drive whose host names mostly break the DOS rules: long names, spaces and mixed case.
// The tests map typed text to DOS paths, then use those paths with the same service and compare
// the outcome with the host directory.
class TypedNames : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(top_ / "c");
        write("mpc_copyright.txt");
        // This name and the next differ only in case, so the tests need a host file system that
        // keeps such names apart.
        write("Read Me.txt");
        write("read me.txt");
        write("My Docs/Letter to Anna.txt");
        write("sub/notes.txt");
        files_ = std::make_unique<HostFileSystem>(top_ / "c");
    }
    void TearDown() override {
        files_.reset();
    }
    // Creates missing parent directories first, since opening the stream would not. Each file
    // holds its own relative name as its text.
    void write(const std::string& relative) const {
        const auto path = top_ / "c" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << relative;
    }
    // The DOS path, or "error N".
    std::string mapped(std::string_view typed) {
        // Folding success and failure into one string lets a table row state either outcome in a
        // single column.
        const auto result = files_->map_typed_name(typed);
        return result ? *result : "error " + std::to_string(static_cast<int>(result.error()));
    }
    // Must build the same text as mapped() does for a failure, since the two are compared as
    // strings.
    static std::string error(DosError e) { return "error " + std::to_string(static_cast<int>(e)); }

    test::TempTree tree_{"talvek-typed"};
    fs::path top_ = tree_.path();
    std::unique_ptr<HostFileSystem> files_;
};

// The rows cover existing names in exact and other case, directories, dot steps, new names and
// refusals. An existing directory gets a trailing backslash even when typed without one, so "My
// Docs" and "c:\My Docs\" map alike.
TEST_F(TypedNames, MapToTheDosPathsOfTheHostEntriesTheyName) {
    struct Case {
        std::string typed;
        std::string dos;
    };
    const std::string docs = alias_of("My Docs");
    // Of the two names differing only in case, the first in byte order gets its alias plain.
    const auto names = dos_names_of({"Read Me.txt", "read me.txt"});
    // An exact match wins over one that ignores case: "read me.txt" finds its own file, while
    // "READ ME.TXT" matches neither exactly and gets the first. A missing last part is a new name,
    // but a missing directory, or a file used as one, is path_not_found. The 256 letters are one
    // more than the 255 bytes Linux file systems usually allow in a name.
    const Case cases[] = {
        {"mpc_copyright.txt", "C:\\" + alias_of("mpc_copyright.txt")},
        {"MPC_COPYRIGHT.TXT", "C:\\" + alias_of("mpc_copyright.txt")},
        {"Read Me.txt", "C:\\" + names[0].second},
        {"read me.txt", "C:\\" + names[1].second},
        {"READ ME.TXT", "C:\\" + names[0].second},
        {"my docs\\letter TO anna.txt", "C:\\" + docs + "\\" + alias_of("Letter to Anna.txt")},
        {"My Docs/Letter to Anna.txt", "C:\\" + docs + "\\" + alias_of("Letter to Anna.txt")},
        {docs + "\\letter to anna.txt", "C:\\" + docs + "\\" + alias_of("Letter to Anna.txt")},
        {"c:\\My Docs\\", "C:\\" + docs + "\\"},
        {"My Docs", "C:\\" + docs + "\\"},
        {"sub\\..\\My Docs\\.\\Letter to Anna.txt", "C:\\" + docs + "\\" + alias_of("Letter to Anna.txt")},
        {"My Docs\\..", "C:\\"},
        {"sub\\notes.txt", "C:\\SUB\\NOTES.TXT"},
        {"sub\\a new one.txt", "C:\\SUB\\" + alias_of("a new one.txt")},
        {"a:b", "C:\\" + alias_of("a:b")},
        {"no such dir\\x.txt", error(DosError::path_not_found)},
        {"mpc_copyright.txt\\x", error(DosError::path_not_found)},
        {"mpc_copyright.txt\\", error(DosError::path_not_found)},
        {"..\\outside.txt", error(DosError::path_not_found)},
        {"q:\\long name.txt", error(DosError::path_not_found)},
        {"sub\\\\x y", error(DosError::invalid_name)},
        {"page\fbreak.txt", error(DosError::invalid_name)},
        {"many*.txt", error(DosError::invalid_name)},
        {"what?", error(DosError::invalid_name)},
        {std::string(256, 'n'), error(DosError::invalid_name)},
    };
    // The typed text is printed because the rows have no other label.
    for (const auto& c : cases) EXPECT_EQ(mapped(c.typed), c.dos) << '"' << c.typed << '"';
}

TEST_F(TypedNames, ANewNameIsCreatedExactlyAsTypedAndListedUnderItsDosName) {
    // "Sub" finds the existing directory sub, while the last part matches nothing and is mapped as
    // a new name. No file exists yet.
    const auto dos = mapped("Sub/Plan For Monday.txt");
    ASSERT_EQ(dos, "C:\\SUB\\" + alias_of("Plan For Monday.txt"));
    // The DOS path carries only the alias, so the spelling "Plan For Monday.txt" has to come from
    // what the service kept when it mapped the name. The same service must therefore do both.
    auto handle = files_->create(dos, 0);
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(files_->close(*handle), DosError::none);
    EXPECT_TRUE(fs::exists(top_ / "c" / "sub" / "Plan For Monday.txt"));
    std::vector<std::string> listed;
    // The loop ends when find_next returns an error, which tests as false. The names are kept in
    // the order found, so the order is checked too.
    for (auto found = files_->find_first("C:\\SUB\\*.*", 0); found; found = files_->find_next()) listed.push_back(found->name);
    EXPECT_EQ(listed, (std::vector<std::string>{alias_of("Plan For Monday.txt"), "NOTES.TXT"}));
    EXPECT_EQ(mapped("sub\\plan for monday.TXT"), dos) << "typed again in another case, it is that file";
}

TEST_F(TypedNames, ANewNameWhoseAliasIsTakenGetsTheNextOne) {
    // Two names sharing their alias: the one that sorts first keeps it.
    const std::string first = "Read Me.txt";
    std::string other;
    // Searches for a name whose alias collides with one already on the drive. An empty string
    // afterwards means that none was found, and the test stops there.
    for (int i = 0; i < 100000 && other.empty(); ++i) {
        const std::string candidate = "ReadX" + std::to_string(i) + " Me.txt";
        if (alias_of(candidate) == alias_of("read me.txt") || alias_of(candidate) == alias_of(first)) other = candidate;
    }
    ASSERT_FALSE(other.empty()) << "the aliases are stable: some candidate collides";
    const auto dos = mapped(other);
    // Lists every entry that SetUp puts in the root, plus the new name, to get the DOS names as if
    // the file already existed. A root entry added to SetUp belongs here as well.
    const auto expected = dos_names_of({"Read Me.txt", "mpc_copyright.txt", "read me.txt", other, "My Docs", "sub"});
    for (const auto& [host, dos_name] : expected) {
        if (host == other) {
            EXPECT_EQ(dos, "C:\\" + dos_name);
            // Guards the test itself: if the new name kept its plain alias, there would have been
            // no collision to resolve.
            EXPECT_NE(dos_name, alias_of(other)) << "rehashed";
        }
    }
    // Creating through the changed alias must still produce the name as it was typed, not the
    // alias and not the file it collided with.
    auto handle = files_->create(dos, 0);
    ASSERT_TRUE(handle.ok());
    files_->close(*handle);
    EXPECT_TRUE(fs::exists(top_ / "c" / other));
}

}  // namespace
}  // namespace talvek::host
