#pragma once
// Runs the real trovel-host for a test, in a private folder that also takes its sample files:
// its standard output and error land in files there, its end is awaited with a bound (a hung
// host is killed and fails the test), and TROVEL_TEST_PLUGIN is set for the test plug-in. A run
// whose plug-in leaks on purpose keeps LeakSanitizer from turning the leak into its own failure.
// The host gets no LSAN_OPTIONS: it names Qt's leaks itself, so under the sanitizer every run
// here shows that it ends clean on its own, as the demo's runs must.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/FileFixtures.h"
#include "support/SpawnedProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"

extern char** environ;

struct HostResult {
    int exit = -1;
    std::string out;
    std::string errors;

    bool Printed(const std::string& line) const { return ("\n" + out).find("\n" + line + "\n") != std::string::npos; }
};

// The host's closing report of a run: every reference and object given back, no modal state
// left held, no rule of the SDK broken.
inline void ExpectClean(const HostResult& result) {
    EXPECT_TRUE(result.Printed("references left: 0")) << result.out;
    EXPECT_TRUE(result.Printed("objects left: 0")) << result.out;
    EXPECT_TRUE(result.Printed("modal states held: 0")) << result.out;
    EXPECT_TRUE(result.Printed("broken rules: 0")) << result.out;
}

class HostRun {
public:
    static std::string Bundle(const std::string& name) { return std::string(TROVEL_TEST_BUNDLES) + "/" + name + ".plugin"; }

    // Writes a sample file into the private folder and gives its path.
    std::string Write(const std::string& leaf, const std::string& text) const {
        std::ofstream(mFolder / leaf) << text;
        return mFolder / leaf;
    }
    const ScopedTempFolder& Folder() const { return mFolder; }

    HostResult Run(const std::vector<std::string>& arguments, const std::string& misbehaviour = {}) {
        ScopedEnvironment environment;
        environment.Set("TROVEL_TEST_PLUGIN", misbehaviour);
        environment.Unset("LSAN_OPTIONS");
        if (misbehaviour == "leak") {
            const char* options = std::getenv("ASAN_OPTIONS");
            environment.Set("ASAN_OPTIONS", std::string(options != nullptr ? options : "") + ":detect_leaks=0");
        }
        const std::string out = mFolder / "stdout";
        const std::string errors = mFolder / "stderr";
        HostResult result;
        result.exit = RunToEndWithOutputIn(TROVEL_HOST, arguments, out, errors, std::chrono::seconds(60));
        if (result.exit < 0)
            return result;
        result.out = ReadFile(out);
        result.errors = ReadFile(errors);
        return result;
    }

private:
    ScopedTempFolder mFolder;
};
