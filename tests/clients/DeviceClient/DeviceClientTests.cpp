/*
 * Checks the device facts the client reports: the machine name, the vendor identifier and the
 * system description. The machine name is compared with what uname gives directly. The vendor
 * identifier is stored under the home folder, so those tests use a temporary one and also try a
 * home where storing fails.
 */
#include "clients/DeviceClient/DeviceClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/utsname.h>

#include "tests/support/TempHome.h"

namespace {
using kestrova::DeviceClient;

TEST(DeviceClient, IndustrialModelKeepsEveryNonZeroByteOfTheMachineField) {
    char field[256] = {};
    EXPECT_EQ(DeviceClient::industrialModelFromMachineField(field), "");
    field[0] = 'a', field[1] = 'r', field[2] = 'm';
    EXPECT_EQ(DeviceClient::industrialModelFromMachineField(field), "arm");
    // Positions 3 to 9 are still zero and are skipped, which joins "arm" and "x" into "armx".
    field[10] = 'x';  // bytes past a zero are kept too
    EXPECT_EQ(DeviceClient::industrialModelFromMachineField(field), "armx");
}

TEST(DeviceClient, LiveIndustrialModelIsTheMachineName) {
    struct utsname info {};
    ASSERT_EQ(::uname(&info), 0);
    EXPECT_EQ(DeviceClient::live().industrialModel(), info.machine);
}

TEST(DeviceClient, LiveVendorIdentifierIsKeptAcrossCalls) {
    testsupport::TempHome home;
    auto client = DeviceClient::live();
    EXPECT_EQ(client.identifierForVendor(), client.identifierForVendor());
    // A second client gives the same identifier, so it comes from storage and not from the client
    // object.
    EXPECT_EQ(client.identifierForVendor(), DeviceClient::live().identifierForVendor());
}

TEST(DeviceClient, WithoutAStoredVendorIdentifierEachCallMakesANewOne) {
    testsupport::TempHome home;
    // A file where the home folder should be: nothing can be stored under it.
    const auto blocked = home.path() / "not-a-folder";
    std::ofstream(blocked) << "x";
    ::setenv("KESTROVA_HOME", blocked.c_str(), 1);
    auto client = DeviceClient::live();
    // A failed store is not reported as an error: the caller still gets an identifier, but it
    // changes at each call.
    EXPECT_NE(client.identifierForVendor(), client.identifierForVendor());
}

TEST(DeviceClient, LiveFactsAreNotEmpty) {
    auto client = DeviceClient::live();
    EXPECT_FALSE(client.model().empty());
    EXPECT_FALSE(client.systemName().empty());
    EXPECT_FALSE(client.systemVersion().empty());
}

}  // namespace
