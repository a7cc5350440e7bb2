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

}  // namespace kestrova
