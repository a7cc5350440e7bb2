/*
 * Builds the upload screen in two layers around one shared CvdropViewModel, which must be in the
 * environment before either layer is drawn. The container adds the navigation bar, the sheet, the
 * support button and the work done at each appearance; the inner view lays out the phone upload, a
 * separator and the share link. State comes down by reading the model's published values while the
 * nodes are built. The phone button's tap goes back up through openDocumentPicker(), whose steps
 * then show through the model's sheet, banner and loading flag.
 */
#include "app/resume/CvdropView.h"

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/ORSeparatorView.h"
#include "app/ui/ShareButton.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

Node CvdropView::body() const {
    using Id = AccessibilityIdentifier::CvdropIdentifier;
    auto model = viewModel.get();
    // The tap closure below holds the model weakly, so a tap that comes after the model is gone
    // does nothing.
    std::weak_ptr<CvdropViewModel> weak = model;
    // The model's constructor has already localized these strings, so they are put up verbatim
    // instead of being looked up as keys.
    auto text = [](const std::string& value, lumaform::Typography style, int weight) {
        return TextVerbatim(value)
            .font(lumaform::font(style, lumaform::FontWeight(weight)))
            .foregroundColor(lumaform::designColor(7))
            .multilineTextAlignment(Alignment::center);
    };
    std::vector<Node> phone;
    // An empty optional adds no node, so the title is then the first item; a banner, when there is
    // one, sits above it.
    if (const auto& banner = model->bannerViewModel.get()) {
        phone.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::cvdrop(Id::errorBanner)));
    }
    phone.push_back(accessibilityIdentifier(text(model->uploadFromPhoneTitle, lumaform::Typography::subhead, 6),
                                            AccessibilityIdentifier::cvdrop(Id::uploadFromPhoneTitle)));
    phone.push_back(accessibilityIdentifier(text(model->uploadFromPhoneDescription, lumaform::Typography::body, 2),
                                            AccessibilityIdentifier::cvdrop(Id::uploadFromPhoneSubtitle)));
    // The loading state is used twice: the binding hands it to the button itself, and disabled()
    // takes its value at the time of this build. openDocumentPicker() tests it once more, so a tap
    // on a button built earlier still starts nothing.
    phone.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->uploadFromPhoneButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &CvdropViewModel::isLoading), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->openDocumentPicker();
                             })
            .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(52).name()))
            .disabled(model->isLoading.get()),
        AccessibilityIdentifier::cvdrop(Id::uploadFromPhoneButton)));
    // Size and format share one identifier, set on the stack and not on the two texts.
    phone.push_back(accessibilityIdentifier(VStack(Alignment::center, 4,
                                                   {text(model->uploadFromPhoneFileSize, lumaform::Typography::caption1, 2),
                                                    text(model->uploadfromPhoneFileFormat, lumaform::Typography::caption1, 2)}),
                                            AccessibilityIdentifier::cvdrop(Id::uploadFromPhoneFileSpec)));
    // `phone` is moved from here and must not be read afterwards. Items within a block stand 8
    // apart, while the three blocks stand 24 apart.
    std::vector<Node> column{VStack(Alignment::center, 8, std::move(phone)),
                             accessibilityIdentifier(Node(ORSeparatorView{}).padding(Edge::horizontal, 24),
                                                     AccessibilityIdentifier::cvdrop(Id::divider)),
                             VStack(Alignment::center, 8,
                                    {accessibilityIdentifier(text(model->shareLinkTitle, lumaform::Typography::subhead, 6),
                                                             AccessibilityIdentifier::cvdrop(Id::shareUrlTitle)),
                                     accessibilityIdentifier(text(model->shareLinkDescription, lumaform::Typography::body, 2),
                                                             AccessibilityIdentifier::cvdrop(Id::shareUrlSubtitle)),
                                     accessibilityIdentifier(Node(ShareLinkButton{model->shareViewModel}).padding(Edge::top, 16),
                                                             AccessibilityIdentifier::cvdrop(Id::shareUrlButton))})};
    return ScrollView(VStack(Alignment::center, 24, std::move(column)).padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding),
                      true, true)
        .apply(lumaform::applyBackgroundStyle());
}

Node CvdropViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<CvdropViewModel> weak = model;
    return Node(CvdropView{})
        .navigationBarHidden(false)
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .sheet(applicationSheetPresented(model, &CvdropViewModel::sheet),
               [model] {
                   // The sheet is read when the content is asked for, not when the body is built,
                   // so picker and preview can follow each other in the same slot. It may be empty
                   // by then, hence the test before the dereference.
                   const auto& current = model->sheet.get();
                   return current ? applicationSheetContent(*current) : EmptyView();
               })
        .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{model->supportViewModel}))
        .onAppear([weak] {
            if (auto self = weak.lock()) {
                // make() has asked this already, but a write may have started from another screen
                // since, so each appearance asks again. The view is tracked at each appearance
                // too, with no flag to limit it to the first.
                self->followUploadOnItsWay();
                self->trackScreenViewed();
            }
        });
}

}  // namespace kestrova
