// The regression run of the fuzz targets without libFuzzer: `fuzz_corpus NAME PATH...`
// hands the target NAME every file given, and every file of every directory given, once,
// in name order. A crash or a failed property ends the run as it would end the fuzzer.
// Finding no input at all is an error, so that a missing corpus cannot pass unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Each target's entry point, named omsa_fuzz_NAME in this program (see CMakeLists.txt).
#define OMSA_FUZZ_TARGET(name) extern "C" int omsa_fuzz_##name(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef OMSA_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

#define OMSA_FUZZ_TARGET(name) {#name, omsa_fuzz_##name},
constexpr Target kTargets[] = {
#include "FuzzTargets.inc"
};
#undef OMSA_FUZZ_TARGET

}  // namespace

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const Target* target = nullptr;
    if (argc >= 2) {
        for (const Target& t : kTargets) {
            if (std::strcmp(t.name, argv[1]) == 0) target = &t;
        }
    }
    if (target == nullptr) {
        std::fprintf(stderr, "usage: %s TARGET PATH...; the targets:", argv[0]);
        for (const Target& t : kTargets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file(ec)) inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(path, ec)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such file or directory: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "%s %s: no input to run\n", argv[0], target->name);
        return 2;
    }
    for (const fs::path& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 2;
        }
        // A block of exactly the input's size, so that a read past its end is caught.
        auto block = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
        target->run(block.get(), bytes.size());
    }
    std::printf("%s %s: ran %zu inputs\n", argv[0], target->name, inputs.size());
    return 0;
}
