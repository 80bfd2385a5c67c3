// A skip passes where skipping is allowed and fails, with its reason, where SUITE_NO_SKIP=1 says
// nothing may skip; CTest takes "[  SKIPPED ]" in a test's output for a skip whatever its status,
// so that mark must not appear then.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_output.h"

namespace {

struct ProbeRun {
    int status = -1;
    std::string output;
};

ProbeRun probe(const std::string& environment) {
    ProbeRun r;
    r.output = testsupport::commandOutput("env -u SUITE_NO_SKIP " + environment + " '" +
                                          SKIP_PROBE_PROGRAM + "' 2>&1; echo \"status=$?\"");
    const auto at = r.output.rfind("status=");
    if (at != std::string::npos) r.status = std::stoi(r.output.substr(at + 7));
    return r;
}

// The probe's output in a failure's message, its marks bracketed otherwise: CTest would take this
// test's own output holding "[  SKIPPED ]" for a skip.
std::string shown(const std::string& output) {
    std::string out = output;
    for (char& c : out)
        if (c == '[' || c == ']') c = '|';
    return out;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(NoSkip, ASkipPassesWhereSkippingIsAllowed) {
    for (const std::string environment : {"", "SUITE_NO_SKIP=0", "SUITE_NO_SKIP="}) {
        SCOPED_TRACE("with '" + environment + "'");
        const ProbeRun r = probe(environment);
        EXPECT_EQ(r.status, 0) << shown(r.output);
        EXPECT_TRUE(has(r.output, "[  SKIPPED ] Probe.Skips")) << shown(r.output);
        EXPECT_FALSE(has(r.output, "[  FAILED  ]")) << shown(r.output);
    }
}

TEST(NoSkip, ASkipFailsWithItsReasonWhereNothingMaySkip) {
    const ProbeRun r = probe("SUITE_NO_SKIP=1");
    EXPECT_EQ(r.status, 1) << shown(r.output);
    EXPECT_TRUE(has(r.output, "[       OK ] Probe.Passes")) << shown(r.output);
    EXPECT_TRUE(has(r.output, "[  FAILED  ] Probe.Skips")) << shown(r.output);
    EXPECT_TRUE(has(r.output, "the probe's tool is not here")) << shown(r.output);
    EXPECT_FALSE(has(r.output, "[  SKIPPED ]")) << shown(r.output);
}

}  // namespace
