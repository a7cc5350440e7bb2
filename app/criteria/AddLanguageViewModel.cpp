/*
 * Holds the choice made on one language screen and turns it into a change of the profile's
 * language list. Picks from the level sheet and the search sheet arrive through subscriptions and
 * are written into State. submit() asks State for the resulting list, and save() compares it with
 * the list the screen was opened on and hands the difference to criteria_detail::saveLanguages.
 * isLoading is true from the start of a save until its last callback, and didSaveSubject fires
 * only on success. Instances come from make(), which also connects the level sheet.
 */
#include "app/criteria/AddLanguageViewModel.h"

#include <algorithm>

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/ui/ErrorBanner.h"

namespace kestrova {


namespace {

std::vector<SpeakLanguage> withoutEdited(const std::optional<SpeakLanguage>& edited, std::vector<SpeakLanguage> languages) {
    // Removes what equals the edited language as a whole, by SpeakLanguage's own comparison; with
    // nothing edited the list passes through unchanged.
    if (edited) std::erase(languages, *edited);
    return languages;
}

}  // namespace

// The order of the members matters here: speakLanguages is declared before languageToEdit, so
// withoutEdited reads edited before it is moved from. Swapping the declarations would filter by a
// moved-from value. The body reads the member, not the parameter, for the same reason.
AddLanguageViewModel::State::State(std::optional<SpeakLanguage> edited, const std::vector<SpeakLanguage>& languages)
    : selectedLanguageLevel(*this, std::nullopt),
      selectedLanguage(*this, std::nullopt),
      speakLanguages(withoutEdited(edited, languages)),
      languageToEdit(std::move(edited)) {
    if (!languageToEdit) return;
    selectedLanguageLevel.set(languageToEdit->level);
    // When the locale has no name for the code, the language stays unset, though the level is
    // already filled in.
    if (auto name = AppEnvironment::current().locale.localizedStringForLanguageCode(languageToEdit->code)) {
        selectedLanguage.set(LocalizedLanguage{languageToEdit->code, *name});
    }
}

std::string AddLanguageViewModel::State::selectedLanguageName() const {
    return selectedLanguage.get() ? selectedLanguage.get()->localized : std::string();
}

bool AddLanguageViewModel::State::canAddLanguage() const {
    // Always false while editing: that mode saves through the done button, which hasChanges()
    // governs.
    return selectedLanguageLevel->has_value() && selectedLanguage->has_value() && !languageToEdit;
}

bool AddLanguageViewModel::State::hasChanges() const {
    if (!languageToEdit) return false;
    const auto& language = selectedLanguage.get();
    const auto& level = selectedLanguageLevel.get();
    // Compares code and level only; the localized name plays no part. A missing language or level
    // counts as a change too.
    return !language || language->code != languageToEdit->code || !level || *level != languageToEdit->level;
}

std::optional<AddLanguageViewModel::State::LanguagesToSave> AddLanguageViewModel::State::languagesToSave() const {
    const auto& language = selectedLanguage.get();
    const auto& level = selectedLanguageLevel.get();
    // An incomplete choice gives no list at all, which submit() takes as nothing to do.
    if (!language || !level) return std::nullopt;
    LanguagesToSave result{speakLanguages, false};
    result.languages.push_back(SpeakLanguage{language->code, *level});
    // Matches by code alone, so a listed language at another level still counts as already added.
    // The edited language is not in speakLanguages: opened on en and fr to edit fr, a new level
    // for fr passes, while switching fr to en is reported.
    result.alreadyAdded = std::any_of(speakLanguages.begin(), speakLanguages.end(),
                                      [&](const SpeakLanguage& spoken) { return spoken.code == language->code; });
    return result;
}

// languageToEdit is copied into State, not moved, because navigationBarTitle reads it further
// down. didSave is built from didSaveSubject, which must stay declared before it.
AddLanguageViewModel::AddLanguageViewModel(Token, std::optional<SpeakLanguage> languageToEdit, const std::vector<SpeakLanguage>& speakLanguages)
    : searchLanguageViewModel(*this, nullptr),
      bottomSheetIsVisbile(*this, false),
      languageLevelsViewModel(*this, std::make_shared<LanguageLevelsViewModel>(std::nullopt)),
      alertBannerViewModel(*this, std::nullopt),
      isLoading(*this, false),
      state(*this, std::make_shared<State>(languageToEdit, speakLanguages)),
      didSave(didSaveSubject.eraseToAnyPublisher()),
      title(localized("languages_view_title")),
      languagePlaceholder(localized("language_placeholder")),
      levelPlaceholder(localized("language_level_placeholder")),
      nextStepButtonTitle(localized("next_step_button_title")),
      languageLevelViewTitle(localized("language_level_view_title")),
      navigationBarTitle(languageToEdit ? localized("edit_language_view_title") : std::string()),
      doneButtonTitle(localized("done_button_title")),
      deleteButtonTitle(localized("delete_language_button_title")) {}

std::shared_ptr<AddLanguageViewModel> AddLanguageViewModel::make(std::optional<SpeakLanguage> languageToEdit,
                                                                 std::vector<SpeakLanguage> speakLanguages) {
    auto model = std::make_shared<AddLanguageViewModel>(Token{}, std::move(languageToEdit), speakLanguages);
    // Connected here and not in the constructor, because a weak pointer to the model exists only
    // once a shared_ptr owns it. The subscription is stored in the model itself, so a strong
    // capture would keep the model alive through its own member.
    std::weak_ptr<AddLanguageViewModel> weak = model;
    model->languageLevelsViewModel.get()
        ->didSelectLevel
        .sink([weak](SpeakLanguage::Level level) {
            auto self = weak.lock();
            if (!self) return;
            self->state.get()->selectedLanguageLevel.set(level);
            // Picking a level also closes the sheet.
            self->bottomSheetIsVisbile.set(false);
        })
        .store(model->cancellables);
    return model;
}

void AddLanguageViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed(state.get()->languageToEdit ? "edit_existing_language" : "add_new_language",
                                                 std::nullopt, std::nullopt));
}

void AddLanguageViewModel::openLanguageSearch() {
    auto search = std::make_shared<SearchLanguageViewModel>();
    std::weak_ptr<AddLanguageViewModel> weak = weak_from_this();
    search->selectedLanguage.publisher()
        .sink([weak](const std::optional<LocalizedLanguage>& language) {
            auto self = weak.lock();
            // An empty value is no choice yet and must not close the sheet or wipe a language
            // chosen earlier.
            if (!self || !language) return;
            self->state.get()->selectedLanguage.set(*language);
            // Clearing the field closes the sheet. Each opening starts with a fresh search model.
            self->searchLanguageViewModel.set(nullptr);
        })
        .store(cancellables);
    // Set last, so the subscription is in place before the sheet can offer a choice.
    searchLanguageViewModel.set(search);
}

void AddLanguageViewModel::submit() {
    auto toSave = state.get()->languagesToSave();
    if (!toSave) return;
    if (toSave->alreadyAdded) {
        // Stops before save(), so nothing is sent and isLoading stays untouched.
        alertBannerViewModel.set(errorBannerFor("language_already_added_error_message"));
        return;
    }
    save(toSave->languages);
}

void AddLanguageViewModel::save(const std::vector<SpeakLanguage>& languages) {
    if (isLoading.get()) return;  // one save at a time
    // A banner left from an earlier attempt goes before the new one starts.
    alertBannerViewModel.set(std::nullopt);
    isLoading.set(true);
    std::weak_ptr<AddLanguageViewModel> weak = weak_from_this();
    const auto& current = *state.get();
    const bool adding = !current.languageToEdit;
    // What this screen changes in the list it was opened on, applied to the list as it stands when
    // the save leaves: a save of another screen on its way meanwhile is kept.
    std::vector<std::string> removed;
    // The edited code is removed even when it is kept with a new level, since the new entry comes
    // back through added. Changing the level of fr gives removed {fr} and added {fr at the new
    // level}; deleting it gives removed {fr} and nothing added.
    if (current.languageToEdit) removed.push_back(current.languageToEdit->code);
    // Finds nothing for submit() or the delete button, whose lists contain all the others; it
    // covers a caller that leaves one of them out.
    for (const auto& spoken : current.speakLanguages) {
        if (std::find(languages.begin(), languages.end(), spoken) == languages.end()) removed.push_back(spoken.code);
    }
    std::vector<SpeakLanguage> added;
    for (const auto& language : languages) {
        const auto& others = current.speakLanguages;
        if (std::find(others.begin(), others.end(), language) == others.end()) added.push_back(language);
    }
    criteria_detail::saveLanguages(
        [removed, added](std::vector<SpeakLanguage>& list) {
            // Codes about to be added are erased as well, so a language that entered the list
            // meanwhile is replaced, not listed twice. Opened on en and fr to turn fr into es,
            // with de added elsewhere since, the list en, fr, de becomes en, de, es. Applying the
            // change again to its own result leaves the same list.
            const auto removedOrAdded = [&](const SpeakLanguage& spoken) {
                return std::find(removed.begin(), removed.end(), spoken.code) != removed.end() ||
                       std::any_of(added.begin(), added.end(), [&](const SpeakLanguage& a) { return a.code == spoken.code; });
            };
            std::erase_if(list, removedOrAdded);
            list.insert(list.end(), added.begin(), added.end());
        },
        [weak, adding](const UserProfile&) {
            // The screen may be gone when the answer comes: then no one is told to close, but the
            // event is still tracked. That is why adding is captured by value and not read from
            // the model. Edits and deletions send no such event.
            if (auto self = weak.lock()) self->didSaveSubject.send(reactive::Unit{});
            const auto& analytics = AppEnvironment::current().analytics;
            if (adding) analytics->track(TrackingEvent::newLanguageSuccessfullyAdded());
        },
        [weak](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->alertBannerViewModel.set(technicalErrorBanner());
            // Cleared whether or not the save failed, so the pickers and buttons work again and
            // another try is possible.
            self->isLoading.set(false);
        },
        WritesOnTheirWay::Telling::byScreen("refused_languages_message", "AddLanguageViewModel", "Languages", weak));
}

}  // namespace kestrova
