// modplay renders every module of the corpus once through, start to end;
// in the sanitizer build this is the whole program on real files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"

#ifdef MODPLAY_EXECUTABLE

namespace {

std::vector<std::string> CorpusModules() {
    std::vector<std::string> modules;
    for (const auto& path : reference::FindXmFiles(MODPLAYER_CORPUS_DIR)) modules.push_back(path.string());
    return modules;
}

TEST(ModplayCorpus, RendersEveryModuleOnceThrough) {
    const std::vector<std::string> modules = CorpusModules();
    if (modules.empty()) GTEST_SKIP() << "no corpus at " << MODPLAYER_CORPUS_DIR;
    const std::string wav = testing::TempDir() + "modplay_corpus_" + std::to_string(getpid()) + ".wav";
    for (const std::string& module : modules) {
        const std::string command = "'" + std::string(MODPLAY_EXECUTABLE) + "' --force --render '" + wav + "' '" +
                                    module + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << module;
        EXPECT_EQ(WEXITSTATUS(status), 0) << module;
        EXPECT_GT(std::filesystem::file_size(wav), 48000u * 4) << module;
    }
    std::filesystem::remove(wav);
}

}  // namespace

#endif
