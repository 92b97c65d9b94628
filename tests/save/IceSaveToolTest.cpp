// The save tool: dump then load gives the same bytes; bad input leaves the target alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "tests/save/SaveFixture.h"

namespace {

// Runs the built ice-save program as a separate process and judges it by exit code, output, error
// text and the files it leaves. Each test writes its input into the fixture's folder, calls Tool
// with a command line and reads the results back from disk. Valid input must survive a dump and a
// load byte for byte, while bad input must give code 1 with a clear message and leave the target
// as it was.
struct ToolRun {
    int code;
    std::string out, err;
};

class IceSaveTool : public SaveFolder {
protected:
    // The base SetUp runs first to prepare the folder. If the program has not been built, the skip
    // here keeps the test body from running, so a partial build reports skipped tests and not
    // failures.
    void SetUp() override {
        SaveFolder::SetUp();
        tool = std::filesystem::path(ICE_BINARY_DIR) / "ice-save";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ice-save is not built in " << ICE_BINARY_DIR;
    }
    // Output and errors go to two files in the test folder, which can be read as soon as
    // std::system returns because it waits for the command. The arguments pass through the shell
    // as they are, so paths in them need Q.
    ToolRun Tool(const std::string& args) {
        const auto out = dir / "tool.out", err = dir / "tool.err";
        const std::string cmd = tool.string() + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        const auto o = ReadBytes(out), e = ReadBytes(err);
        // A tool that is killed by a signal has no exit status; -1 keeps such a crash apart from
        // the ordinary failure code 1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {o.begin(), o.end()}, {e.begin(), e.end()}};
    }
    std::string Q(const std::filesystem::path& p) const { return "'" + p.string() + "'"; }
    // The characters are written as raw bytes, so the invalid UTF-8 case reaches the tool
    // unchanged.
    void WriteText(const std::filesystem::path& p, const std::string& s) { WriteBytes(p, {s.begin(), s.end()}); }

    std::filesystem::path tool;
};

// Gathers what JSON could easily lose: quotes and a non-ASCII letter in names, negative costs, an
// empty list beside an absent one (the docks), and an unknown state 9.
MainSaveLoad Buildings() {
    MainSaveLoad m;
    m.currentPlayerMoney = 4321;
    m.speedUpgradeLevel = 3;
    auto& ig = m.igloReferences.emplace();
    for (int i = 0; i < 6; ++i)
        ig.Add(MainSaveLoad::IgloReferences("Iglü \"" + std::to_string(i) + "\"", 10 * i - 20, i % 2, i, 0,
                                            static_cast<E_IgloStates>(i % 4)));
    m.iceMineReferences.emplace();  // present and empty
    m.penguinRockReferences.emplace().Add(MainSaveLoad::PenguinRockReferences("R", 5, 1, E_BuildingStates::Building));
    // Add, Clear and Add again give version 3 with one record, so a loader that worked the version
    // out from the record count would be caught.
    m.penguinRockReferences->Clear();
    m.penguinRockReferences->Add(MainSaveLoad::PenguinRockReferences("R2", 0, 2, static_cast<E_BuildingStates>(9)));
    return m;
}

// BadJsonIsReportedAndTheTargetUntouched looks for exact pieces of this text, spaces included, so
// a change of layout here must be carried over to the cases there.
std::string ValidIslandJson() {
    return R"({"class": "MainSaveLoad", "SAVEVERSION": 1, "currentPlayerMoney": 26, "stackUpgradeLevel": 1,
               "speedUpgradeLevel": 1, "igloReferences": {"capacity": 4, "_version": 1, "_items": [
               {"ID": "A", "remainingCost": 0, "spawnedMoneyCount": 0, "iceCubeCount": 0, "currentLevel": 0,
                "state": "InService"}]}, "iceMineReferences": null, "iceDockReferences": null,
               "penguinRockReferences": null})";
}

}  // namespace

TEST_F(IceSaveTool, DumpThenLoadGivesTheSameBytes) {
    SaveLoadSystem score;
    score.LevelIndex = 3;
    score.IngameScore(800);
    // Must follow the IngameScore call, whose setter has already raised the best to 800.
    score.MaxScore = 200;  // impossible, but what the file says is what comes back
    score.TotalScore = -1;
    MainSaveLoad newer = Buildings();
    // Load has to keep a save version it does not write itself, here 7, and not reset it to 1.
    newer.setSaveVersion(7);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"fresh island save", MainSaveLoad().Encode()},
        {"buildings", Buildings().Encode()},
        {"newer version", newer.Encode()},
        {"fresh score file", SaveLoadSystem().Encode()},
        {"score file", score.Encode()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        WriteBytes(dir / "in.dat", bytes);
        const ToolRun dump = Tool("dump " + Q(dir / "in.dat"));
        ASSERT_EQ(dump.code, 0) << dump.err;
        WriteText(dir / "in.json", dump.out);
        const ToolRun load = Tool("load " + Q(dir / "in.json") + " " + Q(dir / "out.dat"));
        ASSERT_EQ(load.code, 0) << load.err;
        // Comparing the files and not the decoded records also covers capacities, versions and
        // object ids.
        EXPECT_EQ(Hex(ReadBytes(dir / "out.dat")), Hex(bytes));
    }
}

TEST_F(IceSaveTool, DumpShowsTheRecordAsJson) {
    WriteBytes(dir / "in.dat", MainSaveLoad().Encode());
    const ToolRun dump = Tool("dump " + Q(dir / "in.dat"));
    ASSERT_EQ(dump.code, 0);
    const auto j = nlohmann::json::parse(dump.out);
    EXPECT_EQ(j["class"], "MainSaveLoad");
    EXPECT_EQ(j["currentPlayerMoney"], 26);
    EXPECT_TRUE(j["igloReferences"].is_null());
    WriteText(dir / "in.json", ValidIslandJson());
    ASSERT_EQ(Tool("load " + Q(dir / "in.json") + " " + Q(dir / "x.dat")).code, 0);
    const auto m = MainSaveLoad::Decode(ReadBytes(dir / "x.dat"));
    ASSERT_TRUE(m.igloReferences);
    // The state was given by name in the JSON and must arrive as the matching enum value.
    EXPECT_EQ((*m.igloReferences)[0].state, E_IgloStates::InService);
}

TEST_F(IceSaveTool, LoadWritesCrashSafeAndLogsTheWrite) {
    // An earlier file has to exist, because the backup checked below is made from it.
    WriteBytes(dir / "x.dat", MainSaveLoad().Encode());
    WriteText(dir / "in.json", ValidIslandJson());
    const ToolRun load = Tool("--log-saves load " + Q(dir / "in.json") + " " + Q(dir / "x.dat"));
    ASSERT_EQ(load.code, 0) << load.err;
    const auto written = ReadBytes(dir / "x.dat");
    // The whole error output is compared, so the log is exactly one line: the file name without
    // its folder and the hash of the bytes now on disk.
    EXPECT_EQ(load.err, "saved x.dat " + eng::Sha256Hex(written) + "\n");
    EXPECT_EQ(ReadBytes(dir / "x.dat.bak"), MainSaveLoad().Encode());
    EXPECT_EQ(Named("x.dat"), (std::vector<std::string>{"x.dat", "x.dat.bak"})) << "a temporary file was left";
}

TEST_F(IceSaveTool, LoadIntoAFolderAGameHoldsWritesNothing) {
    const auto target = dir / "MainSaveLoad.dat";
    WriteBytes(target, {'o', 'l', 'd'});
    WriteText(dir / "in.json", ValidIslandJson());
    {
        // The test plays the running game by holding the folder lock. The tool is another process,
        // so it meets the lock as it would in real use, and the end of this block releases it.
        auto game = eng::FolderLock::TryAcquire(dir);
        ASSERT_TRUE(game);
        const ToolRun r = Tool("load " + Q(dir / "in.json") + " " + Q(target));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("in use by a running copy of the game"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    // The same command succeeds once the lock is gone, which shows that the lock alone caused the
    // refusal.
    const ToolRun r = Tool("load " + Q(dir / "in.json") + " " + Q(target));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(IceSaveTool, BadJsonIsReportedAndTheTargetUntouched) {
    std::string valid = ValidIslandJson();
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = valid;
        const size_t at = s.find(from);
        // A lambda that returns a value cannot use ASSERT. If the piece is missing, this names it
        // before replace throws std::out_of_range.
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Each message starts with the path of the faulty value, down to the index in a list.
    // 3000000000 lies above the 32-bit maximum of 2147483647. In the last case C3 opens a two-byte
    // UTF-8 sequence that 28 cannot complete, so parsing already fails.
    const std::vector<std::tuple<const char*, std::string, const char*>> cases = {
        {"not JSON", "{\"class\": ", "not JSON"},
        {"unknown class", with("\"MainSaveLoad\"", "\"Other\""), "/class: \"Other\" is neither"},
        {"no class", "[1, 2]", "/class: expected"},
        {"missing member", with("\"stackUpgradeLevel\": 1,", ""), "/: missing member \"stackUpgradeLevel\""},
        {"unknown member", with("\"SAVEVERSION\": 1,", "\"SAVEVERSION\": 1, \"extra\": 0,"), "unknown member \"extra\""},
        {"text for a number", with("\"currentPlayerMoney\": 26", "\"currentPlayerMoney\": \"26\""),
         "/currentPlayerMoney: expected an integer"},
        {"fraction", with("\"currentPlayerMoney\": 26", "\"currentPlayerMoney\": 2.5"),
         "/currentPlayerMoney: expected an integer"},
        {"past 32 bits", with("\"currentPlayerMoney\": 26", "\"currentPlayerMoney\": 3000000000"),
         "/currentPlayerMoney: out of the 32-bit range"},
        {"below 32 bits", with("\"currentPlayerMoney\": 26", "\"currentPlayerMoney\": -3000000000"),
         "/currentPlayerMoney: out of the 32-bit range"},
        {"capacity below the records", with("\"capacity\": 4", "\"capacity\": 0"),
         "/igloReferences/capacity: 0 is below the 1 records"},
        {"negative capacity", with("\"capacity\": 4", "\"capacity\": -4"), "/igloReferences/capacity: must not be negative"},
        {"capacity past what the game reads", with("\"capacity\": 4", "\"capacity\": 2147483647"),
         "/igloReferences/capacity: 2147483647 is past the 2147483591 slots the game reads"},
        {"unknown state", with("\"InService\"", "\"Sunk\""), "/igloReferences/_items/0/state: unknown state \"Sunk\""},
        {"record missing a member", with("\"iceCubeCount\": 0, ", ""),
         "/igloReferences/_items/0: missing member \"iceCubeCount\""},
        {"list not an object", with("\"iceMineReferences\": null", "\"iceMineReferences\": []"),
         "/iceMineReferences: expected an object"},
        {"invalid UTF-8", with("\"A\"", "\"\xC3\x28\""), "not JSON"},
    };
    const auto target = dir / "keep.dat";
    const std::vector<uint8_t> original = {'o', 'l', 'd'};
    for (const auto& [name, json, message] : cases) {
        SCOPED_TRACE(name);
        // The target is written anew for each case, so damage done by one case cannot carry over
        // into the next.
        WriteBytes(target, original);
        WriteText(dir / "bad.json", json);
        const ToolRun r = Tool("load " + Q(dir / "bad.json") + " " + Q(target));
        EXPECT_EQ(r.code, 1);
        // rfind with position 0 tests only the start of the text, so this means "begins with".
        EXPECT_EQ(r.err.rfind("ice-save: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(target), original);
        // A refused load must not leave a backup or a temporary file beside the target either.
        EXPECT_EQ(Named("keep.dat"), std::vector<std::string>{"keep.dat"});
    }
}

TEST_F(IceSaveTool, BadFilesAndArgumentsFailClearly) {
    WriteBytes(dir / "junk.dat", {'j', 'u', 'n', 'k'});
    std::filesystem::create_directory(dir / "folder");
    // Opening a pipe for reading waits for a writer, and none ever comes here. The tool has to
    // look at the file type first, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::vector<std::tuple<std::string, const char*>> cases = {
        {"dump " + Q(dir / "folder"), "folder: it is a folder, expected a file"},
        {"load " + Q(dir / "folder") + " " + Q(dir / "x.dat"), "it is a folder"},
        {"dump " + Q(dir / "pipe"), "pipe: not a regular file"},
        {"dump " + Q(dir / "junk.dat"), "junk.dat is not a save file: byte 0: not an NRBF stream"},
        {"dump " + Q(dir / "none.dat"), "cannot read"},
        {"load " + Q(dir / "none.json") + " " + Q(dir / "x.dat"), "cannot read"},
        {"", "usage: ice-save"},
        {"dump", "usage: ice-save"},
        {"frobnicate a b", "usage: ice-save"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // Both load cases name x.dat as their target and fail on the input, so the file must never
    // have been created.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.dat"));
}

TEST_F(IceSaveTool, HelpIsAnAnswerNotAnError) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const ToolRun r = Tool(flag);
        EXPECT_EQ(r.code, 0) << r.err;
        // Help asked for goes to standard output with code 0, whereas the same usage text after a
        // wrong command line goes to the error output with code 1.
        EXPECT_EQ(r.out.rfind("usage: ice-save", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}
