/*
 * Builds the text and bar contents of the two walkthrough pages. Both go through emphasized, which
 * looks up localized phrases inside the localized description and marks them, so a phrase must
 * match its description's wording exactly to stand out.
 */
#include "app/jobdetails/WalkthroughStepViewModel.h"

#include <initializer_list>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

// The description in body text of colour 7; each phrase found in it (its first occurrence,
// literally) takes the bold weight and keeps the colour. A phrase a translation lacks is skipped.
ui::NSAttributedString emphasized(const char* descriptionKey, std::initializer_list<const char*> phraseKeys) {
    auto base = lumaform::uiTextAttributes(lumaform::Typography::body, lumaform::FontWeight(2));
    base[ui::NSForegroundColorAttributeName] = lumaform::uiColor(7).name;
    ui::NSAttributedString message(localized(descriptionKey), base);
    const auto bold = lumaform::uiTextAttributes(lumaform::Typography::body, lumaform::FontWeight(5));
    for (const char* key : phraseKeys) {
        const auto phrase = localized(key);
        // An empty phrase would be found at position 0 and add a run of no length.
        if (phrase.empty()) continue;
        const auto at = message.string.find(phrase);
        if (at == std::string::npos) continue;
        // Range positions count the string's bytes. In "Save this job", the phrase "job" is found
        // at 10 and gives the range 10, 3.
        message.addAttribute(ui::NSFontAttributeName, bold.at(ui::NSFontAttributeName), {at, phrase.size()});
    }
    return message;
}

}  // namespace

WalkthroughStepViewModel WalkthroughStepViewModel::saveJob() {
    auto message = emphasized("walkthrough_save_job_description", {"walkthrough_save_job_description_emphasize_save",
                                                                    "walkthrough_save_job_description_emphasize_platform"});
    return {localized("walkthrough_save_job_title"), std::move(message),
            {KestrovaAnimation::like, lumaform::LumaformImage(100)}};
}

WalkthroughStepViewModel WalkthroughStepViewModel::shareJob() {
    auto message = emphasized("walkthrough_share_job_description", {"walkthrough_share_job_description_emphasize_mail"});
    // The reverse of saveJob: here the like side is still and the share side moves.
    return {localized("walkthrough_share_job_title"), std::move(message),
            {lumaform::LumaformImage(54), KestrovaAnimation::share}};
}

}  // namespace kestrova
