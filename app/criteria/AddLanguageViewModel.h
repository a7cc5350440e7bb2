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
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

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
    // One value when this screen's own save is answered, once the answered profile is in the
    // session: what closes the screen (a profile change from elsewhere does not).
    reactive::PassthroughSubject<reactive::Unit> didSaveSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didSave;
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
    // Saves the list as this screen would have it (the whole list of languages); also the delete
    // button's action, with the other languages. What differs from the list the screen was opened
    // on is what is saved, on top of the saves still on their way.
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
