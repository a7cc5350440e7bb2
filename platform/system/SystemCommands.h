#pragma once
// Driver commands that read what the recorded system services were told:
//
//   pasteboard     the general pasteboard's contents and change count
//   haptics        the haptic feedback so far, in order
//   reviews        the store review requests so far
//
// Linked as its own library (SystemServicesDriver) so the services do not depend on the driver.
namespace sysui {

void registerDriverCommands();

}  // namespace sysui
