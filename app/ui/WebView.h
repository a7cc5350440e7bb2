#pragma once
// The in-app browser component: a declarative view hosting a web view that loads either a remote
// page, with the user's session cookies and the app's user agent, or a file on the device.
// What it shows is fixed when its web view is made; a new page needs a new view identity.
#include <memory>

#include "platform/foundation/URL.h"

namespace views {
class Node;
}
namespace webkit {
class WKWebView;
}

namespace kestrova {

class WebViewModel {
public:
    struct RequestType {
        enum class Kind { web, localeFile };
        Kind kind = Kind::web;
        foundation::URL url;

        // A remote page, loaded over the network with the user's cookies.
        static RequestType web(foundation::URL url) { return {Kind::web, std::move(url)}; }
        // A file URL on the device.
        static RequestType localeFile(foundation::URL url) { return {Kind::localeFile, std::move(url)}; }
    };

    explicit WebViewModel(RequestType request) : request(std::move(request)) {}

    const RequestType request;
};

struct WebView {
    std::shared_ptr<WebViewModel> viewModel;

    views::Node body() const;

    // The make step of the wrapped web view: configures it and starts the load, once.
    static std::shared_ptr<webkit::WKWebView> makeWebView(const WebViewModel& viewModel);
};

}  // namespace kestrova
