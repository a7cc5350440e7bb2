// A second program over the same keychain: reads the staging token, checks it is the one the
// test saved, and saves a refreshed one keeping its refresh token. Exit 0 on success.
#include <cstring>

#include "clients/KeychainClient/KeychainClient.h"

int main(int argc, char** argv) {
    using namespace kestrova;
    if (argc < 2 || std::strcmp(argv[1], "read-then-save") != 0) return 2;
    const auto client = KeychainClient::live(KeychainClient::Configuration::staging(true));
    const auto token = client.getToken().awaitValue(5);
    if (!token.hasValue() || token.value().accessToken != "access-1") return 3;
    const TokenData refreshed{"access-from-peer", token.value().refreshToken, "Bearer", 60};
    return client.save(refreshed).awaitValue(5).hasValue() ? 0 : 4;
}
