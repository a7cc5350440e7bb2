/*
 * Flattens the ways of applying into one form with optional parts, and codes that form. Which
 * parts are filled tells the ways apart.
 */
#include "JobService/FastApply.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

FastApplyForm FastApplyForm::make(foundation::UUID jobAdId, const FastApplyFormat& format) {
    FastApplyForm form{jobAdId, {}, {}, {}};
    if (const auto* letter = std::get_if<FastApplyFormat::CoverLetter>(&format.value)) {
        form.fileName = letter->fileName;
        form.fileContent = letter->fileContent;
    } else {
        // With two alternatives, anything but a cover letter is text; a third would make std::get
        // throw here.
        form.coverLetterText = std::get<FastApplyFormat::Text>(format.value).text;
    }
    return form;
}

void FastApplyForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("jobAdId", jobAdId);
    // Empty parts are left out, so a two-click form encodes the ad's identifier alone.
    c.encodeIfPresent("fileName", fileName);
    c.encodeIfPresent("fileContent", fileContent);
    c.encodeIfPresent("coverLetterText", coverLetterText);
}

FastApplyForm FastApplyForm::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return FastApplyForm{c.decode<foundation::UUID>("jobAdId"), c.decodeIfPresent<std::string>("fileName"),
                         c.decodeIfPresent<std::string>("fileContent"), c.decodeIfPresent<std::string>("coverLetterText")};
}

}  // namespace kestrova
