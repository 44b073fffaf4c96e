// The monkey's supervisor: runs the game as a child, and when the child fails,
// shrinks the replay it left to the fewest events that still fail the same way.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "monkey.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// How a child ended. The text completes the sentence "the run ..." in messages and also identifies
// the fault when a replay is compared with the first run, so two different outcomes need different
// wording. It is empty after a clean run.
struct ChildResult {
    bool failed = false;
    std::string why;
};

// Starts args[0] with args as its argument list and blocks until the child ends or limitSeconds
// pass. An empty errorLog discards the child's stderr.
ChildResult runChild(const std::vector<std::string>& args, double limitSeconds, const std::string& errorLog) {
    std::vector<char*> argv;
    // These pointers borrow from args, which stays alive throughout the call; the null added below
    // ends the list, as the spawn call requires.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own chatter would bury the one line that matters; what it
    // says on stderr (a sanitizer's report) goes to the log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.empty() ? "/dev/null" : errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // No search of PATH takes place, so args[0] has to be a real path to the binary.
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {true, "could not be started"};
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child is still running, which lets the loop check the clock
        // between polls. An interrupted wait is simply tried again.
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) return {true, "was lost"};
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limitSeconds) {
            // The child cannot catch SIGKILL, so the blocking wait that follows ends soon and
            // collects it, leaving no zombie behind.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {true, "ran longer than the run limit"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Tested before the exit status, which means something only for a child that exited by itself.
    // A watchdog abort arrives here as SIGABRT.
    if (WIFSIGNALED(status)) return {true, "died of signal " + std::to_string(WTERMSIG(status))};
    if (WEXITSTATUS(status) != 0) return {true, "exited with status " + std::to_string(WEXITSTATUS(status))};
    return {};
}

// A file that cannot be opened gives no lines, the same as an empty one.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool writeLines(const std::string& path, const std::vector<std::string>& header, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& l : header) out << l << '\n';
    for (const auto& l : lines) out << l << '\n';
    // A failed open or write leaves the stream in a failed state, and flushing first brings out
    // errors still waiting in the buffer.
    return static_cast<bool>(out.flush());
}

// Quotes s for the printed command. Inside single quotes only the quote itself needs care: it
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'. An empty
// string becomes '' so that the argument is not lost.
std::string shellQuoted(const std::string& s) {
    const bool plain = !s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "0123456789_-+=./:,@%") == std::string::npos;
    if (plain) return s;
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Every run starts from an empty writable folder, as the replay's command says.
bool freshFolder(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    return fs::create_directories(dir, ec);
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) {
        if (!s.empty()) s += ' ';
        s += shellQuoted(a);
    }
    return s;
}

void printTail(const std::string& path, std::size_t lines) {
    const auto all = readLines(path);
    // The comparison avoids an unsigned wrap when the file is short. With 20 lines and a limit of
    // 12, printing starts at index 8.
    for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        std::fprintf(stderr, "  | %s\n", all[i].c_str());
}

}  // namespace

std::vector<std::string> shrinkToFailing(std::vector<std::string> lines,
                                         const std::function<bool(const std::vector<std::string>&)>& fails) {
    // Delta debugging: drop chunks while the fault stays, finer and finer.
    std::size_t chunks = 2;
    // Throughout the loop, lines is a list known to fail: it is replaced only by a shorter one
    // that fails too.
    while (lines.size() >= 2) {
        // Rounded up, so the chunks cover every line: 10 lines in 4 chunks gives sizes 3, 3, 3 and
        // 1.
        const std::size_t size = (lines.size() + chunks - 1) / chunks;
        bool dropped = false;
        for (std::size_t i = 0; i < lines.size(); i += size) {
            std::vector<std::string> rest(lines.begin(), lines.begin() + static_cast<long>(i));
            rest.insert(rest.end(), lines.begin() + static_cast<long>(std::min(i + size, lines.size())), lines.end());
            if (fails(rest)) {
                lines = std::move(rest);
                // One chunk is gone, so one fewer keeps the chunk size about the same; the scan
                // then restarts on the shorter list.
                chunks = std::max<std::size_t>(chunks - 1, 2);
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            // At this point each chunk was a single line and none could be dropped, so finer
            // cutting is impossible.
            if (chunks >= lines.size()) break;
            chunks = std::min(lines.size(), chunks * 2);
        }
    }
    return lines;
}

int superviseMonkey(const MonkeyOptions& mo, const std::vector<std::string>& gameArgs) {
    std::error_code ec;
    // Resolved to the real path because it is also printed in the replay command, where
    // /proc/self/exe would mean another process.
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "monkey: cannot find the game's own binary: %s\n", ec.message().c_str());
        return 1;
    }
    if (fs::path(mo.out).has_parent_path()) fs::create_directories(fs::path(mo.out).parent_path(), ec);
    const std::string data = mo.out + ".data";
    // Shared by the first run, the trial replays and the printed command, so that all of them use
    // the same game options, data folder and memory limit.
    std::vector<std::string> base = {exe.string(), "--headless"};
    base.insert(base.end(), gameArgs.begin(), gameArgs.end());
    for (const std::string& a : {std::string("--data-dir"), data, std::string("--watchdog"), std::to_string(mo.rssLimitMb)})
        base.push_back(a);
    auto header = [&](const std::string& replay) {
        std::vector<std::string> args = base;
        args.push_back("--replay");
        args.push_back(replay);
        return std::vector<std::string>{
            "# monkey: " + std::to_string(mo.events) + " events, options" + (gameArgs.empty() ? " none" : ": " + joined(gameArgs)),
            "# replay it, in an empty writable folder:",
            "#   rm -rf " + shellQuoted(data) + " && mkdir " + shellQuoted(data) + " && " + joined(args)};
    };

    // Done before the child starts, so an unwritable path is reported at once and not mistaken for
    // a fault in the game.
    if (!writeLines(mo.out, header(mo.out), {})) {
        std::fprintf(stderr, "monkey: cannot write the replay %s\n", mo.out.c_str());
        return 1;
    }
    std::vector<std::string> child = base;
    for (const std::string& a : {std::string("--monkey-child"), std::to_string(mo.events), mo.out}) child.push_back(a);
    if (!mo.dumpFile.empty()) {
        child.push_back("--monkey-dump");
        child.push_back(mo.dumpFile);
    }
    const std::string errorLog = mo.out + ".log";
    freshFolder(data);
    const auto started = std::chrono::steady_clock::now();
    // The limit grows with the event count: 1000 events allow 60 + 1000 * 0.02 = 80 seconds.
    const ChildResult first = runChild(child, mo.runLimitSeconds(), errorLog);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!first.failed) {
        std::string changes, distinct;
        for (const auto& l : readLines(mo.out)) {
            // These two lines are written by MonkeyInput::finish, and the numbers are the lengths
            // of their prefixes. The second keeps its leading space, which is why the message
            // below has none after the colon.
            if (l.rfind("# end: ", 0) == 0) changes = l.substr(7);
            if (l.rfind("# scene changes seen:", 0) == 0) distinct = l.substr(21);
        }
        std::printf("monkey: %ld events in %.1f s (%.0f events/s), no fault; %s; replay in %s\n", mo.events, took,
                    took > 0 ? static_cast<double>(mo.events) / took : 0.0, changes.c_str(), mo.out.c_str());
        std::printf("monkey: scene changes seen:%s\n", distinct.c_str());
        fs::remove_all(data, ec);
        fs::remove(errorLog, ec);
        return 0;
    }
    std::fprintf(stderr, "monkey: the run %s; replay in %s, its messages in %s:\n", first.why.c_str(), mo.out.c_str(),
                 errorLog.c_str());
    printTail(errorLog, 12);

    std::vector<std::string> events;
    // Comment lines are dropped because header writes new ones, naming the right file, for each
    // candidate.
    for (const auto& l : readLines(mo.out))
        if (l.rfind("#", 0) != 0) events.push_back(l);

    const std::string candidate = mo.out + ".try";
    const std::string smallest = mo.out + ".min";
    int trials = 0;
    // True when these lines alone bring back the first run's outcome. A clean run has an empty why
    // and so never matches, and neither does a different signal or status. A candidate that cannot
    // be written counts as not failing, so shrinking keeps the lines in question.
    auto failsAlike = [&](const std::vector<std::string>& lines) {
        ++trials;
        if (!writeLines(candidate, header(candidate), lines)) return false;
        std::vector<std::string> replay = base;
        replay.push_back("--replay");
        replay.push_back(candidate);
        freshFolder(data);
        // No error log is passed, so the first run's messages are not overwritten by the trials.
        return runChild(replay, mo.runLimitSeconds(), {}).why == first.why;
    };
    // Does the fault come back from the file alone? If not, it hides in timing
    // or in something outside the replay, and shrinking would only mislead.
    if (!failsAlike(events)) {
        std::fprintf(stderr, "monkey: replaying %s does not fail the same way; keep it as it is\n", mo.out.c_str());
        std::remove(candidate.c_str());
        return 1;
    }
    events = shrinkToFailing(std::move(events), failsAlike);
    // The event count in this header is still that of the original run, not of the shrunk list.
    writeLines(smallest, header(smallest), events);
    std::remove(candidate.c_str());
    std::fprintf(stderr, "monkey: the smallest replay that %s (%zu events, %d trials) is %s\n", first.why.c_str(),
                 events.size(), trials, smallest.c_str());
    return 1;
}
