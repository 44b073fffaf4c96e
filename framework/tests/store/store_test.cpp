/*
 * Checks that a key-value store writes its values to a file and gets the same ones back, and that
 * a file it cannot use yields the caller's defaults. Each test points a store at a path in its own
 * folder, then flushes it or reads from it. Reading back goes through a second store on the same
 * path, since the first still holds the values in memory. The log record is shared by the whole
 * process, so it is cleared before lines are counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fw/log.h"
#include "fw/store.h"

using namespace fw;

namespace {

// A fresh, empty folder per test; the log is kept quiet and recorded.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        clearLogRecord();
        static int counter = 0;
        // The process id keeps parallel runs apart and the counter keeps tests within one run
        // apart.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("qc-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
        setLogQuiet(false);
    }
    std::filesystem::path dataDir_;
};

}  // namespace

TEST_F(StoreTest, ValuesRoundTripThroughTheFile) {
    KeyValueStore s;
    s.setPath((dataDir_ / "UserDefault.kv").string());
    s.setFloat("Scale_Ratio", 0.9f);
    s.setBool("Ad_Gravity_Bottom", true);
    s.setInteger("odd key with spaces %", -42);
    // Floats that need all nine significant digits to come back the same.
    const float exact[] = {1.f / 3, std::nextafter(1.f, 2.f), 16777215.f, -0.000123456789f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::min()};
    for (std::size_t i = 0; i < std::size(exact); ++i) s.setFloat("exact " + std::to_string(i), exact[i]);
    ASSERT_TRUE(s.flush());
    KeyValueStore again;
    again.setPath(s.path());
    EXPECT_EQ(again.getFloat("Scale_Ratio"), 0.9f);
    // Compared for equality, not nearness: a float written with too few digits would come back as
    // a neighbouring value.
    for (std::size_t i = 0; i < std::size(exact); ++i)
        EXPECT_EQ(again.getFloat("exact " + std::to_string(i)), exact[i]) << i;
    EXPECT_TRUE(again.getBool("Ad_Gravity_Bottom"));
    EXPECT_EQ(again.getInteger("odd key with spaces %"), -42);
    EXPECT_EQ(again.getFloat("missing", 3.5f), 3.5f);
}

TEST_F(StoreTest, DamagedFilesGiveDefaultsAndOneLogLine) {
    const std::string path = (dataDir_ / "damaged.kv").string();
    const std::vector<std::string> damaged = {
        "",                                        // empty
        "\x89PNG\r\n garbage",                     // not ours
        "QCKV 1\nf Scale_Ratio 0.5\n",             // cut before the end marker
        "QCKV 1\nf Scale_Ratio 0.5\nend 2\n",      // count does not match
        "QCKV 1\nf Scale_Ratio nan\nend 1\n",      // bad number
        "QCKV 1\nx Scale_Ratio 1\nend 1\n",        // unknown type
        "QCKV 1\ni big 99999999999\nend 1\n",      // out of range
        "QCKV 1\nb flag 2\nend 1\n",
        "QCKV 1\nf %ZZ 1\nend 1\n",                // bad escape
    };
    for (const auto& text : damaged) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the store reads it.
        std::ofstream(path, std::ios::binary) << text;
        clearLogRecord();
        KeyValueStore s;
        s.setPath(path);
        // Some of these texts hold a well-formed 0.5 before the fault; getting 1.0 shows that one
        // fault discards the whole file.
        EXPECT_EQ(s.getFloat("Scale_Ratio", 1.0f), 1.0f) << text;
        // A second read must not log again, which the count below confirms.
        EXPECT_EQ(s.getFloat("Scale_Ratio", 1.0f), 1.0f);
        EXPECT_EQ(logRecord().size(), 1u) << text;
    }
}

TEST_F(StoreTest, AFailedWriteKeepsTheOldFile) {
    KeyValueStore s;
    s.setPath((dataDir_ / "keep.kv").string());
    s.setFloat("Scale_Ratio", 0.5f);
    ASSERT_TRUE(s.flush());
    KeyValueStore blocked;
    // The parent folder does not exist, so the flush has nowhere to write.
    blocked.setPath((dataDir_ / "no-such-folder" / "x.kv").string());
    blocked.setFloat("a", 1);
    EXPECT_FALSE(blocked.flush());
    KeyValueStore reread;
    reread.setPath(s.path());
    EXPECT_EQ(reread.getFloat("Scale_Ratio"), 0.5f);
    // No temporary files are left behind by a good write.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dataDir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(StoreTest, AFifoOrAHugeFileInItsPlaceGivesTheDefaultsAtOnce) {
    const std::string fifo = (dataDir_ / "fifo.kv").string(), huge = (dataDir_ / "huge.kv").string();
    // Opening a fifo for reading normally blocks until a writer appears, so a store that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(huge, std::ios::binary) << "QCKV 1\n";
    // 900 << 20 is 943718400 bytes, 900 times the 1048576 limit.
    std::filesystem::resize_file(huge, 900u << 20);  // sparse: nothing to read but its size
    for (const std::string& path : {fifo, huge}) {
        SCOPED_TRACE(path);
        clearLogRecord();
        KeyValueStore s;
        s.setPath(path);
        EXPECT_EQ(s.getFloat("Scale_Ratio", 1.0f), 1.0f);
        // Must stop the test on failure, as the next check indexes the first line.
        ASSERT_EQ(logRecord().size(), 1u);
        EXPECT_NE(logRecord()[0].find(path == fifo ? "not a regular file" : "more than the 1048576 allowed"),
                  std::string::npos)
            << logRecord()[0];
    }
}
