/*
 * Runs the program through CliUser before any install and checks its two earliest ends. Without
 * the registry entries, each command tried exits 5 with the missing-registry text on standard
 * error and nothing on standard output. No command, or an unknown one, exits 2 with the usage.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"
#include "settings/registry_settings.h"

namespace px {
namespace {

TEST(MainProgram, WithoutTheRegistryEntriesEveryCommandShowsTheMessageAndEnds) {
  CliUser user;
  for (const char* command : {"settings", "drives"}) {
    SCOPED_TRACE(command);
    CliResult r = user.Run(CliUser::Program(), {command});
    EXPECT_EQ(5, r.exitCode);  // nothing could be done
    EXPECT_NE(std::string::npos, r.err.find(RegistryMissingText())) << r.err;
    EXPECT_EQ("", r.out);
  }
  // Ending early leaves no setup file behind in the data folder.
  EXPECT_FALSE(TestFileExists(user.Path("data/paxtrel/setup.dat")));
}

TEST(MainProgram, NoCommandOrAnUnknownOneGivesTheUsage) {
  CliUser user;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"sned"}}) {
    CliResult r = user.Run(CliUser::Program(), args);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("usage: paxtrel")) << r.err;
    EXPECT_EQ("", r.out);
  }
}

}  // namespace
}  // namespace px
