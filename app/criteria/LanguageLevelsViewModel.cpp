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
        rows.push_back(std::make_shared<LanguageLevelCellViewModel>(displayValue(level), level, selectedLevel == level, subject_));
    }
    levelsCellsViewModels.set(std::move(rows));
    // The mark follows the last tap; the rows live as long as this model.
    subject_
        .sink([this](Level level) {
            for (const auto& row : levelsCellsViewModels.get()) row->isSelected.set(row->level == level);
        })
        .store(cancellables);
}

views::Node LanguageLevelCellView::body() const {
    using namespace views;
    auto row = viewModel.get();
    std::vector<Node> label{TextVerbatim(row->displayValue)
                                .foregroundColor(lumaform::designColor(7))
                                .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                                .multilineTextAlignment(Alignment::leading),
                            Spacer()};
    if (row->isSelected.get()) {
        label.push_back(lumaform::image(lumaform::LumaformImage(23), ui::CGSize{24, 24}).foregroundColor(lumaform::designColor(0)));
    }
    std::weak_ptr<LanguageLevelCellViewModel> weak = row;
    Node button = Button(HStack(Alignment::center, 0, std::move(label))
                             .padding(EdgeInsets{12, lumaform::LumaformConstant::defaultPadding, 12, 12}),
                         [weak] {
                             if (auto self = weak.lock()) self->didSelectLevelSubject.send(self->level);
                         });
    return row->isSelected.get() ? button.accessibilityAddTraits("isSelected") : button;
}

views::Node LanguageLevelsView::body() const {
    using namespace views;
    std::vector<Node> rows;
    for (const auto& row : viewModel.get()->levelsCellsViewModels.get()) rows.push_back(Node(LanguageLevelCellView{row}));
    return VStack(Alignment::center, 0, std::move(rows));
}

}  // namespace kestrova
