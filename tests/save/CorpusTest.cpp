// Replays the fuzz corpus kept in tests/save/corpus through the readers, with the fuzz target's
// checks: each input is rejected with nrbf::Error or reads to a record that writes and reads back
// unchanged and whose repairs settle in one pass.
#include <gtest/gtest.h>

#include "nrbf/Format.h"
#include "tests/save/SaveFixture.h"

namespace {

template <class T>
void ExpectStable(T record) {
    const auto bytes = record.Encode();
    const T again = T::Decode(bytes);
    EXPECT_TRUE(again == record);
    EXPECT_EQ(again.Encode(), bytes);
    record.Sanitize();
    EXPECT_TRUE(record.Sanitize().empty());
    EXPECT_TRUE(T::Decode(record.Encode()) == record);
}

}  // namespace

TEST(SaveCorpus, EveryInputIsRejectedCleanlyOrReadsBackUnchanged) {
    const std::filesystem::path folder = std::filesystem::path(ICE_SOURCE_DIR) / "tests" / "save" / "corpus";
    size_t inputs = 0, islandSaves = 0, scoreFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto bytes = ReadBytes(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        ++inputs;
        try {
            ExpectStable(MainSaveLoad::Decode(bytes));
            ++islandSaves;
        } catch (const nrbf::Error&) {
        }
        try {
            ExpectStable(SaveLoadSystem::Decode(bytes));
            ++scoreFiles;
        } catch (const nrbf::Error&) {
        }
    }
    // The corpus holds both kinds of save besides the rejected inputs.
    EXPECT_GT(inputs, 20u);
    EXPECT_GT(islandSaves, 0u);
    EXPECT_GT(scoreFiles, 0u);
    EXPECT_LT(islandSaves + scoreFiles, inputs);
}
