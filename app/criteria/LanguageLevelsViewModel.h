#pragma once
// The five levels of a spoken language, their texts, and the list from which one is picked (the
// add-or-edit screen shows it in its bottom sheet).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/SpeakLanguage.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// The localized text of a level (`SpeakLanguage.Level.displayValue`).
std::string displayValue(SpeakLanguage::Level level);
// The five levels, from elementary to native or bilingual.
const std::vector<SpeakLanguage::Level>& allLanguageLevels();

class LanguageLevelCellViewModel : public reactive::ObservableObject {
public:
    LanguageLevelCellViewModel(std::string displayValue, SpeakLanguage::Level level, bool isSelected,
                               reactive::PassthroughSubject<SpeakLanguage::Level> didSelectLevelSubject)
        : displayValue(std::move(displayValue)), level(level), isSelected(*this, isSelected),
          didSelectLevelSubject(std::move(didSelectLevelSubject)) {}

    std::string displayValue;
    SpeakLanguage::Level level;
    reactive::Published<bool> isSelected;
    reactive::PassthroughSubject<SpeakLanguage::Level> didSelectLevelSubject;
};

class LanguageLevelsViewModel : public reactive::ObservableObject {
public:
    // No row starts marked unless a level is given.
    explicit LanguageLevelsViewModel(std::optional<SpeakLanguage::Level> selectedLevel);

private:
    // Before the fields made from it.
    reactive::PassthroughSubject<SpeakLanguage::Level> subject_;

public:
    reactive::Published<std::vector<std::shared_ptr<LanguageLevelCellViewModel>>> levelsCellsViewModels;
    reactive::AnyPublisher<SpeakLanguage::Level, reactive::Never> didSelectLevel;

private:
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
