#pragma once
// The one-row card of the signed-in student's resume, or the invitation to add one. A value: a
// change of resume is shown by a new card (with a new subject). Tapping only announces the choice.
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

struct ResumeCardViewModel {
    struct SelectionType {
        enum class Kind { preview, upload };
        Kind kind = Kind::upload;
        std::optional<foundation::URL> url;  // preview: the stored resume's

        static SelectionType preview(foundation::URL url) { return {Kind::preview, std::move(url)}; }
        static SelectionType upload() { return {}; }
        bool operator==(const SelectionType&) const = default;
    };

    explicit ResumeCardViewModel(const std::optional<Resume>& resume);

    std::optional<std::string> iconName;
    std::string title;
    std::string subtitle;
    std::string displayCvButtonTitle;
    reactive::AnyPublisher<SelectionType, reactive::Never> didSelect;
    reactive::PassthroughSubject<SelectionType, reactive::Never> didSelectSubject;
    SelectionType selectionType;

    // The card's one action: sends its selection type.
    void select() const { didSelectSubject.send(selectionType); }
};

}  // namespace kestrova
