/*
 * Picks between an asynchronous image and a bundled placeholder, which also stands in for every
 * load phase other than success.
 */
#include "app/ui/RemoteLogo.h"

#include "app/ui/WebAddress.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Node.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node remoteLogo(const std::optional<foundation::URL>& url, const std::string& placeholder) {
    // Captures the name by value, because the phase closure can run after this function has
    // returned.
    auto fallback = [placeholder] { return views::Image(placeholder).resizable(); };
    if (!url || !isWebPageAddress(*url)) return fallback();
    return views::AsyncImage(url->absoluteString(), [fallback](const views::AsyncImagePhase& phase) {
        return phase.kind == views::AsyncImagePhase::Kind::success ? phase.image.resizable() : fallback();
    });
}

}  // namespace kestrova
