#pragma once
// Facts of the device, behind closures so tests and previews can replace them.
#include <functional>
#include <span>
#include <string>

#include "platform/foundation/UUID.h"

namespace kestrova {

struct DeviceClient {
    std::function<std::string()> model;
    std::function<std::string()> systemName;
    std::function<std::string()> systemVersion;
    std::function<foundation::UUID()> identifierForVendor;
    std::function<std::string()> industrialModel;

    // Asks the machine again at each call. Without a stored vendor identifier (the home folder
    // cannot be written), a new random one is made at each call and never kept.
    static DeviceClient live();

    // The hardware model from a machine-name field: every byte that is not zero, in order.
    static std::string industrialModelFromMachineField(std::span<const char> field);
};

}  // namespace kestrova
