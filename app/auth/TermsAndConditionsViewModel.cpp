#include "app/auth/TermsAndConditionsViewModel.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>

#include "app/auth/WebSiteLinks.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Design.h"

namespace kestrova {

std::optional<lumaform::TextRange> findCaseInsensitive(const std::string& text, const std::string& phrase) {
    const icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(text);
    const icu::UnicodeString needle = icu::UnicodeString::fromUTF8(phrase);
    if (needle.isEmpty() || needle.length() > haystack.length()) return std::nullopt;
    for (int32_t i = 0; i + needle.length() <= haystack.length(); ++i) {
        if (haystack.caseCompare(i, needle.length(), needle, U_FOLD_CASE_DEFAULT) == 0) {
            return lumaform::TextRange{static_cast<size_t>(i), static_cast<size_t>(needle.length())};
        }
    }
    return std::nullopt;
}

TermsAndConditionsViewModel::TermsAndConditionsViewModel() : urlToOpen(urlToOpenSubject.eraseToAnyPublisher()) {
    const auto& localization = *AppEnvironment::current().localization;
    text = localization.localize("signup_terms_and_condition_message");
    const auto first = findCaseInsensitive(text, localization.localize("signup_terms_and_condition_link_matching_one"));
    const auto second = findCaseInsensitive(text, localization.localize("signup_terms_and_condition_link_matching_two"));
    // One phrase alone links nothing.
    if (first && second) {
        links = {{webSitePage("/about/terms-for-members"), *first}, {webSitePage("/about/privacy-policy"), *second}};
    }
}

namespace {

// The text view's side: its text and a link tap turned into a published address.
class TermsTextViewModel : public lumaform::TextViewWithLinkViewModelType {
public:
    explicit TermsTextViewModel(std::shared_ptr<TermsAndConditionsViewModel> model) : model_(std::move(model)) {}
    lumaform::AttributedText attributedText() const override { return TermsAndConditionsView::makeAttributedText(*model_); }
    void open(const std::string& url) override {
        if (auto parsed = foundation::URL::fromString(url)) model_->urlToOpenSubject.send(*parsed);
    }

private:
    std::shared_ptr<TermsAndConditionsViewModel> model_;
};

}  // namespace

lumaform::AttributedText TermsAndConditionsView::makeAttributedText(const TermsAndConditionsViewModel& viewModel) {
    lumaform::AttributedText text(viewModel.text,
                                  {.font = lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)),
                                   .color = lumaform::LumaformColor(7),
                                   .link = std::nullopt});
    for (const auto& [address, range] : viewModel.links) {
        text.addAttributes({.font = lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4)),
                            .color = lumaform::LumaformColor(0),
                            .link = address},
                           range);
    }
    return text;
}

void TermsAndConditionsView::reportHeight(views::Binding<double> desiredHeight, double measured) {
    const double height = std::ceil(measured);
    if (height <= desiredHeight.get()) return;
    // Never within the update that measured it.
    dispatch::DispatchQueue::main().async([desiredHeight, height] {
        if (height > desiredHeight.get()) desiredHeight.set(height);
    });
}

views::Node TermsAndConditionsView::body() const {
    return lumaform::TextViewWithLinkView(std::make_shared<TermsTextViewModel>(viewModel));
}

}  // namespace kestrova
