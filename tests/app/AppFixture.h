#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/automation/AdAutomation.h"
#include "engine/automation/Events.h"
#include "engine/scene/World.h"

namespace apptest {

namespace fs = std::filesystem;
using nlohmann::json;

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A setup whose first scene "Test" is built by `build`.
inline app::AppSetup Scene(std::function<void(engine::World&)> build) {
    app::AppSetup setup;
    setup.firstScene = "Test";
    setup.registerScenes = [build = std::move(build)](engine::World& w) {
        w.RegisterScene("Test", {nullptr, build});
    };
    return setup;
}

/// What a finished in-process run left behind.
// NOLINTNEXTLINE(bugprone-exception-escape): json's destructor only asserts
struct RunResult {
    int initStatus = 0;
    int quitStatus = 0;
    int64_t frames = 0;
    json dump;                 ///< the --dump-state file, when one was asked for
    std::vector<json> events;  ///< the --events file, line by line
};

/// A scratch folder per test with an assets folder (holding config.json) and a data folder
/// path that does not exist yet, plus helpers to run the real App in-process.
class AppTest : public ::testing::Test {
  protected:
    fs::path dir, assets, data;

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("vormix-app-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        assets = dir / "assets";
        data = dir / "data";
        fs::create_directories(assets);
        Write("assets/config.json", R"({"a": 1, "b": {"x": 1}, "c": "keep"})");
    }

    void TearDown() override {
        engine::Controls::SetTapHandler(nullptr);
        engine::AdAutomation::SetAnswerer(nullptr);
        fs::remove_all(dir);
    }

    fs::path Write(const std::string& relative, const std::string& text) {
        fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    /// --headless with this test's assets and data folders, then `extra`.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args{"--headless", "--assets", assets.string(), "--data-dir",
                                      data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    /// Runs the App to its end with `args`, reading back --dump-state and --events when given
    /// (as dir/"dump.json" and dir/"events.jsonl", which `Args` callers pass themselves).
    RunResult Run(app::AppSetup setup, const std::vector<std::string>& args) {
        RunResult r;
        fs::remove(dir / "dump.json");
        {
            app::App a(std::move(setup));
            r.initStatus = a.Init(args);
            if (r.initStatus != app::App::CONTINUE) return r;
            while (a.Iterate()) {
            }
            r.frames = a.framesRun();
            r.quitStatus = a.Quit();
        }
        if (fs::exists(dir / "dump.json")) r.dump = json::parse(ReadAll(dir / "dump.json"));
        std::istringstream lines(ReadAll(dir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) r.events.push_back(json::parse(line));
        return r;
    }

    std::vector<std::string> Outputs() const {
        return {"--dump-state", (dir / "dump.json").string(), "--events",
                (dir / "events.jsonl").string()};
    }
};

/// The events of one kind.
inline std::vector<json> OfKind(const std::vector<json>& events, const std::string& kind) {
    std::vector<json> out;
    for (auto& e : events)
        if (e.at("event") == kind) out.push_back(e);
    return out;
}

}  // namespace apptest
