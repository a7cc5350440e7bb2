#include "app/apply/DocumentPreviewView.h"

#include <string>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKNavigation.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

using namespace views;
using Preview = AccessibilityIdentifier::ResumePreviewIdentifier;
using LoadState = DocumentPreviewViewModel::LoadState;

namespace {

// Tells the model how the web view's first load ended; later navigations inside the page are
// the page's own. Lives as long as the web view (its representable's coordinator).
class LoadObserver : public webkit::WKNavigationDelegate {
public:
    explicit LoadObserver(std::weak_ptr<DocumentPreviewViewModel> model) : model_(std::move(model)) {}
    void didFinish(webkit::WKWebView& view, const webkit::WKNavigation&) override {
        if (auto model = model_.lock()) model->didFinishLoading(loadedText(view.pageText()));
    }
    void didFailProvisionalNavigation(webkit::WKWebView&, const webkit::WKNavigation&, const foundation::NSError&) override {
        if (auto model = model_.lock()) model->didFailLoading();
    }
    void didFail(webkit::WKWebView&, const webkit::WKNavigation&, const foundation::NSError&) override {
        if (auto model = model_.lock()) model->didFailLoading();
    }

private:
    static DocumentPreviewViewModel::LoadedText loadedText(webkit::WKPageText text) {
        switch (text) {
            case webkit::WKPageText::whole: return DocumentPreviewViewModel::LoadedText::whole;
            case webkit::WKPageText::partial: return DocumentPreviewViewModel::LoadedText::partial;
            case webkit::WKPageText::none: return DocumentPreviewViewModel::LoadedText::none;
        }
        return DocumentPreviewViewModel::LoadedText::whole;
    }

    std::weak_ptr<DocumentPreviewViewModel> model_;
};

// The shared web view component's own platform view (same cookies, user agent and file access),
// with the observer as its navigation delegate.
Node documentPage(const std::shared_ptr<DocumentPreviewViewModel>& model) {
    std::weak_ptr<DocumentPreviewViewModel> weak = model;
    auto webModel = model->webviewModel;
    return ViewRepresentable<webkit::WKWebView, LoadObserver>(
        "WebView", [weak] { return std::make_shared<LoadObserver>(weak); },
        [webModel](const std::shared_ptr<LoadObserver>& observer) {
            auto webView = WebView::makeWebView(*webModel);
            // The load starts on the main queue's next turn: the delegate hears all of it.
            webView->navigationDelegate = observer;
            return webView;
        })
        // One web view per model: a sheet that shows another document loads it anew.
        .id("document-" + std::to_string(model->serial()));
}

}  // namespace

Node DocumentPreviewView::body() const {
    auto model = viewModel.get();
    auto mode = presentationMode.get();
    const bool isPreview = model->type().kind == DocumentPreviewViewModel::PreviewType::Kind::preview;

    std::vector<Node> layers;
    if (model->webviewModel) layers.push_back(documentPage(model));
    if (model->loadState.get() == LoadState::loading) {
        layers.push_back(lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::large));
    }
    if (model->loadState.get() == LoadState::failed) {
        layers.push_back(TextVerbatim(model->loadErrorMessage)
                             .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                             .multilineTextAlignment(Alignment::center)
                             .padding(lumaform::LumaformConstant::defaultPadding));
    }
    // The notice's place is there from the start: the web view keeps its place in the tree, and
    // with it its page, when the notice comes.
    const auto& notice = model->textNotice.get();
    Node content =
        VStack(Alignment::center, 0,
               {notice ? TextVerbatim(*notice)
                             .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                             .padding(lumaform::LumaformConstant::defaultPadding)
                       : EmptyView(),
                ZStack(std::move(layers))})
            .apply(lumaform::applyBackgroundStyle());

    // A stored document is only looked at: the close button dismisses the sheet and answers
    // nothing. A picked one waits for an answer; its owner closes the sheet when it comes.
    Node leading = isPreview ? accessibilityIdentifier(lumaform::CloseButton([mode] { mode.dismiss(); }),
                                                       AccessibilityIdentifier::resumePreview(Preview::cancelButton))
                             : accessibilityIdentifier(
                                   Button(TextVerbatim(model->cancelButtonTitle)
                                              .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(2)))
                                              .foregroundColor(lumaform::designColor(7)),
                                          [model] { model->cancel(); }),
                                   AccessibilityIdentifier::resumePreview(Preview::cancelButton));
    content = content.navigationTitle(model->title).navigationBarTitleDisplayMode("inline").toolbar(ToolbarPlacement::leading, leading);
    if (!isPreview) {
        content = content.toolbar(
            ToolbarPlacement::trailing,
            accessibilityIdentifier(Button(TextVerbatim(model->confirmButtonTitle)
                                               .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                                               .foregroundColor(lumaform::designColor(0)),
                                           [model] { model->confirm(); }),
                                    AccessibilityIdentifier::resumePreview(Preview::confirmButton)));
    }
    return NavigationView(content);
}

}  // namespace kestrova
