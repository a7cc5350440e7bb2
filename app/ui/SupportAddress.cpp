/*
 * Looks the setting up on each call and treats an empty value like a missing one.
 */
#include "app/ui/SupportAddress.h"

#include "clients/Configuration/DeploymentSettings.h"

namespace kestrova {

std::string supportEmailAddress() {
    auto address = DeploymentSettings::shared().value("support.email").value_or("");
    return address.empty() ? std::string("student-support@kestrova.com") : address;
}

}  // namespace kestrova
