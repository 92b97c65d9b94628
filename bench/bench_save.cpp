// Island save costs for 40 building records: encoding, decoding, the crash-safe disk write against
// a plain write + flush + rename, and what a save costs the frame.
//
//   bench_save --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// Disk benchmarks write in $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"
#include "island/save/MainSaveLoad.h"

namespace {

MainSaveLoad FortyBuildings() {
    MainSaveLoad m;
    m.currentPlayerMoney = 123456;
    m.stackUpgradeLevel = 6;
    m.speedUpgradeLevel = 4;
    auto& ig = m.igloReferences.emplace();
    auto& mi = m.iceMineReferences.emplace();
    auto& dk = m.iceDockReferences.emplace();
    auto& rk = m.penguinRockReferences.emplace();
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        ig.Add({"Iglo_" + n, 0, i % 3, i, 0, E_IgloStates::InService});
        mi.Add({"IceMine_" + n, 0, i, 2, 1, 3, 2});
        dk.Add({"IceDock_" + n, 250, 0, E_IceDockStates::UnBuildable});
        rk.Add({"PenguinRock_" + n, 0, i, E_BuildingStates::InService});
    }
    return m;
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string p = std::string(base && *base ? base : "/tmp") + "/ice-bench-XXXXXX";
        if (!mkdtemp(p.data())) throw std::runtime_error("mkdtemp");
        path = p;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void BM_EncodeSave(benchmark::State& state) {
    const MainSaveLoad m = FortyBuildings();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        m.EncodeTo(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
    const auto bytes = FortyBuildings().Encode();
    for (auto _ : state) {
        MainSaveLoad m = MainSaveLoad::Decode(bytes);
        benchmark::DoNotOptimize(m.currentPlayerMoney);
    }
}
BENCHMARK(BM_DecodeSave);

// Temporary file, fsync, backup link, rename, fsync of the folder; encoding included.
void BM_SaveToDisk(benchmark::State& state) {
    Folder folder;
    const MainSaveLoad m = FortyBuildings();
    const auto file = folder.path / "MainSaveLoad.dat";
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        m.EncodeTo(bytes);
        eng::SaveWriter::WriteFile(file, bytes);
    }
}
BENCHMARK(BM_SaveToDisk)->UseRealTime();

// What the crash-safe write is measured against: write the same bytes, fsync, rename over.
void BM_PlainWrite(benchmark::State& state) {
    Folder folder;
    const auto bytes = FortyBuildings().Encode();
    const auto tmp = folder.path / "MainSaveLoad.dat.tmp";
    const auto file = folder.path / "MainSaveLoad.dat";
    for (auto _ : state) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        ::close(fd);
        ::rename(tmp.c_str(), file.c_str());
    }
}
BENCHMARK(BM_PlainWrite)->UseRealTime();

// The main thread's share of MainSaveLoad::Save: encode and hand over; the writer does the rest.
void BM_SaveFrameCost(benchmark::State& state) {
    Folder folder;
    eng::DataFolder::SetOverride(folder.path);
    MainSaveLoad::instance = std::make_unique<MainSaveLoad>(FortyBuildings());
    for (auto _ : state) {
        ++MainSaveLoad::instance->currentPlayerMoney;
        MainSaveLoad::Save();
    }
    // After the loop: not timed.
    eng::SaveWriter::Default().Flush();
    state.counters["disk_writes"] = static_cast<double>(eng::SaveWriter::Default().completedWrites());
    MainSaveLoad::instance.reset();
    eng::DataFolder::SetOverride({});
}
BENCHMARK(BM_SaveFrameCost);

}  // namespace

BENCHMARK_MAIN();
