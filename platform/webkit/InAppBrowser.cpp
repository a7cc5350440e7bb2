#include "platform/webkit/InAppBrowser.h"

#include "platform/ui/SystemControllers.h"
#include "platform/webkit/WKWebView.h"

namespace webkit {

void installInAppBrowser() {
    ui::SFSafariViewController::setContentViewFactory([](const foundation::URL& url) -> std::shared_ptr<ui::UIView> {
        auto view = WKWebView::make(ui::CGRect{{0, 0}, ui::kDefaultScreenSize});
        view->load(URLRequest(url));
        return view;
    });
}

}  // namespace webkit
