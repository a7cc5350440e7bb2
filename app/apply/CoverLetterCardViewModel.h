#pragma once
// The one-row card of the picked cover letter, or the invitation to add one. A value: a new pick is
// shown by a new card (with a new subject). A tap announces the choice; asking for an upload is tracked.
#include <optional>
#include <string>

#include "app/apply/DocumentData.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

struct CoverLetterCardViewModel {
    struct SelectionType {
        enum class Kind { preview, upload };
        Kind kind = Kind::upload;
        std::optional<foundation::URL> url;  // preview: the picked local file

        static SelectionType preview(foundation::URL url) { return {Kind::preview, std::move(url)}; }
        static SelectionType upload() { return {}; }
        bool operator==(const SelectionType&) const = default;
    };

    explicit CoverLetterCardViewModel(const std::optional<DocumentData>& document);

    std::string title;
    std::string subtitle;
    std::optional<std::string> iconName;
    std::string displayCoverLetterButtonTitle;
    reactive::AnyPublisher<SelectionType, reactive::Never> didSelect;
    reactive::PassthroughSubject<SelectionType, reactive::Never> didSelectSubject;
    SelectionType selectionType;

    // Sends the selection type; an upload request is then tracked, once the owner has reacted.
    void select() const;
};

}  // namespace kestrova
