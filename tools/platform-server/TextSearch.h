#pragma once
// How every search of the seeded data compares what a person typed with a name or a title: letter
// case set aside by Unicode case folding, in every script ("école" finds "École Centrale", "σοφία"
// finds "ΣΟΦΊΑ", "москва" finds "МОСКВА"), accents kept ("ecole" does not find "École"), and the
// composed and decomposed spellings of one letter taken as the same. The app's own searches compare
// text the same way, so a search answers alike whether the phone or the platform filters.
#include <string>
#include <string_view>

namespace platformserver {

class TextSearch {
public:
    explicit TextSearch(std::string_view wanted);

    // True when nothing was asked for: then every text matches.
    bool empty() const { return folded_.empty(); }
    // Whether the text holds what was asked for.
    bool foundIn(std::string_view text) const;

private:
    // The form both sides are compared in, as UTF-8.
    static std::string folded(std::string_view text);

    std::string folded_;
};

}  // namespace platformserver
