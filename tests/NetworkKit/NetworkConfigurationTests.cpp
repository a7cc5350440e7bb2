/*
 * Checks how configurations compare, which one is current at the start, and what a switch of
 * environment leaves alone. Both tests touch the shared current configuration, so the first needs
 * it at production and the second puts production back at its end.
 */
#include <gtest/gtest.h>

#include "NetworkKit/NetworkConfiguration.h"

using namespace kestrova;

TEST(NetworkConfiguration, EqualityIsByEnvironmentAndCurrentStartsAtProduction) {
    EXPECT_EQ(NetworkKit::configuration(), NetworkConfiguration::production());
    // The keychain is a mock here, yet the result equals staging, because only the environment
    // counts.
    NetworkConfiguration other{NetworkEnvironment::staging, KeychainClient::mock(false, std::nullopt),
                               NetworkConfiguration::makeNetworkLogger()};
    EXPECT_EQ(other, NetworkConfiguration::staging());
    EXPECT_NE(NetworkConfiguration::staging(), NetworkConfiguration::production());
    // Comparing addresses shows that repeated calls return one and the same object.
    EXPECT_EQ(&NetworkConfiguration::staging(), &NetworkConfiguration::staging());
    EXPECT_EQ(NetworkConfiguration::staging().logger.label(), "com.kestrova.app.Network");
}

TEST(NetworkConfiguration, SwitchingTheEnvironmentKeepsTheTokenStore) {
    auto token = TokenData{"a", "r", "Bearer", 60};
    NetworkKit::setConfiguration({NetworkEnvironment::staging, KeychainClient::mock(false, token),
                                  NetworkConfiguration::makeNetworkLogger()});
    NetworkKit::setEnvironment(NetworkEnvironment::production);
    const auto current = NetworkKit::configuration();
    EXPECT_EQ(current.environment, NetworkEnvironment::production);
    EXPECT_EQ(current.keychain.getToken().awaitValue(5).value(), token);
    NetworkKit::setConfiguration(NetworkConfiguration::production());
}

