// libFuzzer target for the save readers: any input is either rejected with nrbf::Error or gives a
// record that writes and reads back unchanged; repairs settle in one pass. Anything else (another
// exception, a crash, a leak, a large allocation under -malloc_limit_mb) is a finding.
//
//   fuzz_save_reader -malloc_limit_mb=64 -max_len=8192 CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/SaveLoadSystem.h"
#include "island/save/MainSaveLoad.h"
#include "nrbf/Format.h"

namespace {

template <class T>
void RoundTrip(const T& record) {
    const auto bytes = record.Encode();
    const T again = T::Decode(bytes);
    if (!(again == record) || again.Encode() != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        std::vector<std::string> repairs;
        MainSaveLoad m = MainSaveLoad::Decode(bytes, &repairs);
        RoundTrip(m);
        m.Sanitize();
        if (!m.Sanitize().empty()) __builtin_trap();
        RoundTrip(m);
    } catch (const nrbf::Error&) {
    }
    try {
        SaveLoadSystem s = SaveLoadSystem::Decode(bytes);
        RoundTrip(s);
        s.Sanitize();
        if (!s.Sanitize().empty()) __builtin_trap();
    } catch (const nrbf::Error&) {
    }
    return 0;
}
