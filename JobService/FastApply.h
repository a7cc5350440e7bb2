#pragma once
// How a student applies inside the app, and the one body all three ways send.
#include <optional>
#include <string>
#include <variant>

#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct FastApplyFormat {
    struct CoverLetter {
        std::string fileName;
        std::string fileContent;  // Base64 already
    };
    struct Text {
        std::string text;
    };
    std::variant<CoverLetter, Text> value;

    static FastApplyFormat coverLetter(std::string fileName, std::string fileContent) {
        return FastApplyFormat{CoverLetter{std::move(fileName), std::move(fileContent)}};
    }
    static FastApplyFormat text(std::string text) { return FastApplyFormat{Text{std::move(text)}}; }
};

struct FastApplyForm {
    foundation::UUID jobAdId;
    std::optional<std::string> fileName;
    std::optional<std::string> fileContent;
    std::optional<std::string> coverLetterText;

    static FastApplyForm make(foundation::UUID jobAdId, const FastApplyFormat& format);
    // Two-click apply: the ad alone.
    static FastApplyForm twoClicks(foundation::UUID jobAdId) { return FastApplyForm{jobAdId, {}, {}, {}}; }

    // Whether the form carries nothing but the ad: what a read of the ad shows applied to is then
    // all it sent.
    bool carriesTheAdAlone() const { return !fileName && !fileContent && !coverLetterText; }

    void encode(coding::Encoder& encoder) const;
    // As the platform shows an application it holds (with the pipeline's snake-case keys).
    static FastApplyForm decode(const coding::Decoder& decoder);
    bool operator==(const FastApplyForm&) const = default;
};

}  // namespace kestrova
