// Scenario tests spawn the real game binary headlessly: the script goes in on standard input, the
// dumps come back as JSON lines on standard output, the log on standard error.
#include "support/runner_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

// Handed to posix_spawn so that the game inherits the test's environment; POSIX leaves it to the
// program to declare this variable.
extern char** environ;

namespace hm::test {

namespace fs = std::filesystem;

// Process id, counter and random number keep parallel test processes apart. A name already taken
// leads to another try, up to 100, before giving up.
TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = base / ("hm-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                             std::to_string(rd() % 1000000u));
        std::error_code ec;
        // True only if this call made the folder, so an existing one is never adopted and later
        // deleted by the destructor.
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("TempDir: cannot create a temporary folder under " + base.string());
}

TempDir::~TempDir() {
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

namespace {

// The -1 marks the descriptor as closed for the loop in RunProcess and makes a second call
// harmless; closing the old number again could hit a descriptor opened since.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Seventeen significant digits bring any double back unchanged: 1/60 is passed as
// 0.016666666666666666, where std::to_string would give 0.016667.
std::string FormatStep(double step) {
    std::ostringstream s;
    s.precision(17);
    s << step;
    return s.str();
}

}  // namespace

// Turns the options into command-line arguments and leaves the run itself to RunProcess. An empty
// language or a step of zero or less is not passed on, so the game's own default applies.
RunResult RunScript(const std::string& script, const RunOptions& options) {
    // Lives until the function returns, so a folder made here outlasts the process using it and is
    // then deleted. A caller who needs the data afterwards must pass a dataDir.
    std::optional<TempDir> ownDir;
    fs::path dataDir = options.dataDir;
    if (dataDir.empty()) {
        ownDir.emplace();
        dataDir = ownDir->path();
    }

    std::vector<std::string> args{HM_BINARY, "--headless", "--script", "-", "--data-dir", dataDir.string()};
    if (!options.language.empty()) {
        args.push_back("--language");
        args.push_back(options.language);
    }
    args.push_back("--seed");
    args.push_back(std::to_string(options.seed));
    if (options.step > 0.0) {
        args.push_back("--step");
        args.push_back(FormatStep(options.step));
    }
    for (const auto& a : options.extraArgs) args.push_back(a);
    // RunProcess puts the binary's name in front itself, so it is dropped here; otherwise the game
    // would get it as its first argument.
    args.erase(args.begin());
    return RunProcess(args, script, options.timeoutSeconds);
}

// Starts the game with pipes on its three standard streams, serves them from one poll loop until
// both outputs close or time runs out, then collects the exit code and parses the dumps.
RunResult RunProcess(const std::vector<std::string>& arguments, const std::string& script, double timeoutSeconds) {
    RunResult result;
    // A runner that stops early closes its input; the test must see EPIPE, not die of SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args{HM_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());

    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the process
    // has been started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec keeps the test's pipe ends out of the game. If it inherited the write end of
    // its own input, it would never see the end of the script. The copies made by dup2 below stay
    // open.
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "RunScript: pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, HM_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The game's ends are closed by now; an output end still open here would keep the reads from
    // ever reaching end of file.
    int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
    // posix_spawn returns its error number instead of setting errno, so rc is what gets reported.
    if (rc != 0) {
        CloseFd(inFd);
        CloseFd(outFd);
        CloseFd(errFd);
        throw std::system_error(rc, std::generic_category(), std::string("RunScript: cannot start ") + HM_BINARY);
    }

    // Feed the script and drain both outputs at the same time, so that neither side blocks on a full pipe.
    ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    // Nothing to send: closing at once gives the game an immediate end of input.
    if (script.empty()) CloseFd(inFd);
    char buf[65536];
    using Clock = std::chrono::steady_clock;
    // A timeout of zero or less stands for no limit, done as 1e9 seconds, which still fits a
    // 64-bit nanosecond count.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 1e9));
    bool timedOut = false;
    // Runs on the outputs alone, since the game may finish without reading its whole script.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        // Closed descriptors are left out of fds, so positions shift from round to round; -1 means
        // not polled this time.
        int inIdx = -1, outIdx = -1, errIdx = -1;
        if (inFd >= 0) { inIdx = n; fds[n++] = {inFd, POLLOUT, 0}; }
        if (outFd >= 0) { outIdx = n; fds[n++] = {outFd, POLLIN, 0}; }
        if (errFd >= 0) { errIdx = n; fds[n++] = {errFd, POLLIN, 0}; }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Waiting at most a second at a time keeps the value within int even without a limit; a
        // wait that ends empty goes round to check the deadline again.
        int ready = ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        if (inIdx >= 0 && fds[inIdx].revents) {
            if (fds[inIdx].revents & (POLLERR | POLLHUP)) {
                CloseFd(inFd);  // the runner stopped reading (a script error ends it early)
            } else {
                // A write may take only part of the script: if 65536 of 100000 bytes go through,
                // the next round continues there with 34464 left.
                ssize_t w = ::write(inFd, script.data() + written, script.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                else if (w < 0 && errno != EAGAIN && errno != EINTR) CloseFd(inFd);
                // Closing after the last byte is what tells the game that the script is complete.
                if (written >= script.size()) CloseFd(inFd);
            }
        }
        auto drain = [&](int idx, int& fd, std::string& into) {
            // Any event leads to a read, a hang-up included, because output may still wait in the
            // pipe; only a read of 0 bytes or a real error closes it.
            if (idx < 0 || !fds[idx].revents) return;
            ssize_t r = ::read(fd, buf, sizeof buf);
            if (r > 0) into.append(buf, static_cast<std::size_t>(r));
            else if (r == 0 || (errno != EAGAIN && errno != EINTR)) CloseFd(fd);
        };
        drain(outIdx, outFd, result.out);
        drain(errIdx, errFd, result.err);
    }
    CloseFd(inFd);
    CloseFd(outFd);
    CloseFd(errFd);

    int status = 0;
    // Collects the ended process so that no zombie remains, and tries again when a signal
    // interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal becomes 128 plus its number, as shells report it: signal 11 gives 139.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    // Replaces the 137 left by the kill, so a timeout can be told from other deaths by signal.
    if (timedOut) {
        result.exitCode = -2;
        result.err += "[harness] the run was killed after " + std::to_string(timeoutSeconds) + " s\n";
    }

    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        // Only lines starting with a brace can be dumps. One that does not parse, such as a line
        // cut short by the kill, yields no object and is skipped without an exception.
        if (line.empty() || line.front() != '{') continue;
        auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (j.is_object()) result.dumps.push_back(std::move(j));
    }
    return result;
}

// Joins the logs in dump order without removing repeats: a record present in two dumps appears
// twice.
std::vector<nlohmann::json> RunResult::Logs() const {
    std::vector<nlohmann::json> all;
    for (const auto& d : dumps) {
        auto it = d.find("log");
        if (it == d.end() || !it->is_array()) continue;
        for (const auto& rec : *it) all.push_back(rec);
    }
    return all;
}

bool RunResult::Logged(const std::string& text) const {
    for (const auto& rec : Logs()) {
        auto it = rec.find("text");
        if (it != rec.end() && it->is_string() && it->get<std::string>() == text) return true;
    }
    // Lines logged after the last dump are only on standard error.
    for (const char* prefix : {"[info] ", "[warning] ", "[error] "}) {
        // The newline after the text makes it match up to the end of the line, so "Load" is not
        // found in "Loaded".
        if (err.find(std::string(prefix) + text + "\n") != std::string::npos) return true;
    }
    return false;
}

// Accepts a full path or its last parts: "Canvas/Save" finds "Menu/Canvas/Save", but "Save" does
// not find "AutoSave" because of the slash in front. The first match in dump order wins, and a
// null JSON value means none.
nlohmann::json FindObject(const nlohmann::json& dump, const std::string& path) {
    auto it = dump.find("objects");
    if (it == dump.end() || !it->is_array()) return nullptr;
    const std::string suffix = "/" + path;
    for (const auto& o : *it) {
        auto p = o.find("path");
        if (p == o.end() || !p->is_string()) continue;
        const auto& s = p->get_ref<const std::string&>();
        // The size check must come first: with a shorter path the subtraction would wrap round and
        // compare would throw.
        if (s == path || (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0))
            return o;
    }
    return nullptr;
}

}  // namespace hm::test
