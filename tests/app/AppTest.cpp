// The ice-island executable as a person or a script runs it: flags, exit codes, the report, the
// state hash of scripted runs, and broken files that stop start-up without touching the saves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The code starts at -1, which no test expects, so a run that never exited normally cannot pass
// for a success, a usage error or a failed start.
struct Result {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so callers that must tell missing from
// empty ask fs::exists as well.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test gets a folder of its own, named after the test and the process id, so tests running
// side by side do not share saves or captured output.
struct AppTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::path(testing::TempDir()) /
              ("ice-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // An earlier process with the same id may have died before TearDown; its leftovers would
        // look like saves of this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is handed to a run.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Runs the game with `args` (and an environment prefix such as "env -u DISPLAY").
    Result Run(const std::string& args, const std::string& env = "") {
        fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // The shell splits `args` into separate flags, so a path inside it needs its own single
        // quotes. `env` stands unquoted in front of the program for the same reason.
        std::string cmd = env + " '" ICE_BINARY_DIR "/ice-island' " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "'";
        // system() waits for the command and returns a wait status, not the exit code, hence the
        // WIFEXITED and WEXITSTATUS unpacking.
        int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    // SetUp does not create this folder, so a test can tell whether the game did. Runs within one
    // test share it, and a later run finds what an earlier one left.
    std::string Data() const { return "--data-dir '" + (dir / "data").string() + "'"; }
};

// Skips the 10 characters of "stateHash " and takes the next 16. Without the label the result is
// empty, so two runs that print no hash would compare equal unless the length is checked too.
std::string HashOf(const std::string& out) {
    auto at = out.find("stateHash ");
    return at == std::string::npos ? "" : out.substr(at + 10, 16);
}

}  // namespace

TEST_F(AppTest, BadFlagsPrintUsageAndExitTwo) {
    const char* cases[] = {
        "--bogus",          "--frames",           "--frames abc",    "--frames -3",     "--frames 0",
        "--frames 1.5",     "--seconds x",        "--seconds 0",     "--seconds inf",   "--seed -1",
        "--seed 12ab",      "--frames 5 --seconds 1", "--headless=yes", "--input",      "--scene --headless",
        "stray",            "--autoplay=1",       "--check=yes",     "--scene no-such-scene --headless",
    };
    for (const char* args : cases) {
        // The data folder flag follows each case, so a bare "--frames" or "--input" is not last on
        // the line: the word after it is "--data-dir", which must not be accepted as its value.
        Result r = Run(std::string(args) + " " + Data());
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: ice-island"), std::string::npos) << args << "\n" << r.err;
        // The cases share one folder, so the first one to create it makes the later ones fail here
        // as well.
        EXPECT_FALSE(fs::exists(dir / "data")) << args;
    }
    Result help = Run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(AppTest, HeadlessRunReportsAsJsonAndStartsWithTheLogo) {
    fs::path report = dir / "report.json";
    Result r = Run("--headless --seed 3 " + Data() + " --report '" + report.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(Slurp(report));
    EXPECT_EQ(j["frames"], 600) << "10 simulated seconds by default";
    EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 10.0);
    EXPECT_NE(j["scene"], "logo") << "the logo hands over to the game scene after 5 seconds";
    EXPECT_EQ(j["stateHash"].get<std::string>().size(), 16u);
    EXPECT_EQ(j["stateHash"], HashOf(r.out)) << "the report and the summary agree";
    EXPECT_TRUE(j["wallSeconds"].is_number());
    EXPECT_TRUE(j["game"].is_object());
    EXPECT_NE(r.out.find("frames 600"), std::string::npos) << r.out;

    // 4.5 seconds at 60 frames each give 270 frames, just short of the logo's 5 seconds. The
    // report goes over the one from the first run.
    Result early = Run("--headless --seconds 4.5 " + Data() + " --report '" + report.string() + "'");
    ASSERT_EQ(early.code, 0) << early.err;
    nlohmann::json e = nlohmann::json::parse(Slurp(report));
    EXPECT_EQ(e["scene"], "logo");
    EXPECT_EQ(e["frames"], 270);
}

TEST_F(AppTest, AReportNeverReplacesTheDataFoldersOwnFiles) {
    // A first run leaves the saves the report must not land on.
    ASSERT_EQ(Run("--headless --scene island --frames 30 " + Data()).code, 0);
    const fs::path data = dir / "data";
    const std::string save = Slurp(data / "MainSaveLoad.dat");
    ASSERT_FALSE(save.empty());
    // Some of these may not exist yet; their names are reserved all the same. The last entry
    // reaches the main save by a detour, so comparing path text alone would not catch it.
    const std::vector<fs::path> own = {data / "MainSaveLoad.dat", data / "MainSaveLoad.dat.bak",
                                       data / "QuarnCore.dat", data / "settings.json",
                                       data / "ice-island.lock", data / "sub" / ".." / "MainSaveLoad.dat"};
    // The system resolves "sub/.." only if "sub" is really there.
    fs::create_directories(data / "sub");
    for (const fs::path& p : own) {
        SCOPED_TRACE(p.string());
        // For a name not in use yet, the refused run must not create the file either.
        const bool was = fs::exists(p);
        const std::string before = was ? Slurp(p) : "";
        Result r = Run("--headless --scene island --frames 30 " + Data() + " --report '" + p.string() + "'");
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("the data folder's own file"), std::string::npos) << r.err;
        EXPECT_EQ(fs::exists(p), was);
        if (was) {
            EXPECT_EQ(Slurp(p), before);
        }
    }
    EXPECT_EQ(Slurp(data / "MainSaveLoad.dat"), save);

    // Beside the saves under a name of its own, and over an older report, it is written whole.
    const fs::path mine = data / "report.json";
    std::ofstream(mine) << "old";
    Result r = Run("--headless --frames 30 " + Data() + " --report '" + mine.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(Slurp(mine))["frames"], 30);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path() << " was left";
}

// All three runs use one data folder, so equal hashes also require that what the first run leaves
// there does not alter the second.
TEST_F(AppTest, SameSeedAndInputGiveTheSameHash) {
    // Drags steer the sample's sled, so the script shows in the state.
    fs::path script = Write("drag.txt",
                            "# drag right, then left\n"
                            "0.2 pointer down 100 800\n"
                            "0.4 pointer move 400 800\n"
                            "0.8 pointer up\n"
                            "1.0 tap 270 480\n"
                            "1.2 press Space\n"
                            "1.5 stick 0 1\n");
    // The mirror image of the first drag, at the same times and with the same seed, so only the
    // input differs.
    fs::path other = Write("other.txt", "0.2 pointer down 400 800\n0.4 pointer move 100 800\n0.8 pointer up\n");
    const std::string base = "--headless --scene sample-lane --frames 240 --seed 11 " + Data() + " --input ";
    Result a = Run(base + "'" + script.string() + "'");
    Result b = Run(base + "'" + script.string() + "'");
    Result c = Run(base + "'" + other.string() + "'");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_EQ(c.code, 0) << c.err;
    // Rules out two empty hashes passing as equal below.
    ASSERT_EQ(HashOf(a.out).size(), 16u) << a.out;
    EXPECT_EQ(HashOf(a.out), HashOf(b.out));
    EXPECT_NE(HashOf(a.out), HashOf(c.out)) << "a different drag moves the sled elsewhere";
}

TEST_F(AppTest, QuitInTheScriptEndsTheRun) {
    fs::path script = Write("quit.txt", "0.5 quit\n");
    Result r = Run("--headless --scene sample-lane " + Data() + " --input '" + script.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // Quitting at 0.5 seconds means 30 frames at 60 a second. The newline in the pattern keeps a
    // count such as 300 from matching.
    EXPECT_NE(r.out.find("frames 30\n"), std::string::npos) << r.out;
}

TEST_F(AppTest, BrokenSceneStopsStartUpAndWritesNoSaves) {
    fs::path scene = Write("broken.json", R"({"objects": [
      {"name": "Mine", "components": [{"type": "ObstacleMover", "MotionTime": "slow"}]}
    ]})");
    fs::path data = dir / "data";
    Result r = Run("--headless --scene '" + scene.string() + "' --data-dir '" + data.string() + "'");
    EXPECT_EQ(r.code, 1);
    // The message must give the file and the path to the value inside it, counting array entries
    // from 0.
    EXPECT_NE(r.err.find(scene.string() + ": /objects/0/components/0/MotionTime: expected a number, found \"slow\""),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(!fs::exists(data) || fs::is_empty(data)) << "nothing may be written to the data folder";
    EXPECT_TRUE(r.out.empty()) << r.out;

    // The same through the start-up path: a broken game scene in the assets stops the logo too.
    fs::create_directories(dir / "assets/scenes");
    // The logo scene itself is valid, so only the broken island scene can stop this run.
    std::ofstream(dir / "assets/scenes/logo.json") << R"({"objects": []})";
    std::ofstream(dir / "assets/scenes/island.json") << "{\"objects\": [ {\"name\": }";
    Result s = Run("--headless --assets '" + (dir / "assets").string() + "' --data-dir '" + data.string() + "'");
    EXPECT_EQ(s.code, 1);
    EXPECT_NE(s.err.find("island.json: line 1, column"), std::string::npos) << s.err;
    EXPECT_TRUE(!fs::exists(data) || fs::is_empty(data));
}

TEST_F(AppTest, BrokenInputScriptNamesItsLine) {
    fs::path script = Write("bad.txt", "0 stick 0 0\n# fine so far\n1 stick 2 0\n");
    Result r = Run("--headless " + Data() + " --input '" + script.string() + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(script.string() + ":3: expected stick X Y with both axes from -1 to 1"), std::string::npos)
        << r.err;
    Result missing = Run("--headless " + Data() + " --input '" + (dir / "none.txt").string() + "'");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("none.txt: cannot be read"), std::string::npos) << missing.err;
}

TEST_F(AppTest, WithoutADisplayOnlyHeadlessRuns) {
    // Clearing both variables hides X11 and Wayland. SDL_VIDEODRIVER must be unset where the tests
    // run, since the window accepts an offscreen driver asked for by name.
    Result r = Run(Data() + " --frames 2", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.find("--headless") != std::string::npos) << r.err;
    Result h = Run("--headless " + Data() + " --frames 2", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(h.code, 0) << h.err;
}
