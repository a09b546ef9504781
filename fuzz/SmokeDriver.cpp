// Runs a fuzz target without libFuzzer: every file of the seed folder, then seeded mutations of
// them (byte flips, cuts, splices, repeats), a fixed number of times.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// How many mutated inputs follow the seeds; the closing summary prints this count.
constexpr int kMutations = 20000;

// Starts from a random seed and applies 1 to 4 steps. The steps are: overwrite one byte, cut at
// `at`, splice in a whole seed, repeat up to 15 bytes from `at`, or insert one separator or digit.
std::string mutate(const std::vector<std::string>& seeds, std::mt19937& random) {
    std::string input = seeds[random() % seeds.size()];
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < steps; ++s) {
        // On an empty input `at` is 0, so the cut, splice and repeat steps stay in range.
        const std::size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 5) {
            case 0:
                if (!input.empty()) input[at] = static_cast<char>(random());
                break;
            case 1:
                input.resize(at);
                break;
            case 2:
                input.insert(at, seeds[random() % seeds.size()]);
                break;
            case 3:
                input.insert(at, input.substr(at, random() % 16));
                break;
            default:
                // The modulus 22 is the length of the literal without its terminator, so every
                // pick is one of its characters.
                input.insert(at, 1, "^~[]@#|&:=-.0123456789"[random() % 22]);
                break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    // Starting with an empty seed keeps `seeds.size()` from being zero even without a folder,
    // which the modulus in `mutate` needs.
    std::vector<std::string> seeds{""};
    if (argc > 1) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    // A fixed seed means the same folder gives the same mutation sequence on every run, so a
    // failure can be reproduced.
    std::mt19937 random(20161201);
    for (const std::string& seed : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < kMutations; ++i) {
        const std::string input = mutate(seeds, random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    // A crash or abort in the target ends the process before this line, so reaching it means every
    // input ran.
    std::printf("%zu seeds and %d mutations passed, 0 failed\n", seeds.size(), kMutations);
    return 0;
}
