#pragma once
// The searchable list of every language the device can name, from which the student picks one.
// It only publishes the choice; its presenter closes it.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// A language code with its name in a locale (`Locale.LocalizedLanguage`).
struct LocalizedLanguage {
    std::string code;
    std::string localized;
    bool operator==(const LocalizedLanguage&) const = default;
};

// Every two-letter language code the locale can name, in the platform's order, unsorted.
std::vector<LocalizedLanguage> localizedLanguages(const foundation::Locale& locale);

// One row of the list.
struct LanguageViewModel {
    std::string id;  // code, "_", name
    std::string code;
    std::string displayLanguageName;
    LocalizedLanguage localizedLanguage;
    bool operator==(const LanguageViewModel&) const = default;
};

class SearchLanguageViewModel : public reactive::ObservableObject {
public:
    // Names the languages in the environment's locale.
    SearchLanguageViewModel();

    reactive::Published<std::string> searchText;
    reactive::Published<std::vector<LanguageViewModel>> searchResult;
    reactive::Published<std::optional<LocalizedLanguage>> selectedLanguage;
    const foundation::UUID id = foundation::UUID();
    std::string title;
    std::string cancelButtonTitle;
    std::string placeholder;

    // The rows whose name contains the text, letter case set aside by Unicode case folding in the
    // locale the names are in (a Greek "αγγλ" finds "Αγγλικά"), accents kept; all rows for no text.
    static std::vector<LanguageViewModel> filter(const std::vector<LanguageViewModel>& rows, const std::string& text,
                                                 const foundation::Locale& locale);

private:
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
