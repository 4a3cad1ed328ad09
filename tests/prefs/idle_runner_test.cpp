// The real game binary, idle: its script comes from a pipe that stays open, so after the last command no
// frame runs. A change made then must still reach the disk on its own, and survive SIGKILL.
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

extern char** environ;

namespace hm::engine {
namespace {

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

}  // namespace
}  // namespace hm::engine
