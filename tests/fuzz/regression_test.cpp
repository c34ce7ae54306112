// Every input that once made the player fail under the fuzzer, played again
// the way the fuzzers play it: from memory, from a file, and through a player
// of the C interface. A sanitizer
// build turns any return of the fault into a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace {

std::vector<std::string> RegressionInputs() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(MODPLAYER_FUZZ_REGRESSIONS))
        if (entry.is_regular_file() && entry.path().filename() != "README") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegression : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, PlaysFromMemoryFromAFileAndThroughAPlayer) {
    const std::vector<uint8_t> bytes = ReadAll(GetParam());
    fuzzing::PlayFromMemory(bytes.data(), bytes.size());
    fuzzing::PlayFromFile(bytes.data(), bytes.size());
    fuzzing::DrivePlayer(bytes.data(), bytes.size());
}

std::string InputName(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(RegressionInputs()), InputName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
