// The layering rules the build keeps: a cycle among the libraries stops
// configure, and the include check names a folder that includes a header of
// a library it does not declare. Both run on small trees of their own.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"

namespace {

class LayeringChecks : public testing_support::HeadlessTest {
 protected:
  // A folder with its CMakeLists.txt and one header including the given one.
  void folder(const std::string& name, const std::string& cmake, const std::string& include = "") {
    writeGameFile(name + "/CMakeLists.txt", cmake + "\n");
    const std::string header = name + "/" + name.substr(name.rfind('/') + 1) + ".h";
    writeGameFile(header, include.empty() ? "#pragma once\n" : "#include \"" + include + "\"\n");
  }
  testing_support::ChildResult configure(const std::string& folders) {
    writeGameFile("CMakeLists.txt",
                  "cmake_minimum_required(VERSION 3.25)\nproject(Layers LANGUAGES NONE)\n"
                  "include(" VELMORROW_SOURCE_DIR "/cmake/Velmorrow.cmake)\n" +
                      folders + "velmorrow_check_library_cycles()\n");
    return testing_support::runProgram(CMAKE_PROGRAM, {"-S", gameFolder, "-B", gameFolder + "/build"}, {});
  }
  testing_support::ChildResult checkIncludes() {
    return testing_support::runProgram("/bin/bash",
                                       {VELMORROW_SOURCE_DIR "/tools/scripts/check_includes.sh", gameFolder}, {});
  }
};

TEST_F(LayeringChecks, ALibraryCycleIsAConfigureError) {
  folder("low", "velmorrow_library(low)");
  folder("mid", "velmorrow_library(mid PUBLIC_DEPS low)");
  folder("high", "velmorrow_library(high DEPS mid low)");
  auto r = configure("add_subdirectory(low)\nadd_subdirectory(mid)\nadd_subdirectory(high)\n");
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;

  folder("low", "velmorrow_library(low DEPS high)");  // through mid and back
  r = configure("add_subdirectory(low)\nadd_subdirectory(mid)\nadd_subdirectory(high)\n");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.errorOutput.find("Library cycle: low depends on itself through high"), std::string::npos)
      << r.errorOutput;
}

TEST_F(LayeringChecks, AnUndeclaredIncludeIsNamedAndFailsTheCheck) {
  folder("low", "velmorrow_library(low)");
  folder("high", "velmorrow_library(high DEPS low)", "low/low.h");
  folder("tests/high", "velmorrow_test_folder(high_tests DEPS high)", "high/high.h");
  writeGameFile("tests/CMakeLists.txt", "add_library(test_support STATIC support/helpers.cpp)\n");
  writeGameFile("tests/high/uses_support.cpp", "#include \"tests/support/helpers.h\"\n");  // needs no naming
  auto r = checkIncludes();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;

  // Reaching up, and reaching past the declared library to the one below it.
  folder("low", "velmorrow_library(low)", "high/high.h");
  writeGameFile("tests/high/reaches_down.cpp", "#include \"low/low.h\"\n");
  r = checkIncludes();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errorOutput.find("low/low.h includes high/high.h: low does not declare high's library"),
            std::string::npos)
      << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("tests/high/reaches_down.cpp includes low/low.h"), std::string::npos) << r.errorOutput;
}

}  // namespace
