#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

/// A fresh folder of this test's own under the temp folder, removed afterwards, and the store
/// file's place in it (not created).
class StoreFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "vormix-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};
