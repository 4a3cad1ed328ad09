// The store's faults as the player meets them, through the real game binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <string>
#include <thread>

#include "prefs/store_files.h"
#include "support/runner_harness.h"

extern char** environ;

namespace hm::engine {
namespace {

// The runner idle: its script comes from a pipe that stays open, so after the last command no frame runs.
// A change made then must still reach the disk on its own, and survive SIGKILL.
TEST(IdleRunner, ChangeSurvivesSigkillThreeSecondsLaterWithNoFrameRun) {
    TempDir data;
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string binary = HM_BINARY, dir = data.path().string();
    std::vector<char*> argv{binary.data(), const_cast<char*>("--headless"), const_cast<char*>("--script"),
                            const_cast<char*>("-"), const_cast<char*>("--data-dir"), dir.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);

    const std::string script =
        "pref int playerMoney 777\n"
        "pref float SensitivityValue 2.5\n"
        "pref string playerName \"Idle Hunter\"\n";
    ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the runner waits for its next line
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(in[1]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the runner was still waiting on its input";

    PrefStore s;
    ASSERT_TRUE(s.Open(data.path()));
    EXPECT_EQ(s.GetInt("playerMoney", 0), 777);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.GetFloat("SensitivityValue", 0.0f)), std::bit_cast<std::uint32_t>(2.5f));
    EXPECT_EQ(s.GetString("playerName", ""), "Idle Hunter");
    EXPECT_EQ(FilesNamed(data.path(), ".corrupt-"), 0);
}

// Another program holds the store locked for a whole session: the game says so once, plays with the
// stored progress, says at quit what it could not keep, and the store is there unharmed afterwards.
TEST(LockedStoreRun, PlaysFromTheStoredProgressAndKeepsTheFile) {
    TempDir data;
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(data.path()));
        s.SetInt("playerMoney", 52000);
        s.Close();
    }
    LockingProcess other(data.path() / "prefs.sqlite3");
    ASSERT_TRUE(other.holding());
    test::RunOptions options;
    options.dataDir = data.path();
    auto run = test::RunScript("pref int IsGunSold3 1\ndump\n", options);
    other.Release();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Last()["prefs"]["playerMoney"], 52000);
    const std::string paused = "[warning] Preference store " + (data.path() / "prefs.sqlite3").string() +
                               " cannot be written for now: another program has it locked (database is locked). "
                               "Saving is paused; the game plays on from memory and saves every change as soon as "
                               "the store can be written again\n";
    EXPECT_NE(run.err.find(paused), std::string::npos) << run.err;
    const std::string lost = "still cannot be written; the changes this session could not save are lost";
    EXPECT_NE(run.err.find(lost), std::string::npos) << run.err;
    EXPECT_EQ(FilesNamed(data.path(), ".corrupt-"), 0);

    auto again = test::RunScript("dump\n", options);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.Last()["prefs"]["playerMoney"], 52000);
    EXPECT_EQ(again.err.find("[warning] Preference store"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace hm::engine
