#pragma once
// The page model of an HTML fragment. (The HTML views of this folder's second half own it; this
// is the part the foldable description model builds.)
#include <string>

#include "Analytics/ContentContext.h"

namespace kestrova {

class HTMLRenderViewModel {
public:
    // Never fails: the fragment is kept as given, with the context of what it describes.
    HTMLRenderViewModel(std::string html, ContentContext trackingContext)
        : html(std::move(html)), trackingContext(std::move(trackingContext)) {}

    const std::string html;
    const ContentContext trackingContext;
};

}  // namespace kestrova
