#pragma once
// The one reset of every process-wide value, for tests that touch them. Call it in SetUp (and, for
// values a test leaves behind, in TearDown):
//
//     class JobScreenTest : public ::testing::Test {
//         void SetUp() override { kestrova::testing::resetProcessWideValues(); }
//     };
//
// A new process-wide value adds its own reset here, and nowhere else; the app environment's
// scoped test override joins this list when it lands. Linked through the TestProcessReset target.
namespace kestrova::testing {

// In order: the application (its scenes and windows, then its URL hooks) and the keyboard, the URL
// opener, the crash reporter, the deployment settings (reloaded from the environment's choice),
// the network configuration (production) and its live client (rebuilt on next use), the logging
// handler factory, the main queue (pending work dropped, virtual clock at zero), and the app
// environment's live value when the test program links the app shell.
void resetProcessWideValues();

}  // namespace kestrova::testing
