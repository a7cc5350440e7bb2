#pragma once
// The system's own activities of the share sheet. When the user picks one that the sheet does not
// exclude, UIActivityViewController::complete carries it out before it goes away and reports: the
// performer installed for it gets the sheet's items as handed for that activity (an item source
// is asked for its item for it). The layer that owns the service installs the performer (the
// pasteboard's, the copy); an activity with none only reports.
#include <any>
#include <functional>
#include <string>
#include <vector>

namespace ui {

using SystemActivityPerformer = std::function<void(const std::vector<std::any>& items)>;
// A null performer removes the one installed.
void setSystemActivity(const std::string& activityType, SystemActivityPerformer performer);

}  // namespace ui
