#include "app/apply/ApplicationCongratulationViewModel.h"

#include "app/shell/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"

namespace kestrova {

namespace {

// UTF-16 code units in the first `end` bytes of a UTF-8 text, as attributed ranges count.
size_t utf16Units(const std::string& text, size_t end) {
    size_t units = 0;
    for (size_t i = 0; i < end && i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += width == 4 ? 2 : 1;
        i += width;
    }
    return units;
}

}  // namespace

ApplicationCongratulationViewModel::ApplicationCongratulationViewModel(bool applyType) {
    didFinish = didFinishSubject.eraseToAnyPublisher();
    const auto& localization = *AppEnvironment::current().localization;
    title = localization.localize(applyType ? "job_simplified_application_congratulation_view_title"
                                            : "job_application_with_cv_congratulation_view_title");
    subtitle = localization.localize("job_application_congratulation_confirmation_title");
    buttonTitle = localization.localize("job_application_congratulation_close_button_title");

    const std::string text = localization.localize("job_application_congratulation_description");
    const std::string emphasized = localization.localize("job_application_congratulation_description_emphasized_saved");
    description = lumaform::AttributedText(
        text, {lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)), std::nullopt, std::nullopt});
    const auto found = emphasized.empty() ? std::string::npos : text.find(emphasized);
    if (found == std::string::npos) return;
    const size_t location = utf16Units(text, found);
    description.addAttributes({lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)), std::nullopt, std::nullopt},
                              {location, utf16Units(text, found + emphasized.size()) - location});
}

}  // namespace kestrova
