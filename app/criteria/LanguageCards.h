#pragma once
// The spoken languages shown two ways: the profile's read-only languages card with its edit
// button, and the tappable row of each language in the languages list.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UserProfileService/SpeakLanguage.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Node.h"

namespace kestrova {

// A snapshot of the profile's languages: its owner builds a new one when they change.
class ProfileLanguageCardViewModel : public reactive::ObservableObject {
public:
    struct Language {
        std::string language;
        std::string level;
        bool operator==(const Language&) const = default;
    };

    // `navigation` is what the edit button does: the profile screen sends its "language"
    // information category through it (the card lives below the profile and cannot name it).
    // Languages the environment's locale cannot name are left out.
    ProfileLanguageCardViewModel(const std::vector<SpeakLanguage>& languages, std::function<void()> navigation);

    std::string cardTitle;
    std::string editButtonTitle;
    std::vector<Language> languages;
    std::function<void()> navigation;

    void edit() const;
};

struct ProfileLanguageCardView {
    std::shared_ptr<ProfileLanguageCardViewModel> viewModel;
    views::Node body() const;
};

// One row of the languages list.
struct LanguageCardViewModel {
    std::string name;   // empty when the locale has no name for the code
    std::string level;  // the level's text
    std::string status; // says the row is being saved while its save is on its way; else empty
    // The row's identity: the code and the level, which no two rows share (two codes without a
    // name would otherwise read alike).
    std::string id;
    SpeakLanguage speakLanguage;
    reactive::PassthroughSubject<SpeakLanguage> didSelectLanguageSubject;

    // The row of a profile language, named in the environment's locale.
    static LanguageCardViewModel make(const SpeakLanguage& language, reactive::PassthroughSubject<SpeakLanguage> subject,
                                      bool beingSaved = false);
};

struct LanguageCardView {
    LanguageCardViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
