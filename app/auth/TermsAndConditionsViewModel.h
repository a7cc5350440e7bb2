#pragma once
// The acceptance line of the platform's terms (the label of the sign-up form's terms toggle): one
// sentence in which the members' terms and the privacy policy are links. A tapped link is
// published, never opened here: whoever subscribes decides what to show.
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Binding.h"
#include "platform/views/Node.h"

namespace kestrova {

class TermsAndConditionsViewModel {
public:
    // Reads the current language's texts once: a later change of language needs a new model.
    TermsAndConditionsViewModel();

    std::string text;
    // Both links, or none when the sentence lacks either phrase. Ranges count UTF-16 code units.
    std::vector<std::pair<std::string, lumaform::TextRange>> links;
    reactive::PassthroughSubject<foundation::URL, reactive::Never> urlToOpenSubject;
    reactive::AnyPublisher<foundation::URL, reactive::Never> urlToOpen;
};

// The first case-insensitive occurrence of the phrase in the text, in UTF-16 code units.
std::optional<lumaform::TextRange> findCaseInsensitive(const std::string& text, const std::string& phrase);

struct TermsAndConditionsView {
    std::shared_ptr<TermsAndConditionsViewModel> viewModel;
    // Owned by the host, which sizes the toggle carrying this text; it only ever grows.
    views::Binding<double> desiredHeight;

    views::Node body() const;

    // The sentence (body-small, weight 2, design colour 7) with each link heavier over its range.
    static lumaform::AttributedText makeAttributedText(const TermsAndConditionsViewModel& viewModel);
    // A measured height raises the binding, later on the main queue, when it is greater than its
    // value; a smaller one changes nothing.
    static void reportHeight(views::Binding<double> desiredHeight, double measured);
};

}  // namespace kestrova
