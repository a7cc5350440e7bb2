// The build step that ./run, ./share, ./test and ./bench share (scripts/run-build.sh): how many
// compiles run at once, from the cores and the memory free, and the first build's estimate of what
// is left, which counts the steps compiled and not those the compiler cache served.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ShellScript.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;

using ScriptRun = testsupport::ShellScriptRun;

const std::string kRepository = std::string(KESTROVA_TEST_DATA_DIR) + "/../../..";

constexpr long kGB = 1024L * 1024L;  // in the kB of /proc/meminfo

class RunBuildScriptTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    fs::path bin = home.path() / "bin";

    void SetUp() override { fs::create_directories(bin); }

    // `body` run after sourcing the build step, with the environment's KESTROVA_ settings dropped
    // and `added` set instead.
    ScriptRun sourced(const std::string& body, const std::vector<std::string>& added = {}) {
        const fs::path driver = home.path() / "build-step";
        std::ofstream(driver) << "set -euo pipefail\nsource '" << kRepository << "/scripts/run-build.sh'\n" << body << "\n";
        return testsupport::runShellScript(driver, {}, bin, {"KESTROVA_"}, added);
    }

    ScriptRun jobsFor(int cores, long freeKb, const std::vector<std::string>& added = {}) {
        return sourced("choose_build_jobs " + std::to_string(cores) + " " + std::to_string(freeKb) +
                           "\necho \"$build_jobs_named: $build_jobs_reason\"",
                       added);
    }

    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(home.path() / name) << text;
        return home.path() / name;
    }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Checks that each estimate a build of `total` steps printed ("N of TOTAL build steps done in ...,
// about ... more") is within `factor` of what was really left by `endOf` (the second each step
// ended at); how many there were.
int checkEstimates(const std::vector<std::string>& shown, int total, const std::vector<double>& endOf, double factor) {
    const std::regex estimate("^build-step: (\\d+) of " + std::to_string(total) +
                              " build steps done in .* about (?:(\\d+) min )?(\\d+) s more$");
    int estimates = 0;
    for (const auto& line : shown) {
        std::smatch m;
        if (!std::regex_match(line, m, estimate)) continue;
        ++estimates;
        const int finished = std::stoi(m[1]);
        const double promised = (m[2].matched ? std::stoi(m[2]) * 60 : 0) + std::stoi(m[3]);
        const double left = endOf[static_cast<std::size_t>(total)] - endOf[static_cast<std::size_t>(finished)];
        EXPECT_GE(promised, left / factor) << line;
        EXPECT_LE(promised, left * factor) << line;
    }
    return estimates;
}

TEST_F(RunBuildScriptTest, TheJobsAreTheCoresTheMemoryFreeHoldsAtTwoGBACompile) {
    struct Case {
        int cores;
        long freeKb;
        std::string said;
    };
    const Case cases[] = {
        {15, 8 * kGB, "4 jobs: 15 cores, 8.0 GB of memory free at about 2 GB a compile"},
        {15, 16 * kGB, "8 jobs: 15 cores, 16.0 GB of memory free at about 2 GB a compile"},
        {15, 24 * kGB, "12 jobs: 15 cores, 24.0 GB of memory free at about 2 GB a compile"},
        {15, 14 * kGB + kGB / 4, "7 jobs: 15 cores, 14.2 GB of memory free at about 2 GB a compile"},
        {15, 40 * kGB, "15 jobs: 15 cores, 40.0 GB of memory free at about 2 GB a compile"},
        {2, 24 * kGB, "2 jobs: 2 cores, 24.0 GB of memory free at about 2 GB a compile"},
        // Less than one compile's worth still builds, one at a time.
        {15, kGB * 3 / 4, "1 job: 15 cores, 0.7 GB of memory free at about 2 GB a compile"},
    };
    for (const auto& c : cases) {
        const ScriptRun run = jobsFor(c.cores, c.freeKb);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, c.said + "\n") << c.cores << " cores, " << c.freeKb << " kB";
    }
}

TEST_F(RunBuildScriptTest, KestrovaJobsDecidesAndAnythingButAWholeNumberIsRefused) {
    const ScriptRun set = jobsFor(15, 8 * kGB, {"KESTROVA_JOBS=13"});
    EXPECT_EQ(set.output, "13 jobs: set by KESTROVA_JOBS\n");

    for (const std::string wrong : {"0", "two", "-3", "2.5"}) {
        const ScriptRun refused = jobsFor(15, 8 * kGB, {"KESTROVA_JOBS=" + wrong});
        EXPECT_NE(refused.status, 0) << wrong << ": " << refused.output;
        EXPECT_NE(refused.output.find("KESTROVA_JOBS must be a whole number of jobs, 1 or more (it is \"" + wrong + "\")"),
                  std::string::npos)
            << refused.output;
        EXPECT_EQ(refused.output.find(" jobs: "), std::string::npos) << "it went on: " << refused.output;
    }
}

// A first build of 133 steps on 4 jobs, the first 84 served by the compiler cache in 10 seconds,
// the rest compiled 4 at a time in a minute each: the 133rd ends at 790 s. ninja prints each step
// as it ends, with the seconds since it started.
TEST_F(RunBuildScriptTest, TheEstimateGoesByTheStepsCompiledNotThoseTheCacheServed) {
    std::ostringstream lines, served;
    std::vector<double> endOf(134);
    for (int i = 1; i <= 133; ++i) {
        const int k = i - 85;
        endOf[i] = i <= 84 ? i * 10.0 / 84 : 10 + 60 * (k / 4 + 1) + k % 4;
        lines << "[" << i << "/133 " << std::fixed << std::setprecision(3) << endOf[i]
              << "] Building CXX object app/CMakeFiles/App.dir/unity_" << i << ".cpp.o\n";
        served << "# unity_" << i << ".cpp\n" << (i <= 84 ? "direct_cache_hit\nlocal_storage_hit\n" : "cache_miss\n");
    }
    write("lines", lines.str());
    write("served", served.str());
    const ScriptRun run = sourced("show_build_lines 4 '" + (home.path() / "served").string() + "' <'" +
                                  (home.path() / "lines").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    // The steps as ninja's own lines, without the seconds.
    const auto shown = linesOf(run.output);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "[84/133] Building CXX object app/CMakeFiles/App.dir/unity_84.cpp.o"),
              shown.end())
        << run.output;
    EXPECT_EQ(run.output.find("[84/133 "), std::string::npos) << run.output;

    // Nothing promised while only the cache's steps are known.
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "build-step: 84 of 133 build steps done in 10 s, 84 of them from the compiler cache; how long the "
                        "rest takes shows once 4 have compiled"),
              shown.end())
        << run.output;

    // Each estimate given is within half to twice what was really left.
    const int estimates = checkEstimates(shown, 133, endOf, 2);
    EXPECT_GE(estimates, 3) << run.output;
    EXPECT_NE(run.output.find("98 of 133 build steps done in 4 min 11 s, 84 of them from the compiler cache; at the pace "
                              "of the 14 compiled, about"),
              std::string::npos)
        << run.output;
}

// A first build of 100 steps, one at a time: 60 small files of a second each, then the 40 large
// batches, six times their size, of six seconds each. Counted alike, the steps promised a sixth
// of the time the batches take.
TEST_F(RunBuildScriptTest, TheEstimateWeighsEachStepByWhatItCompiles) {
    std::ostringstream lines, costs;
    std::vector<double> endOf(101);
    for (int i = 1; i <= 100; ++i) {
        const bool large = i > 60;
        endOf[i] = large ? 60 + (i - 60) * 6.0 : i * 1.0;
        const std::string object = "app/CMakeFiles/App.dir/unity/App_" + std::to_string(i) + ".cpp.o";
        lines << "[" << i << "/100 " << std::fixed << std::setprecision(3) << endOf[i] << "] Building CXX object " << object << "\n";
        costs << (large ? 60000 : 10000) << " " << object << " build/app/unity/App_" << i << ".cpp\n";
    }
    write("lines", lines.str());
    write("costs", costs.str());
    const ScriptRun run = sourced("show_build_lines 1 '' '" + (home.path() / "costs").string() + "' <'" +
                                  (home.path() / "lines").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const int estimates = checkEstimates(linesOf(run.output), 100, endOf, 1.5);
    EXPECT_EQ(estimates, 9) << run.output;
}

// A first build of 134 steps on two jobs: the cache serves eleven large batches, then three tiny
// compiles end within the first second, then 120 large batches take five seconds each. At 14 steps
// the three timed compiles cannot tell the pace of the batches: the line says so instead of
// promising nothing more; once the batches timed weigh enough, each estimate is near what is left.
TEST_F(RunBuildScriptTest, TheEstimateWaitsUntilTheCompilesItTimedCanTell) {
    std::ostringstream lines, costs, served;
    std::vector<double> endOf(135);
    for (int i = 1; i <= 134; ++i) {
        const bool tiny = i >= 12 && i <= 14;
        endOf[i] = i <= 14 ? i * 0.05 : 5.0 * (i - 14);
        const std::string source = "app/unity/App_" + std::to_string(i) + ".cpp";
        const std::string object = "app/CMakeFiles/App.dir/unity/App_" + std::to_string(i) + ".cpp.o";
        lines << "[" << i << "/134 " << std::fixed << std::setprecision(3) << endOf[i] << "] Building CXX object " << object << "\n";
        costs << (tiny ? 1000 : 50000) << " " << object << " build/" << source << "\n";
        served << "# /work/build/" << source << "\n" << (i <= 11 ? "direct_cache_hit\n" : "cache_miss\n");
    }
    write("lines", lines.str());
    write("costs", costs.str());
    write("served", served.str());
    const ScriptRun run = sourced("show_build_lines 2 '" + (home.path() / "served").string() + "' '" +
                                  (home.path() / "costs").string() + "' <'" + (home.path() / "lines").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto shown = linesOf(run.output);
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "build-step: 14 of 134 build steps done in 0 s, 11 of them from the compiler cache; how long the "
                        "rest takes cannot be told yet: too little has compiled (3 compiles timed)"),
              shown.end())
        << run.output;
    const int estimates = checkEstimates(shown, 134, endOf, 1.5);
    EXPECT_EQ(estimates, 8) << run.output;
}

// A long build lists its commands once its first estimate is due, and weighs its steps by them:
// five small files compiled first, then five batches ten times their size.
TEST_F(RunBuildScriptTest, ALongBuildWeighsItsStepsByTheCommandsItListsWhenItsFirstEstimateIsDue) {
    std::ostringstream commands, lines;
    for (int i = 1; i <= 20; ++i) {
        const std::string source = (home.path() / ("S" + std::to_string(i) + ".cpp")).string();
        std::ofstream(source) << std::string(i <= 10 ? 1000 : 10000, 'x');
        commands << "c++ -O2 -o o/S" << i << ".cpp.o -c " << source << "\n";
        lines << "[" << i << "/20 " << (i <= 10 ? i : 10 + (i - 10) * 10) << ".000] Building CXX object o/S" << i << ".cpp.o\n";
    }
    write("commands", commands.str());
    write("lines", lines.str());
    std::ofstream stub(bin / "cmake");
    stub << "#!/bin/sh\ncat '" << (home.path() / "commands").string() << "'\n";
    stub.close();
    fs::permissions(bin / "cmake", fs::perms::owner_all);
    const fs::path costs = home.path() / "costs";
    const ScriptRun run = sourced("build_costs_command=(cmake --build b --target t -- -t commands)\nshow_build_lines 1 '' '" +
                                  costs.string() + "' <'" + (home.path() / "lines").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // At 10 of 20 in 10 s: ten batches of ten times the cost left, 100 s.
    EXPECT_NE(run.output.find("build-step: 10 of 20 build steps done in 10 s; at this pace about 1 min 40 s more\n"), std::string::npos)
        << run.output;
    std::ifstream table(costs);
    const std::string listed((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    EXPECT_NE(listed.find("10000 o/S20.cpp.o "), std::string::npos) << listed;
}

// A first build whose twelve small files, with no header of the tree, come first, three seconds
// each, and whose eight batches of the app come last, each of two small sources that bring in the
// heavy headers of the layers below, 25 seconds each. Weighed by their sources alone, the batches
// promised a third of what they take from the first estimate on; with their headers, every
// estimate, the first one timed on small files only, is near what is left.
TEST_F(RunBuildScriptTest, TheEstimateWeighsTheBatchesToComeWithTheHeadersTheyInclude) {
    const fs::path tree = home.path() / "tree";
    fs::create_directories(tree / "src");
    fs::create_directories(tree / "include");
    fs::create_directories(tree / "build" / "unity");
    const auto padded = [](const std::string& head, std::size_t size) { return head + std::string(size - head.size(), 'x'); };
    std::ofstream(tree / "include" / "layer.h") << padded("#include \"include/deep.h\"\n", 40000);
    std::ofstream(tree / "include" / "deep.h") << std::string(40000, 'x');
    std::ostringstream commands, lines;
    std::vector<double> endOf(21);
    for (int i = 1; i <= 20; ++i) {
        const bool batch = i > 12;
        endOf[i] = batch ? 36 + (i - 12) * 25.0 : i * 3.0;
        const std::string object = "o/S" + std::to_string(i) + ".cpp.o";
        if (batch) {
            const std::string unity = "build/unity/S" + std::to_string(i) + ".cpp";
            std::ofstream members(tree / unity);
            for (const char* half : {"a", "b"}) {
                const std::string member = "src/S" + std::to_string(i) + half + ".cpp";
                std::ofstream(tree / member) << padded("#include \"include/layer.h\"\n", 2500);
                members << "#include \"" << member << "\"\n";
            }
            commands << "c++ -O2 -I. -o " << object << " -c " << unity << "\n";
        } else {
            const std::string source = "src/S" + std::to_string(i) + ".cpp";
            std::ofstream(tree / source) << std::string(3000, 'x');
            commands << "c++ -O2 -I. -o " << object << " -c " << source << "\n";
        }
        lines << "[" << i << "/20 " << std::fixed << std::setprecision(3) << endOf[i] << "] Building CXX object " << object << "\n";
    }
    write("commands", commands.str());
    write("lines", lines.str());
    std::ofstream stub(bin / "cmake");
    stub << "#!/bin/sh\ncat '" << (home.path() / "commands").string() << "'\n";
    stub.close();
    fs::permissions(bin / "cmake", fs::perms::owner_all);
    const ScriptRun run = sourced("cd '" + tree.string() + "'\nbuild_costs_command=(cmake --build b --target t -- -t commands)\n" +
                                  "show_build_lines 1 '' '" + (home.path() / "costs").string() + "' <'" +
                                  (home.path() / "lines").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // At 4 of 20 in 12 s, four small files timed: eight of them and the eight batches left.
    EXPECT_NE(run.output.find("build-step: 4 of 20 build steps done in 12 s; at this pace about "), std::string::npos)
        << run.output;
    EXPECT_EQ(checkEstimates(linesOf(run.output), 20, endOf, 1.5), 8) << run.output;
}

// The cost of a step is the size of what it compiles: a batch all the sources it includes, a file
// itself; a program's link and a library's archive fixed amounts. A command that builds neither
// (a copied file) is not a step to weigh.
TEST_F(RunBuildScriptTest, AStepCostsTheSizeOfWhatItCompiles) {
    const fs::path tree = home.path() / "tree";
    fs::create_directories(tree / "app" / "views");
    fs::create_directories(tree / "build" / "app" / "unity");
    std::ofstream(tree / "app" / "views" / "Big.cpp") << std::string(3000, 'x');
    std::ofstream(tree / "app" / "views" / "Small.cpp") << std::string(200, 'x');
    std::ofstream(tree / "app" / "Alone.cpp") << std::string(700, 'x');
    std::ofstream(tree / "build" / "app" / "unity" / "App_0.cpp")
        << "// Generated: one batch.\n#include \"app/views/Big.cpp\"\n#include \"app/views/Small.cpp\"\n";
    const std::string t = tree.string();
    write("commands", "/usr/bin/ccache /usr/bin/c++ -I" + t + " -O2 -MD -MT app/CMakeFiles/App.dir/unity/App_0.cpp.o -MF "
                      "app/CMakeFiles/App.dir/unity/App_0.cpp.o.d -o app/CMakeFiles/App.dir/unity/App_0.cpp.o -c " + t +
                      "/build/app/unity/App_0.cpp\n"
                      "/usr/bin/ccache /usr/bin/c++ -O2 -o app/CMakeFiles/Alone.dir/Alone.cpp.o -c " + t + "/app/Alone.cpp\n"
                      ": && /usr/bin/cmake -E rm -f app/libApp.a && /usr/bin/ar qc app/libApp.a  "
                      "app/CMakeFiles/App.dir/unity/App_0.cpp.o && /usr/bin/ranlib app/libApp.a && :\n"
                      ": && /usr/bin/c++ -O2 app/CMakeFiles/Alone.dir/Alone.cpp.o -o app/program/kestrova  app/libApp.a && :\n"
                      "cd " + t + "/build/app && /usr/bin/cmake -E copy_if_different settings.json out.json\n"
                      "/usr/bin/ccache /usr/bin/c++ -O2 -o app/CMakeFiles/App.dir/Gone.cpp.o -c " + t + "/app/Gone.cpp\n");
    const ScriptRun run = sourced("cd '" + t + "'\nbuild_step_costs <'" + (home.path() / "commands").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "3200 app/CMakeFiles/App.dir/unity/App_0.cpp.o " + t + "/build/app/unity/App_0.cpp\n"
                          "700 app/CMakeFiles/Alone.dir/Alone.cpp.o " + t + "/app/Alone.cpp\n"
                          "1000 app/libApp.a -\n"
                          "10000 app/program/kestrova -\n"
                          "1000 app/CMakeFiles/App.dir/Gone.cpp.o " + t + "/app/Gone.cpp\n");
}

// The jobs line says what the build is about to do: nothing is said of a build with nothing to do.
TEST_F(RunBuildScriptTest, ABuildWithNothingToDoSaysNothing) {
    write("lines", "[0/1 0.004] Re-checking globbed directories...\nninja: no work to do.\n");
    const ScriptRun run = sourced("show_build_lines 4 '' '' 'run: building kestrova with 4 jobs' <'" +
                                  (home.path() / "lines").string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");

    write("work", "[0/2 0.004] Re-checking globbed directories...\n[1/2 1.500] Building CXX object a.o\n");
    const ScriptRun work = sourced("show_build_lines 4 '' '' 'run: building kestrova with 4 jobs' <'" +
                                   (home.path() / "work").string() + "'");
    EXPECT_EQ(work.output, "run: building kestrova with 4 jobs\n[0/2] Re-checking globbed directories...\n"
                           "[1/2] Building CXX object a.o\n");
}

// A relaunch on a built tree: configured, built before, and nothing to build. Nothing is said.
TEST_F(RunBuildScriptTest, ARelaunchWithNothingToBuildPrintsNothingOfTheBuild) {
    std::ofstream stub(bin / "cmake");
    stub << "#!/bin/sh\n"
            "[ \"$1\" = --build ] || exit 0\n"
            "echo '[0/1 0.004] Re-checking globbed directories...'\necho 'ninja: no work to do.'\n";
    stub.close();
    fs::permissions(bin / "cmake", fs::perms::owner_all);
    const fs::path build = home.path() / "built";
    fs::create_directories(build);
    std::ofstream(build / "build.ninja") << "# built\n";
    std::ofstream(build / ".ninja_log") << "# ninja log v5\n";
    std::ofstream(build / "run-configuration")
        << "-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKESTROVA_BENCHMARKS=OFF\n";
    const ScriptRun run = sourced("build_for_run '" + build.string() + "' kestrova-platform kestrova", {"KESTROVA_JOBS=2"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

// ./run's build as it reaches cmake: the jobs it chose and said, the status that carries the
// seconds, and the compiler cache's log of this build.
TEST_F(RunBuildScriptTest, RunBuildsWithTheJobsItSaysAndTheCacheLogOfThisBuild) {
    const fs::path seen = home.path() / "cmake-saw";
    std::ofstream stub(bin / "cmake");
    stub << "#!/bin/sh\n"
            "[ \"$1\" = --build ] || exit 0\n"
            "echo \"$* | $NINJA_STATUS | $CCACHE_STATSLOG\" >>'"
         << seen.string()
         << "'\necho '[1/2 0.5] Building CXX object app/CMakeFiles/App.dir/App.cpp.o'\nexit 3\n";
    stub.close();
    fs::permissions(bin / "cmake", fs::perms::owner_all);
    const fs::path build = home.path() / "build";

    const ScriptRun run = testsupport::runShellScript(
        kRepository + "/run", {}, bin, {"KESTROVA_"},
        {"KESTROVA_HOME=" + home.path().string(), "KESTROVA_RUN_DIR=" + build.string(), "KESTROVA_JOBS=3"});
    EXPECT_NE(run.status, 0) << "the stand-in build fails";
    EXPECT_NE(run.output.find("run: building kestrova-platform kestrova with 3 jobs: set by KESTROVA_JOBS"),
              std::string::npos)
        << run.output;
    // The configuring says what it does, not a time it does not take.
    EXPECT_NE(run.output.find("run: configuring the build in " + build.string() +
                              ": cmake finds the compiler and the packages and writes the build's rules"),
              std::string::npos)
        << run.output;
    std::ifstream in(seen);
    const std::string saw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A build of two steps gives no estimate: its steps are not weighed, nor their commands listed.
    EXPECT_EQ(saw, "--build " + build.string() + " -j 3 --target kestrova-platform kestrova | [%f/%t %e]  | " +
                       (build / "compiler-cache-served.log").string() + "\n")
        << run.output;
    EXPECT_FALSE(fs::exists(build / "build-step-costs"));
}

}  // namespace
