// keychain-probe: the other program in the keychain tests. KESTROVA_HOME comes from the
// environment, as it does for the real programs.
//   keychain-probe read SERVICE ACCOUNT GROUP      prints the item's data, exit 3 when missing
//   keychain-probe add SERVICE ACCOUNT GROUP DATA
//   keychain-probe add-many SERVICE PREFIX GROUP N adds accounts PREFIX0..PREFIX(N-1)
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/security/Keychain.h"

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string command = argv[1];
    security::Keychain keychain("TEAMID1234.com.kestrova.application.keychain");
    const security::KeychainQuery item{argv[2], argv[3], argv[4]};
    if (command == "read") {
        auto found = keychain.copyMatching(item);
        if (!found.ok()) return 3;
        std::cout << found.value->data.toString();
        return 0;
    }
    if (command == "add" && argc == 6) {
        return keychain.add(item, foundation::Data::fromString(argv[5])) == security::KeychainStatus::success ? 0 : 4;
    }
    if (command == "add-many" && argc == 6) {
        const int count = std::atoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            const security::KeychainQuery one{argv[2], std::string(argv[3]) + std::to_string(i), argv[4]};
            if (keychain.add(one, foundation::Data::fromString("v")) != security::KeychainStatus::success) return 4;
        }
        return 0;
    }
    return 2;
}
