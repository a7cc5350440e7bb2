#pragma once
// The settings screen: the legal pages, the data-sharing consent, the contact address and the
// account deletion, above the logout button. Deleting asks first, on the screen itself; the
// coordinator handles every other row.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/SettingsRubric.h"
#include "app/ui/AlertViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/State.h"

namespace kestrova {

class SettingsViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<SettingsViewModel> {
private:
    // First: the publisher made from it is built in the member list.
    reactive::PassthroughSubject<SettingsRubric> rubricSubject_;

public:
    static std::shared_ptr<SettingsViewModel> make();

    reactive::Published<bool> isLoading;
    reactive::Published<std::optional<AlertViewModel>> alertViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    std::string title;
    std::string logoutButtonTitle;
    std::vector<SettingsCellViewModel> rubricItems;
    // Every tapped row but the account deletion, on the main queue.
    reactive::AnyPublisher<SettingsRubric, reactive::Never> navigation;

    // The confirmed deletion: the account goes on the server, then the app logs out. A second
    // confirmation while one runs does nothing; the request runs to its end whatever becomes of
    // the screen.
    void deleteAccount();
    // Posts "logout"; the main coordinator does the rest.
    void logout() const;
    void trackScreenViewed() const;

private:
    struct Token {};

public:
    explicit SettingsViewModel(Token);

private:
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
