#pragma once
// The student-support e-mail address that the help button and the settings' contact row write
// to: the deployment setting "support.email", else the platform's own address.
#include <string>

namespace kestrova {

std::string supportEmailAddress();

}  // namespace kestrova
