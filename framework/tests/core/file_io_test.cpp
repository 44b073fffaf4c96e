/*
 * Tests the file reading and writing helpers against a real temporary folder. Each test builds its
 * own files there, calls the helpers, then checks three things: the return value, the bytes read
 * back, and the exact list of names left in the folder, which exposes a forgotten temporary file.
 * Some tests also read the log record, since a failed write or a sweep is expected to leave a line
 * there. The last two work through the shared FileUtils object, whose state outlives a single
 * test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fw/file_io.h"
#include "fw/log.h"

namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test's name
        // keeps the tests of one program apart.
        dir_ = fs::temp_directory_path() /
               ("fw_core_io_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a run that died before its TearDown may have left a folder of
        // this very name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fw::setLogQuiet(true);
    }
    void TearDown() override {
        fw::setLogQuiet(false);
        fs::remove_all(dir_);
    }
    // Names of files and folders alike, sorted because directory_iterator promises no order and
    // the tests compare whole lists.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(FileIo, WritesAndReplacesLeavingNoTemporaryFiles) {
    const std::string p = path("save.dat");
    ASSERT_TRUE(fw::writeFileAtomically(p, bytesOf("first version")));
    ASSERT_TRUE(fw::writeFileAtomically(p, bytesOf("second")));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(fw::readWholeFile(p, back));
    EXPECT_EQ(back, bytesOf("second"));
    EXPECT_EQ(entries(), std::vector<std::string>{"save.dat"});
    // An empty write must still replace the file. `back` holds the six bytes of "second" here, so
    // the read has to clear it as well as succeed.
    ASSERT_TRUE(fw::writeFileAtomically(p, {}));
    ASSERT_TRUE(fw::readWholeFile(p, back));
    EXPECT_TRUE(back.empty());
}

TEST_F(FileIo, FailedWritesReturnFalseAndCleanUp) {
    // The target is a folder: the rename fails after the temporary file was written.
    fs::create_directory(dir_ / "taken");
    EXPECT_FALSE(fw::writeFileAtomically(path("taken"), bytesOf("x")));
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
    // The folder does not exist: nothing can be created.
    EXPECT_FALSE(fw::writeFileAtomically(path("missing/file.dat"), bytesOf("x")));
    // An empty path is refused like a missing folder, and the listing below shows that neither
    // attempt left anything behind.
    EXPECT_FALSE(fw::writeFileAtomically("", bytesOf("x")));
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
    const auto& rec = fw::logRecord();
    EXPECT_TRUE(std::any_of(rec.begin(), rec.end(), [](const std::string& l) { return l.find("taken") != std::string::npos; }));
}

TEST_F(FileIo, ReadWholeFileHandlesMissingFoldersAndLargeFiles) {
    // Filled beforehand, so that finding it empty proves a failed read clears what the caller
    // passed in.
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_FALSE(fw::readWholeFile(path("nothing"), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(fw::readWholeFile(dir_.string(), out));
    // An odd size, 3000017 bytes, so reading in blocks of a round size ends on a partial one. The
    // values vary with position (index 0 gives 0, index 1 gives 187), so a lost or swapped block
    // would show.
    std::vector<std::uint8_t> big(3 * 1000 * 1000 + 17);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    ASSERT_TRUE(fw::writeFileAtomically(path("big"), big));
    ASSERT_TRUE(fw::readWholeFile(path("big"), out));
    EXPECT_EQ(out, big);
}

// Readers racing with writers only ever see one whole version.
TEST_F(FileIo, ConcurrentWritersNeverExposeAPartialFile) {
    const std::string p = path("shared.dat");
    // Different letters and different lengths: a mixture, a cut-off file or an empty one equals
    // neither.
    const std::vector<std::uint8_t> a(200000, 'a'), b(150000, 'b');
    // The file must exist before the reader starts, because the reader counts a failed read as bad
    // too.
    ASSERT_TRUE(fw::writeFileAtomically(p, a));
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, failed{0};
    std::thread reader([&] {
        std::vector<std::uint8_t> seen;
        while (!stop) {
            if (!fw::readWholeFile(p, seen) || (seen != a && seen != b)) ++bad;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 30; ++i)
                if (!fw::writeFileAtomically(p, w ? b : a)) ++failed;
        });
    for (auto& t : writers) t.join();
    // Set only once both writers have finished, so the reader keeps looking during all 60
    // replacements.
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(entries(), std::vector<std::string>{"shared.dat"});
}

TEST_F(FileIo, OnlyRegularFilesWithinTheLimitAreReadAndNothingBlocks) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here:
    // a reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    {
        // Sparse: its size is there at once, its bytes are not.
        std::ofstream(path("huge"), std::ios::binary).close();
        fs::resize_file(path("huge"), 900u << 20);
    }
    ASSERT_TRUE(fw::writeFileAtomically(path("small"), bytesOf("12345")));
    struct Case {
        std::string path;
        std::size_t limit;
        const char* why;  // empty: read
    };
    // The two cases for "small" pin the limit as inclusive: its 5 bytes are refused at 4 and read
    // at 5.
    const Case cases[] = {
        {path("fifo"), SIZE_MAX, "not a regular file"},
        {"/dev/zero", SIZE_MAX, "not a regular file"},
        {dir_.string(), SIZE_MAX, "not a regular file"},
        {path("absent"), SIZE_MAX, fw::kFileMissing},
        {path("huge"), 1 << 20, "more than the 1048576 allowed"},
        {path("small"), 4, "more than the 4 allowed"},
        {path("small"), 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Fresh for every case: a vector keeps its capacity when cleared, which would spoil the
        // capacity check below.
        std::vector<std::uint8_t> out;
        std::string why;
        const bool read = fw::readWholeFile(c.path, out, c.limit, &why);
        EXPECT_EQ(read, *c.why == '\0');
        if (read) continue;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(out.capacity(), 0u);  // refused before any memory was taken
    }
}

TEST_F(FileIo, TemporariesOfUnfinishedWritesAreSweptAwayOthersStay) {
    // A process that has ended: its pid names nobody now.
    const pid_t gone = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // copied from the test program.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // The child has been waited for by now; until then it would linger as a zombie and its pid
    // would still count as taken. The parent of this process serves as a pid in use.
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {"UserDefault.kv.tmp-" + dead + "-0-123", "Image_Save.png.tmp-" + dead + "-44-9"};
    // Each name misses the stale pattern in one way: no suffix at all, a live pid, one number
    // after the pid instead of two, a trailing letter, nothing before ".tmp-".
    const std::vector<std::string> kept = {"UserDefault.kv", "Image_Save.png.tmp-" + alive + "-1-2",
                                           "notes.tmp-" + dead + "-1", "notes.tmp-" + dead + "-1-2x", ".tmp-" + dead + "-1-2"};
    for (const auto& n : stale) ASSERT_TRUE(fw::writeFileAtomically(path(n.c_str()), bytesOf("x")));
    for (const auto& n : kept) ASSERT_TRUE(fw::writeFileAtomically(path(n.c_str()), bytesOf("x")));
    // A folder stays even when its name fits the pattern, so the count below is 2 and not 3.
    fs::create_directory(dir_ / ("folder.tmp-" + dead + "-1-2"));
    EXPECT_EQ(fw::removeStaleTemporaries(dir_.string()), 2);
    std::vector<std::string> left = kept;
    left.push_back("folder.tmp-" + dead + "-1-2");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(), left);
    EXPECT_EQ(fw::removeStaleTemporaries((dir_ / "absent").string()), 0);
}

TEST_F(FileIo, SettingTheWritableFolderSweepsAwayUnfinishedWrites) {
    // This pid lies above the highest one Linux gives out, 4194304, so no running process can own
    // the file.
    const std::string dead = path("UserDefault.kv.tmp-999999999-0-1");
    ASSERT_TRUE(fw::writeFileAtomically(dead, bytesOf("half a store")));
    fw::FileUtils::shared().setWritablePath(dir_.string());
    EXPECT_FALSE(fs::exists(dead));
    const auto& rec = fw::logRecord();
    EXPECT_TRUE(std::any_of(rec.begin(), rec.end(), [](const std::string& l) {
        return l.find("removed 1 unfinished temporary files") != std::string::npos;
    }));
}

// A host that mirrors the writable folder elsewhere hears of each finished
// write there, with the whole file already in place, and of nothing else.
TEST_F(FileIo, WritesIntoTheWritableFolderAreReportedOnceWhole) {
    auto& files = fw::FileUtils::shared();
    fs::create_directories(dir_ / "data");
    // Shares its first letters with "data", so comparing paths as plain text prefixes would
    // wrongly count it as inside.
    fs::create_directories(dir_ / "data-other");
    files.setWritablePath((dir_ / "data").string());
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> heard;
    // Reads the file back from within the callback, which shows that the final name already holds
    // the full content when the report comes.
    files.setWrittenObserver([&](const std::string& p) {
        std::vector<std::uint8_t> now;
        EXPECT_TRUE(fw::readWholeFile(p, now)) << p;
        heard.emplace_back(p, now);
    });
    const std::string inside = files.writableFile("Image_Save.png");
    EXPECT_TRUE(fw::writeFileAtomically(inside, bytesOf("whole picture")));
    EXPECT_TRUE(fw::writeFileAtomically(path("data-other/Image_Save.png"), bytesOf("elsewhere")));
    EXPECT_TRUE(fw::writeFileAtomically(path("outside.png"), bytesOf("elsewhere")));
    EXPECT_FALSE(fw::writeFileAtomically(path("data/no-such-folder/x.png"), bytesOf("never")));
    // The observer refers to `heard`, a local, while FileUtils lives on: it must be detached
    // before this test returns.
    files.setWrittenObserver(nullptr);
    files.setWritablePath(".");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, inside);
    EXPECT_EQ(heard[0].second, bytesOf("whole picture"));
}

}  // namespace
