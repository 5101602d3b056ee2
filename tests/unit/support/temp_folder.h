#pragma once
// A fresh folder per test, removed again afterwards.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace velk::test {

class TempFolder {
public:
    TempFolder() {
        // Outside a test (suite set-up) there is no test name: the suite's is used.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name()
                                : std::string(suite ? suite->name() : "suite") + "_shared";
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps test processes that ctest runs side by side
        // (one per test case) out of each other's folders.
        path_ = std::filesystem::temp_directory_path() /
                ("velk-test-" + name + "-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }

    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    void write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path path_;
};

}  // namespace velk::test
