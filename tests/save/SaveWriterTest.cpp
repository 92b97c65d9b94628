// The crash-safe writer, the hash it logs and the data folder.
#include <gtest/gtest.h>

#include <regex>

#include "tests/save/SaveFixture.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

class Writer : public SaveFolder {};

}  // namespace

TEST(Sha256, MatchesKnownDigestsAcrossBlockBoundaries) {
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Text("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Pattern(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {Pattern(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {Pattern(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {Pattern(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {Pattern(65), "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
        {Pattern(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {Pattern(120), "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
        {std::vector<uint8_t>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [bytes, digest] : cases) EXPECT_EQ(eng::Sha256Hex(bytes), digest) << bytes.size() << " bytes";
}

TEST_F(Writer, ReplacesTheFileAndKeepsThePreviousAsBackup) {
    const auto file = dir / "x.dat";
    eng::SaveWriter::WriteFile(file, Text("one"));
    EXPECT_EQ(ReadBytes(file), Text("one"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.dat.bak"));
    // A longer file first, so an in-place write would leave a tail.
    eng::SaveWriter::WriteFile(file, Text("two-two-two"));
    eng::SaveWriter::WriteFile(file, Text("three"));
    EXPECT_EQ(ReadBytes(file), Text("three"));
    EXPECT_EQ(ReadBytes(dir / "x.dat.bak"), Text("two-two-two"));
    EXPECT_EQ(Named("x.dat"), (std::vector<std::string>{"x.dat", "x.dat.bak"}));
}

TEST_F(Writer, ABurstCostsFewWritesAndTheLastStateWins) {
    const auto a = dir / "a.dat", b = dir / "b.dat";
    constexpr int kSubmits = 1000;
    {
        eng::SaveWriter writer;
        for (int i = 0; i < kSubmits; ++i) {
            writer.Submit(a, Text("a" + std::to_string(i)));
            writer.Submit(b, Text("b" + std::to_string(i)));
        }
        ASSERT_TRUE(writer.Flush());
        // Each write syncs to disk while the submits take microseconds: a writer that wrote every
        // state would finish all 2000.
        EXPECT_LT(writer.completedWrites(), uint64_t(kSubmits));
        EXPECT_GE(writer.completedWrites(), 2u);
        EXPECT_EQ(ReadBytes(a), Text("a" + std::to_string(kSubmits - 1)));
        EXPECT_EQ(ReadBytes(b), Text("b" + std::to_string(kSubmits - 1)));
        writer.Submit(a, Text("last"));
    }  // the destructor writes what is pending
    EXPECT_EQ(ReadBytes(a), Text("last"));
}

TEST_F(Writer, LogsEachCompletedWriteWithTheHashOfItsBytes) {
    const auto bytes = MainSaveLoad().Encode();
    eng::SaveWriter::SetLogWrites(true);
    testing::internal::CaptureStderr();
    {
        eng::SaveWriter writer;
        writer.Submit(dir / "MainSaveLoad.dat", bytes);
        writer.Flush();
    }
    eng::SaveWriter::WriteFile(dir / "QuarnCore.dat", Text("q"));
    eng::SaveWriter::SetLogWrites(false);
    eng::SaveWriter::WriteFile(dir / "QuarnCore.dat", Text("r"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "saved MainSaveLoad.dat " + eng::Sha256Hex(bytes) + "\nsaved QuarnCore.dat " + eng::Sha256Hex(Text("q")) +
                  "\n");
}

TEST_F(Writer, AFailedWriteIsReportedOnceAndFlushDoesNotHang) {
    const auto file = dir / "missing-folder" / "x.dat";
    testing::internal::CaptureStderr();
    bool flushed;
    {
        eng::SaveWriter writer;
        writer.Submit(file, Text("1"));
        flushed = writer.Flush();
        writer.Submit(file, Text("2"));
        writer.Flush();
        EXPECT_EQ(writer.completedWrites(), 0u);
        // Once the folder exists the kept bytes are written.
        std::filesystem::create_directory(dir / "missing-folder");
        EXPECT_TRUE(writer.Flush());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(flushed);
    EXPECT_EQ(said.find("could not save x.dat (cannot create "), 0u) << said;
    EXPECT_EQ(said.find("could not save", 1), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(file), Text("2"));
}

TEST_F(Writer, MovesAsideUnderDistinctNames) {
    const auto file = dir / "y.dat";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        WriteBytes(file, Text(std::to_string(i)));
        names.push_back(eng::SaveWriter::MoveAside(file).filename().string());
    }
    for (const auto& n : names) EXPECT_TRUE(std::regex_match(n, std::regex(R"(y\.dat\.damaged-\d{8}T\d{6}Z(-\d+)?)"))) << n;
    EXPECT_EQ(Named("y.dat.damaged-").size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadBytes(dir / names[2]), Text("2"));
}

TEST_F(Writer, DataFolderFollowsTheOverrideThenXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        std::string xdg;  // empty: unset
        std::filesystem::path home;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {(dir / "xdg").string(), dir / "home", dir / "xdg" / "ice-island"},
        {"relative/xdg", dir / "home", dir / "home" / ".local" / "share" / "ice-island"},
        {"", dir / "home2", dir / "home2" / ".local" / "share" / "ice-island"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg);
        if (c.xdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        setenv("HOME", c.home.c_str(), 1);
        eng::DataFolder::SetOverride({});
        EXPECT_EQ(eng::DataFolder::Path(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    eng::DataFolder::SetOverride(dir / "given" / "deeper");
    EXPECT_EQ(eng::DataFolder::Path(), dir / "given" / "deeper");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "given" / "deeper"));
    if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}
