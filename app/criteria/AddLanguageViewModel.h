#pragma once
// One screen to add a spoken language, or to change or delete one: a language from the search
// list, a level from the bottom sheet; every save sends the whole list of languages.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UserProfileService/SpeakLanguage.h"
#include "app/criteria/LanguageLevelsViewModel.h"
#include "app/criteria/SearchLanguageViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class AddLanguageViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<AddLanguageViewModel> {
public:
    // The choice being made.
    class State : public reactive::ObservableObject {
    public:
        State(std::optional<SpeakLanguage> languageToEdit, const std::vector<SpeakLanguage>& speakLanguages);

        reactive::Published<std::optional<SpeakLanguage::Level>> selectedLanguageLevel;
        reactive::Published<std::optional<LocalizedLanguage>> selectedLanguage;
        // The profile's other languages: all of them when adding, all but the edited one otherwise.
        const std::vector<SpeakLanguage> speakLanguages;
        const std::optional<SpeakLanguage> languageToEdit;

        std::string selectedLanguageName() const;
        bool canAddLanguage() const;
        bool hasChanges() const;
        struct LanguagesToSave {
            std::vector<SpeakLanguage> languages;
            bool alreadyAdded = false;
        };
        std::optional<LanguagesToSave> languagesToSave() const;
    };

    static std::shared_ptr<AddLanguageViewModel> make(std::optional<SpeakLanguage> languageToEdit,
                                                      std::vector<SpeakLanguage> speakLanguages);

    reactive::Published<std::shared_ptr<SearchLanguageViewModel>> searchLanguageViewModel;
    // Spelled as the platform spells it.
    reactive::Published<bool> bottomSheetIsVisbile;
    reactive::Published<std::shared_ptr<LanguageLevelsViewModel>> languageLevelsViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    reactive::Published<bool> isLoading;
    reactive::Published<std::shared_ptr<State>> state;
    std::string title;
    std::string languagePlaceholder;
    std::string levelPlaceholder;
    std::string nextStepButtonTitle;
    std::string languageLevelViewTitle;
    std::string navigationBarTitle;
    std::string doneButtonTitle;
    std::string deleteButtonTitle;

    void trackScreenViewed() const;
    void openLanguageSearch();
    // The next and done buttons: saves the choice unless it is incomplete or already listed.
    void submit();
    // Sends the whole list; also the delete button's action, with the other languages.
    void save(const std::vector<SpeakLanguage>& languages);

private:
    struct Token {};

public:
    AddLanguageViewModel(Token, std::optional<SpeakLanguage> languageToEdit, const std::vector<SpeakLanguage>& speakLanguages);

private:
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
