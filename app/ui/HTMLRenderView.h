#pragma once
// An HTML description inside a screen that scrolls as a whole: the page of an
// `HTMLRenderViewModel` in a transparent web view framed to its measured content height, or the
// placeholder text while the screen is redacted as a placeholder.
#include <memory>

#include "app/ui/HTMLRenderViewModel.h"
#include "platform/views/Binding.h"
#include "platform/views/State.h"
#include "platform/webkit/WKNavigation.h"

namespace views {
class Node;
}

namespace kestrova {

// The web view wrapper: made once per identity, loads the page once, writes the measured
// height into `desiredHeight` after every finished navigation.
struct WebViewHTMLRenderView {
    std::shared_ptr<HTMLRenderViewModel> viewModel;
    views::Binding<double> desiredHeight;

    // The web view's navigation delegate; lives as long as the web view.
    class Coordinator : public webkit::WKNavigationDelegate {
    public:
        Coordinator(std::shared_ptr<HTMLRenderViewModel> viewModel, views::Binding<double> heightBinding)
            : viewModel(std::move(viewModel)), heightBinding(std::move(heightBinding)) {}

        void didFinish(webkit::WKWebView& webView, const webkit::WKNavigation& navigation) override;
        void decidePolicyFor(webkit::WKWebView& webView, const webkit::WKNavigationAction& action,
                             DecisionHandler decisionHandler) override;

        const std::shared_ptr<HTMLRenderViewModel> viewModel;
        const views::Binding<double> heightBinding;
    };

    views::Node body() const;
};

struct HTMLRenderView {
    explicit HTMLRenderView(std::shared_ptr<HTMLRenderViewModel> viewModel) : viewModel(std::move(viewModel)) {}

    std::shared_ptr<HTMLRenderViewModel> viewModel;
    views::State<double> descriptionHeight{0.0};
    views::Environment<views::RedactionReasons> redacted{&views::EnvironmentValues::redactionReasons};

    views::Node body() const;
};

// The placeholder text in the body style, as description views show it while redacted.
views::Node descriptionPlaceholderText();

}  // namespace kestrova
