// SPDX-License-Identifier: MIT
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Exercises SettingsStore against real files in a fresh temporary folder for each fixture test. A
// store maps a key path to a .reg file, reads it on demand and writes changes through at once, so
// the tests often open a second store to see what reached the disk. Messages go to a list in the
// fixture, which lets tests check both their wording and that a lasting problem is reported once.
// The later tests put damaged files, folders, FIFOs, devices and links where the store expects its
// files. The final test covers the choice of configuration folder from the environment.
constexpr const char* keyPath = "Software\\Orbelwick\\TandrifelBrixfall";

// Binary mode keeps the bytes as they are, which the comparisons of damaged files need. A file
// that cannot be opened reads as an empty string.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a store looks at it.
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own home folder and its own list of reports, so no test sees files or
// messages of another.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and home_
        // is taken from that buffer afterwards.
        std::string pattern = (fs::temp_directory_path() / "brix-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }

    // A store that collects its reports instead of printing them.
    std::unique_ptr<SettingsStore> store(const fs::path& home)
    {
        auto made = std::make_unique<SettingsStore>(home, keyPath);
        // The callback holds the fixture's address, so a store made here must not outlive the
        // test. The line is copied into a string, as a view need not stay valid after the call.
        made->setReporter([this](std::string_view line) { reports_.emplace_back(line); });
        return made;
    }
    std::unique_ptr<SettingsStore> store() { return store(home_); }
    // The expected mapping: the leading Software is dropped, the middle part becomes a folder and
    // the last part the file name.
    fs::path file() const { return home_ / "Orbelwick" / "TandrifelBrixfall.reg"; }

    fs::path home_;
    std::vector<std::string> reports_;
};

} // namespace

TEST_F(SettingsStoreTest, WritesAtOnceIntoTheUsersFolder)
{
    auto settings = store();
    EXPECT_EQ(settings->filePath(), file());
    EXPECT_EQ(settings->get("", "FULLSCREEN"), std::nullopt);
    EXPECT_FALSE(fs::exists(home_ / "Orbelwick")) << "reading makes nothing";

    EXPECT_TRUE(settings->set("", "FULLSCREEN", SettingsValue::fromDword(0)));
    EXPECT_TRUE(settings->set("", "VISITURL", SettingsValue::fromString("https://example.org/")));
    EXPECT_EQ(readText(file()),
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n"
        "\"FULLSCREEN\"=dword:00000000\n\"VISITURL\"=\"https://example.org/\"\n\n");
    struct stat info {};
    ASSERT_EQ(::stat((home_ / "Orbelwick").c_str(), &info), 0);
    // The mask leaves just the permission bits, without the file type that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a made folder is the user's alone";
    // += appends to the file name itself, where / would add another path component.
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".new")) << "no temporary file is left";

    // A separate store has to load from the disk, so this proves the write and not a value held in
    // memory. The lower-case name matches as well.
    EXPECT_EQ(store()->get("", "fullscreen"), SettingsValue::fromDword(0)) << "a new store reads it back";
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStoreTest, KeyPathsBecomeFilesOnlyWhenTheyCanNameOne)
{
    EXPECT_EQ(SettingsStore(home_, "Software\\A\\B\\C").filePath(), home_ / "A" / "B" / "C.reg");
    EXPECT_EQ(SettingsStore(home_, "Solo").filePath(), home_ / "Solo.reg");
    // Each of these would leave the folder, hide a separator inside a component, or contain an
    // empty name. Such a store still works as an object, but writes fail and reads find nothing.
    for (const char* bad : { "Software\\Orbelwick\\..", "Software\\..\\x", "Software\\a/b", "Software\\\\x", "" }) {
        SCOPED_TRACE(bad);
        SettingsStore settings(home_, bad);
        settings.setReporter([](std::string_view) { });
        EXPECT_FALSE(settings.set("", "A", SettingsValue::fromDword(1)));
        EXPECT_EQ(settings.get("", "A"), std::nullopt);
    }
    // Neither the refused paths nor the two filePath calls above may create anything.
    EXPECT_TRUE(fs::is_empty(home_));
}

TEST_F(SettingsStoreTest, TwoCopiesNeverWipeOutEachOthersChanges)
{
    auto first = store();
    // Opened before the first write, so neither store starts out knowing the other's values. Each
    // set has to build on what the file holds at that moment.
    auto second = store();
    EXPECT_TRUE(first->set("", "A", SettingsValue::fromDword(1)));
    EXPECT_TRUE(second->set("", "B", SettingsValue::fromDword(2)));
    EXPECT_TRUE(first->set("", "C", SettingsValue::fromDword(3)));
    EXPECT_EQ(first->get("", "B"), SettingsValue::fromDword(2)) << "a reader sees the other copy's change";
    auto third = store();
    EXPECT_EQ(third->snapshot().valueCount(), 3);

    // Many writers at once: every change of every one survives.
    constexpr int writers = 4, each = 25;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            // Each thread has a store of its own, so the writers are kept apart by something they
            // share outside the object, as separate processes would need.
            SettingsStore mine(home_, keyPath);
            for (int i = 0; i < each; ++i)
                mine.set("", "W" + std::to_string(w) + "_" + std::to_string(i), SettingsValue::fromDword(i));
        });
    for (auto& t : threads)
        t.join();
    // 3 values from above plus 4 * 25 = 100 from the threads make 103. One lost update would lower
    // the count.
    EXPECT_EQ(store()->snapshot().valueCount(), 3 + writers * each);
}

TEST_F(SettingsStoreTest, BatchesAreOneWriteAndAllOrNothing)
{
    auto settings = store();
    // Edits apply in order: C is set and then removed within the batch, so it must be absent
    // afterwards.
    const std::vector<SettingsEdit> edits {
        { SettingsEdit::Kind::set, "", "A", SettingsValue::fromDword(1) },
        { SettingsEdit::Kind::set, "Sub\\Deeper", "B", SettingsValue::fromString("b") },
        { SettingsEdit::Kind::set, "", "C", SettingsValue::fromDword(3) },
        { SettingsEdit::Kind::removeValue, "", "C", {} },
    };
    ASSERT_TRUE(settings->apply(edits));
    // Just the direct child is listed; Deeper belongs to Sub.
    EXPECT_EQ(settings->subkeys(""), (std::vector<std::string> { "Sub" }));
    EXPECT_EQ(settings->get("Sub\\Deeper", "B"), SettingsValue::fromString("b"));
    EXPECT_EQ(settings->get("", "C"), std::nullopt);

    // The first edit is valid, the second has a newline in its name. The whole batch is refused,
    // so D must not appear either.
    const std::vector<SettingsEdit> refused {
        { SettingsEdit::Kind::set, "", "D", SettingsValue::fromDword(4) },
        { SettingsEdit::Kind::set, "", "two\nlines", SettingsValue::fromDword(5) },
    };
    EXPECT_FALSE(settings->apply(refused));
    EXPECT_EQ(settings->get("", "D"), std::nullopt);

    // A value first; a subkey of that name when there is no such value.
    settings->set("", "Sub", SettingsValue::fromDword(9));
    // Applied twice on purpose. The first time a value named Sub exists and is removed, leaving
    // the key alone; the second time no such value is left, so the key goes, together with Deeper.
    const SettingsEdit deleteSub { SettingsEdit::Kind::removeValueOrKey, "", "Sub", {} };
    settings->apply({ &deleteSub, 1 });
    EXPECT_EQ(settings->get("", "Sub"), std::nullopt);
    EXPECT_TRUE(settings->hasKey("Sub\\Deeper"));
    settings->apply({ &deleteSub, 1 });
    EXPECT_FALSE(settings->hasKey("Sub"));
    EXPECT_FALSE(settings->hasKey("Sub\\Deeper"));
}

TEST_F(SettingsStoreTest, ANoChangeWritesNothing)
{
    auto settings = store();
    settings->set("", "A", SettingsValue::fromDword(1));
    struct stat before {}, after {};
    ::stat(file().c_str(), &before);
    // The same value under another spelling of the name counts as no change, and removing a
    // missing value counts as success.
    EXPECT_TRUE(settings->set("", "a", SettingsValue::fromDword(1)));
    EXPECT_TRUE(settings->removeValue("", "missing"));
    ::stat(file().c_str(), &after);
    // A write that puts a new file in place would give the path another inode number, so an equal
    // number shows that the file was not replaced.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsideAndReplacedByWhatCouldBeRead)
{
    // Two good lines among three kinds of damage: an unknown escape, a line of garbage, and a
    // dword cut off after four digits at the end of the file.
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n"
                                "\"SCORE0\"=dword:000001f4\n"
                                "\"SCORENAME0\"=\"Ann\\q\"\n"
                                "\x01\x02garbage\xff\n"
                                "\"SCORENAME1\"=\"Bob\"\n"
                                "\"SCORE1\"=dword:0000";
    writeText(file(), damaged);

    auto settings = store();
    // 0x1f4 is 500. Good lines before and after the damage are both read.
    EXPECT_EQ(settings->get("", "SCORE0"), SettingsValue::fromDword(500));
    EXPECT_EQ(settings->get("", "SCORENAME1"), SettingsValue::fromString("Bob"));
    EXPECT_EQ(settings->get("", "SCORENAME0"), std::nullopt);
    EXPECT_EQ(settings->get("", "SCORE1"), std::nullopt) << "a value cut short is not guessed";

    // Compared byte for byte with the original, so nothing is lost even where the parser gave up
    // on a line.
    EXPECT_EQ(readText(settings->damagedPath()), damaged) << "every damaged byte is kept";
    const SettingsParse clean = parseSettings(readText(file()), keyPath);
    EXPECT_FALSE(clean.damaged()) << "the clean file is in place at once";
    EXPECT_EQ(clean.tree.valueCount(), 2);
    // Four reads have happened by now, yet the damage is reported once.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("damaged"), std::string::npos);

    EXPECT_TRUE(settings->set("", "SCORE1", SettingsValue::fromDword(7)));
    EXPECT_EQ(store()->snapshot().valueCount(), 3);
    // The file is clean by now, so neither the write nor the new store has anything to add. New
    // stores made by the fixture report into the same list.
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(SettingsStoreTest, AnUnwritableFolderGivesDefaultsAndOneReport)
{
    // An ordinary file stands where a parent folder is needed, so creating the folder fails
    // whatever the user's rights. Permission bits would not stop root.
    writeText(home_ / "plain-file", "not a folder");
    auto settings = store(home_ / "plain-file" / "config");
    // Repeated so that a report on each call would show up in the count below.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(settings->set("", "A", SettingsValue::fromDword(1)));
        EXPECT_EQ(settings->get("", "A"), std::nullopt) << "a lost write is not read back";
    }
    ASSERT_EQ(reports_.size(), 1u) << "once, not per call";
    EXPECT_NE(reports_[0].find("changes will be lost"), std::string::npos);
}

TEST_F(SettingsStoreTest, APathThatIsNotARegularFileGivesDefaultsAndOneReport)
{
    // A FIFO would block an open for reading until a writer came: never.
    const struct {
        const char* what;
        // Puts the obstacle at the given path. It returns nothing, which gtest's ASSERT macros
        // require of the function they are used in.
        std::function<void(const fs::path&)> make;
    } cases[] = {
        { "a folder", [](const fs::path& path) { fs::create_directories(path); } },
        { "a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's obstacle, then makes the parent folder alone, so that make
        // finds the settings path free.
        fs::remove_all(home_ / "Orbelwick");
        fs::create_directories(file().parent_path());
        c.make(file());
        reports_.clear();
        auto settings = store();
        EXPECT_EQ(settings->get("", "A"), std::nullopt);
        EXPECT_FALSE(settings->set("", "A", SettingsValue::fromDword(1)));
        EXPECT_EQ(settings->get("", "A"), std::nullopt);
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0], file().string() + " is not a regular file; using the default settings");
        struct stat info {};
        // lstat describes the entry itself and would not follow a link put in its place.
        ASSERT_EQ(::lstat(file().c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "never written over";
    }
}

// The writers' lock at a FIFO or a device: said once, and the settings are
// still saved (a serial line's open would wait for its carrier; /dev/null
// stands in for any device).
TEST_F(SettingsStoreTest, ALockPathThatIsNotARegularFileIsSaidOnceAndTheSettingsAreStillSaved)
{
    // The lock lies beside the settings file, with .lock added to the full name.
    const fs::path lock = fs::path(file()) += ".lock";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        { "a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); } },
        { "a device", [&] { fs::create_symlink("/dev/null", lock); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home_ / "Orbelwick");
        fs::create_directories(file().parent_path());
        c.make();
        reports_.clear();
        auto settings = store();
        EXPECT_TRUE(settings->set("", "A", SettingsValue::fromDword(1)));
        // The second write meets the same lock path again and must succeed without a second
        // report.
        EXPECT_TRUE(settings->set("", "B", SettingsValue::fromDword(2)));
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0], lock.string() + " is not a regular file; the settings are saved without locking");
        EXPECT_EQ(store()->get("", "B"), SettingsValue::fromDword(2));
        struct stat info {};
        // For the device case lstat sees the symbolic link, not /dev/null, so a lock file put in
        // its place would be noticed.
        ASSERT_EQ(::lstat(lock.c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "left as it was";
    }
}

TEST_F(SettingsStoreTest, WritesNeverGoThroughALinkPlantedAtTheTemporaryName)
{
    const fs::path victim = home_ / "victim";
    writeText(victim, "precious");
    fs::create_directories(file().parent_path());
    // The link sits exactly where the store makes its temporary file. Opening that name and
    // following the link would overwrite the victim.
    fs::create_symlink(victim, fs::path(file()) += ".new");
    EXPECT_TRUE(store()->set("", "A", SettingsValue::fromDword(1)));
    EXPECT_EQ(readText(victim), "precious");
    EXPECT_EQ(store()->get("", "A"), SettingsValue::fromDword(1));
    // symlink_status looks at the link itself; a plain exists would follow it and miss a link
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(file()) += ".new")));
}

TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkKeepsItsLinkWhenItsTargetIsTheUsers)
{
    // A second temporary folder beside home_, not inside it. TearDown does not know it, so the
    // test removes it at the end.
    std::string outsidePattern = (fs::temp_directory_path() / "brix-elsewhere-XXXXXX").string();
    ASSERT_NE(::mkdtemp(outsidePattern.data()), nullptr);
    const fs::path outside = outsidePattern;
    const std::string good = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n\"B\"=dword:00000002\n\n";
    // The cases differ in where the target lies and whether its text is intact. With followed set,
    // the write goes to the target; otherwise the link gives way to a file of its own and the
    // target keeps its bytes.
    const struct {
        const char* what;
        fs::path target;
        std::string before;
        bool followed;   // the target is written, the link stays
    } cases[] = {
        { "a dotfile in the config home", home_ / "dotfiles" / "brixfall.reg", good, true },
        { "a damaged dotfile", home_ / "dotfiles" / "brixfall.reg", "REGEDIT4\n\x01garbage\n", true },
        { "a file outside the user's folders", outside / "brixfall.reg", good, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home_ / "Orbelwick");
        writeText(c.target, c.before);
        fs::create_directories(file().parent_path());
        fs::create_symlink(c.target, file());
        reports_.clear();
        {
            auto settings = store();
            EXPECT_TRUE(settings->set("", "A", SettingsValue::fromDword(1)));
            // True just for the damaged case. The copy set aside must hold the target's text.
            if (c.before != good) {
                EXPECT_EQ(readText(settings->damagedPath()), c.before) << "the damaged bytes, not the link";
            }
        }
        EXPECT_EQ(fs::is_symlink(file()), c.followed);
        // The target changes exactly when the link is followed.
        EXPECT_EQ(readText(c.target) != c.before, c.followed);
        auto again = store();
        EXPECT_EQ(again->get("", "A"), SettingsValue::fromDword(1));
        // B comes from the target's old text. It is expected in the outside case too: the target
        // is read through the link, and its values are carried into the new file.
        EXPECT_EQ(again->get("", "B").has_value(), c.before == good);
        // The temporary file may be made beside the target or beside the link, so both places are
        // checked for leftovers.
        EXPECT_FALSE(fs::exists(fs::path(c.target) += ".new"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(file()) += ".new")));
        fs::remove(c.target);
    }
    fs::remove_all(outside);
}

TEST(SettingsStoreHomeTest, ConfigHomeFollowsXdgThenHome)
{
    // Restores a variable of the environment when the test ends.
    struct Saved {
        const char* name;
        // Empty when the variable was not set, which differs from being set to an empty string.
        // The text is copied because later setenv calls may invalidate getenv's pointer.
        std::optional<std::string> value;
        explicit Saved(const char* n)
            : name(n)
        {
            if (const char* v = std::getenv(n))
                value = v;
        }
        // Puts the old value back, or removes the variable if there was none. As a destructor it
        // also runs when the test leaves early.
        ~Saved() { value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name); }
    } savedXdg("XDG_CONFIG_HOME"), savedHome("HOME");

    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsStore::defaultConfigHome(), fs::path("/somewhere/config"));
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    ::setenv("HOME", "/home/player", 1);
    // With the relative path ignored, the result falls back to .config under HOME.
    EXPECT_EQ(SettingsStore::defaultConfigHome(), fs::path("/home/player/.config"));
}
