#include "tools/platform-server/TextSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace platformserver {

namespace {

icu::UnicodeString normalized(const icu::UnicodeString& text, bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* form =
        composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return text;
    auto out = form->normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

}  // namespace

std::string TextSearch::folded(std::string_view text) {
    // Folding works on decomposed text (a capital with its accent folds as its base letter and the
    // mark), and the result is composed again: an accented letter is then one character, which a
    // search for its bare base letter does not match. Bytes that are not UTF-8 become U+FFFD.
    auto unicode = normalized(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), false);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    normalized(unicode, true).toUTF8String(out);
    return out;
}

TextSearch::TextSearch(std::string_view wanted) : folded_(folded(wanted)) {}

bool TextSearch::foundIn(std::string_view text) const {
    // UTF-8 is self-synchronising: a byte match of two composed, folded texts is a match of whole characters.
    return folded(text).find(folded_) != std::string::npos;
}

}  // namespace platformserver
