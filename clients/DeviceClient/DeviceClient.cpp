/*
 * Builds the live client from closures that hold no state and query the platform when called.
 */
#include "clients/DeviceClient/DeviceClient.h"

#include <sys/utsname.h>

#include "platform/foundation/Device.h"

namespace kestrova {

std::string DeviceClient::industrialModelFromMachineField(std::span<const char> field) {
    std::string result;
    for (char byte : field)
        if (byte != 0) result.push_back(byte);
    return result;
}

DeviceClient DeviceClient::live() {
    return DeviceClient{
        .model = [] { return foundation::Device::model(); },
        .systemName = [] { return foundation::Device::systemName(); },
        .systemVersion = [] { return foundation::Device::systemVersion(); },
        .identifierForVendor = [] { return foundation::Device::identifierForVendor().value_or(foundation::UUID::random()); },
        .industrialModel =
            [] {
                // Zeroed first, so bytes that uname leaves unwritten stay zero. The helper drops
                // zeros and does not stop at the first one, so stray bytes after the terminator
                // would end up in the model.
                struct utsname info {};
                if (::uname(&info) != 0) return std::string();
                return industrialModelFromMachineField(std::span<const char>(info.machine, sizeof info.machine));
            },
    };
}

}  // namespace kestrova
