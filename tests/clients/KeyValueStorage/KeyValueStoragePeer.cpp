// The other program of the app group, driven by the shared-store tests:
//   set-int <key> <value>        write through the storage
//   get-int <key>                print the stored integer
//   write-many <prefix> <count>  wait for a line on stdin, then write <prefix><i> = i
//   hammer <key>                 write large values in a loop, saying "ready" after the first
//   take <key>                   wait for a line on stdin, then read-and-remove; print it or "none"
#include <cstdio>
#include <iostream>
#include <string>

#include "clients/Configuration/Constant.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"

using foundation::PropertyList;

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string command = argv[1];
    auto suite = foundation::UserDefaults::suite(kestrova::Constant::appGroupIdentifier);
    if (!suite) return 3;
    if (command == "set-int" && argc == 4) {
        auto key = kestrova::keyValueStorageKey(argv[2]);
        if (!key) return 2;
        kestrova::KeyValueStorage::live().setInt(std::stoll(argv[3]), *key);
        return 0;
    }
    if (command == "get-int") {
        auto key = kestrova::keyValueStorageKey(argv[2]);
        if (!key) return 2;
        std::cout << kestrova::KeyValueStorage::live().getInt(*key) << std::endl;
        return 0;
    }
    std::string go;
    if (command == "write-many" && argc == 4) {
        std::getline(std::cin, go);
        const int count = std::stoi(argv[3]);
        for (int i = 0; i < count; ++i) suite->set(PropertyList(i), std::string(argv[2]) + std::to_string(i));
        return 0;
    }
    if (command == "hammer") {
        for (long round = 0;; ++round) {
            suite->set(PropertyList(std::string(256 * 1024, static_cast<char>('a' + round % 26))), argv[2]);
            if (round == 0) std::cout << "ready" << std::endl;
        }
    }
    if (command == "take") {
        std::getline(std::cin, go);
        auto value = suite->takeObject(argv[2]);
        const std::string* text = value ? value->get<std::string>() : nullptr;
        std::cout << (text ? *text : std::string("none")) << std::endl;
        return 0;
    }
    return 2;
}
