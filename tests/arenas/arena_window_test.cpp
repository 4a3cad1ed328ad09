// Missions 1, 37 and 88 in the window, through a virtual X display: three arenas that look different
// from each other, the first two in the desert by day, the third in the snow at dusk.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "support/runner_harness.h"

namespace hm::test {
namespace {

namespace fs = std::filesystem;

// Walks the PATH entries in order and accepts the first that holds an executable `tool`. An unset
// PATH falls back to /usr/bin:/bin, and empty entries are skipped instead of being read as the
// current folder.
bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

// A file that cannot be opened gives an empty string, so the retry loop below can search a log
// that was never written.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An RGB picture, three bytes a pixel, rows from the top. The default is 0 by 0, so ok() also
// turns down a picture that failed to load.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return w == 1280 && h == 720; }
    // Mean colour of a region.
    std::array<double, 3> Mean(int x0, int y0, int x1, int y1) const {
        // x1 and y1 are left out: Mean(250, 460, 750, 540) averages 500 x 80 = 40000 pixels. The
        // region must not be empty and must lie inside the picture, as neither is checked here.
        std::array<double, 3> m{0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(c)] += rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c];
        for (double& v : m) v /= static_cast<double>((x1 - x0) * (y1 - y0));
        return m;
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    int n = 0;
    // The last argument forces three channels whatever the file holds, which the index arithmetic
    // in Mean and ChangedShare counts on; `n` only receives the file's own channel count.
    unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 3);
    if (!data) return Picture{};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

// Share of the pixels of the world's band (between the HUD's top boxes and its buttons) that differ
// clearly between two pictures.
double ChangedShare(const Picture& a, const Picture& b) {
    std::size_t changed = 0, all = 0;
    for (int y = 110; y < 500; ++y)
        for (int x = 0; x < a.w; ++x, ++all) {
            // One index serves both pictures, so they must have the same size; the test asserts
            // ok() on each before it compares them.
            const std::size_t i = (static_cast<std::size_t>(y) * a.w + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(a.rgb[i + c] - b.rgb[i + c]);
            // `d` sums the differences of the three channels: 14 in each gives 42 and counts as
            // changed, 13 in each gives 39 and does not.
            if (d > 40) ++changed;
        }
    return static_cast<double>(changed) / static_cast<double>(all);
}

TEST(ArenaWindow, MissionsLookDifferentAndEachWorldHasItsLook) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const std::vector<int> missions{1, 37, 88};
    std::ofstream script(dir.path() / "s.txt");
    // One run of the game visits the three missions in turn. Each gets 4 seconds before its
    // screenshot, and the picture is named after the mission number so that it can be found again
    // below.
    script << "boot\nseconds 4\npress PanelSwitch.Hide\n";
    for (int m : missions)
        script << "scene \"Mission " << m << "\"\nseconds 4\nscreenshot " << (dir.path() / (std::to_string(m) + ".png")).string() << "\n";
    // Closing flushes the script to disk before the game, a separate process, reads it.
    script.close();
    // The virtual screen has the size that Picture::ok() demands. Both output streams go to the
    // log, because the loop below looks there for the message of xvfb-run itself.
    const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy " + std::string(HM_BINARY) +
                                " --script " + (dir.path() / "s.txt").string() + " --data-dir " + (dir.path() / "data").string() +
                                " --seed 7 > " + (dir.path() / "log.txt").string() + " 2>&1";
    int status = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {  // another test may have taken the display number
        status = std::system(command.c_str());
        // Only a display that failed to start is worth another try; success or any other failure
        // ends the loop. Each attempt overwrites the log, so an old message cannot cause a retry.
        // The pauses grow by 0.4 s: 0.4, 0.8, 1.2.
        if (status == 0 || ReadAll(dir.path() / "log.txt").find("Xvfb failed to start") == std::string::npos) break;
        ::usleep(400000u * static_cast<useconds_t>(attempt + 1));
    }
    // std::system returns a wait status, not an exit code, hence the two macros. The game's log is
    // the failure message.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir.path() / "log.txt");

    std::vector<Picture> shots;
    for (int m : missions) {
        shots.push_back(Load(dir.path() / (std::to_string(m) + ".png")));
        ASSERT_TRUE(shots.back().ok()) << "Mission " << m;
    }
    // The compared band is 390 rows of 1280 pixels, 499200 in all, so more than 74880 of them must
    // differ.
    EXPECT_GT(ChangedShare(shots[0], shots[1]), 0.15) << "missions 1 and 37 look the same";
    EXPECT_GT(ChangedShare(shots[0], shots[2]), 0.15) << "missions 1 and 88 look the same";
    EXPECT_GT(ChangedShare(shots[1], shots[2]), 0.15) << "missions 37 and 88 look the same";

    // The ground ahead (clear of the HUD and the gun) and the sky above the horizon, once the mission's
    // opening fade is over.
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(missions[i]);
        const auto ground = shots[i].Mean(250, 460, 750, 540);
        const auto sky = shots[i].Mean(500, 150, 780, 250);
        // Channel 0 is red and 2 is blue. Missions 1 and 37 take the desert branch, 88 the snow
        // one. A sum of 450 over the three channels is an average of 150 out of 255.
        if (missions[i] <= 50) {
            EXPECT_GT(ground[0], ground[2] + 40) << "warm sand";
            EXPECT_GT(sky[2], sky[0] + 40) << "a blue day sky";
            EXPECT_GT(sky[0] + sky[1] + sky[2], 450) << "a bright day sky";
        } else {
            EXPECT_GE(ground[2], ground[0]) << "cold snow";
            EXPECT_GT(ground[0] + ground[1] + ground[2], 450) << "the snow reads white";
            EXPECT_LT(sky[0] + sky[1] + sky[2], 400) << "a dusk sky";
        }
    }
}

}  // namespace
}  // namespace hm::test
