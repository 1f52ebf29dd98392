#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace knot::test {

// A fresh headless engine per test, stepped at 1/60 s like the headless runner.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { engine = std::make_unique<Engine>(options()); }
    void TearDown() override { engine.reset(); }
    virtual EngineOptions options() { return {}; }

    void Frames(int n = 1, double dt = 1.0 / 60.0) { engine->RunFrames(n, dt); }

    std::unique_ptr<Engine> engine;
};

// A folder under the build's temporary directory, removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace knot::test
