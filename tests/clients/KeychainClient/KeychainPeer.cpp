// A second program over the same keychain: reads the staging token, checks it is the one the
// test saved, and saves a refreshed one keeping its refresh token. Exit 0 on success.
// With "clear-then-save N", clears and saves its own token N times, each save a first one
// unless another program saved in between; exit 4 as soon as one save fails.
#include <cstdlib>
#include <cstring>
#include <string>

#include "clients/KeychainClient/KeychainClient.h"

int main(int argc, char** argv) {
    using namespace kestrova;
    if (argc < 2) return 2;
    const auto client = KeychainClient::live(KeychainClient::Configuration::staging(true));
    if (std::strcmp(argv[1], "clear-then-save") == 0 && argc == 3) {
        const int rounds = std::atoi(argv[2]);
        for (int i = 0; i < rounds; ++i) {
            if (!client.clearToken().isSuccess()) return 3;
            const TokenData token{"peer-" + std::to_string(i), "refresh", "Bearer", 60};
            if (!client.save(token).awaitValue(5).hasValue()) return 4;
        }
        return 0;
    }
    if (std::strcmp(argv[1], "read-then-save") != 0) return 2;
    const auto token = client.getToken().awaitValue(5);
    if (!token.hasValue() || token.value().accessToken != "access-1") return 3;
    const TokenData refreshed{"access-from-peer", token.value().refreshToken, "Bearer", 60};
    return client.save(refreshed).awaitValue(5).hasValue() ? 0 : 4;
}
