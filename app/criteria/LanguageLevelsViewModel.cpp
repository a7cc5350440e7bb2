/*
 * Supplies the levels' texts and order, and keeps the picked row marked. Taps from the rows arrive
 * on one subject, which feeds both the public didSelectLevel publisher and the model's own
 * subscription that updates the marks.
 */
#include "app/criteria/LanguageLevelsViewModel.h"

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using Level = SpeakLanguage::Level;

std::string displayValue(Level level) {
    switch (level) {
        case Level::elementary: return localized("language_level_elementary");
        case Level::limitedWorking: return localized("language_level_limited_working");
        case Level::professionalWorking: return localized("language_level_professional_working");
        case Level::fullProfessional: return localized("language_level_full_pofessional");
        case Level::nativeOrBilingual: return localized("language_level_native_or_bilingual");
    }
    // Reached only for a value outside the enumerators. A new level needs a case above and an
    // entry in allLanguageLevels, or it will have no text or no row.
    return {};
}

const std::vector<Level>& allLanguageLevels() {
    static const std::vector<Level> levels{Level::elementary, Level::limitedWorking, Level::professionalWorking,
                                           Level::fullProfessional, Level::nativeOrBilingual};
    return levels;
}

LanguageLevelsViewModel::LanguageLevelsViewModel(std::optional<Level> selectedLevel)
    : levelsCellsViewModels(*this), didSelectLevel(subject_.eraseToAnyPublisher()) {
    std::vector<std::shared_ptr<LanguageLevelCellViewModel>> rows;
    for (auto level : allLanguageLevels()) {
        // An empty optional equals no level, so nullopt gives every row false.
        rows.push_back(std::make_shared<LanguageLevelCellViewModel>(displayValue(level), level, selectedLevel == level, subject_));
    }
    levelsCellsViewModels.set(std::move(rows));
    // The mark follows the last tap; the rows live as long as this model.
    subject_
        .sink([this](Level level) {
            // Each row is set, not just the tapped one: going from elementary to limitedWorking
            // clears the first and marks the second, and tapping the marked row again leaves it
            // marked.
            for (const auto& row : levelsCellsViewModels.get()) row->isSelected.set(row->level == level);
        })
        .store(cancellables);
}

}  // namespace kestrova
