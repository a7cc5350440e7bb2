/*
 * Turns a company into a card and, when it has a page that can be opened, into a link to that
 * page. `OrganizationViewModel::make` filters the page address first, and `hasOpenablePage` checks
 * the finished model again when the card is built. That one answer decides both the chevron and
 * the link. Opening the page reports the visit with the context stored in the model.
 */
#include "app/ui/OrganizationView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/ui/WebLinkPolicy.h"
#include "app/ui/WebView.h"
#include "platform/lumaform/Components.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Edge;
using views::Node;
using lumaform::FontWeight;
using lumaform::Typography;

// The logo fills 40 by 40 points and fades in once loaded; the placeholder keeps its own size,
// centred in that frame. Only a web address is loaded.
Node logo(const OrganizationViewModel& model) {
    // The phase closure keeps its own copy of the name, as it can run after the reference to the
    // model has ended.
    const std::string placeholder = model.placeholderImageName;
    if (!model.logoURL || !isWebPageAddress(*model.logoURL)) return views::Image(placeholder).frame(40, 40);
    return views::AsyncImage(model.logoURL->absoluteString(),
                             [placeholder](const views::AsyncImagePhase& phase) {
                                 if (phase.kind != views::AsyncImagePhase::Kind::success) return views::Image(placeholder);
                                 // Filling keeps the proportions and can overflow the frame: an
                                 // image twice as wide as high becomes 80 by 40 points, and
                                 // `clipped` cuts 20 points off each side.
                                 return phase.image.resizable().scaledToFill().transition(
                                     views::Transition::opacity().animation(views::Animation::easeInOut(0.3)));
                             })
        .frame(40, 40)
        .clipped();
}

// The model's fields are public, so a web view model can be set without going through `make`; one
// with another kind of request gets no link.
bool hasOpenablePage(const OrganizationViewModel& model) {
    return model.webViewModel && model.webViewModel->request.kind == WebViewModel::RequestType::Kind::web &&
           isWebPageAddress(model.webViewModel->request.url);
}

}  // namespace

OrganizationViewModel OrganizationViewModel::make(std::string name, std::optional<foundation::URL> pageUrl,
                                                  std::optional<foundation::URL> logoURL,
                                                  TrackingEvent::CompanyPageClickedContext trackingContext,
                                                  ContentContext contentContext) {
    OrganizationViewModel model;
    // Copied before `name` is moved from below; after the move its content would be unspecified.
    model.id = name;
    if (pageUrl) {
        // A refused address leaves `webViewModel` null, which later gives a card without a link.
        if (auto page = openableWebURL(*pageUrl, "company page", "OrganizationView")) {
            model.webViewModel = std::make_shared<WebViewModel>(WebViewModel::RequestType::web(*page));
        }
    }
    model.name = std::move(name);
    model.logoURL = std::move(logoURL);
    model.trackingContext = trackingContext;
    model.contentContext = std::move(contentContext);
    return model;
}

Node OrganizationView::body() const {
    const auto& model = viewModel;
    const bool linked = hasOpenablePage(model);

    std::vector<Node> texts{views::TextVerbatim(model.name)
                                .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                .foregroundColor(lumaform::designColor(7))};
    if (model.businessType) {
        texts.push_back(views::TextVerbatim(*model.businessType)
                            .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                            .foregroundColor(lumaform::designColor(8)));
    }
    if (model.partnerTag) texts.push_back(lumaform::TagView(*model.partnerTag, 0).padding(Edge::top, 2));

    std::vector<Node> row{logo(model), views::VStack(Alignment::leading, 2, std::move(texts)), views::Spacer()};
    if (linked) row.push_back(lumaform::image(lumaform::LumaformImage(3), lumaform::size24).foregroundColor(lumaform::designColor(0)));
    // The content shape makes the whole rectangle take taps, including the empty stretch of the
    // spacer.
    const Node card = views::HStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(row))
                          .apply(views::contentShape(views::Rectangle()));
    if (!linked) return card;

    // The link's closures run after this build has returned, so they hold copies instead of
    // referring to the view. The copied pointer still shares the one web view model.
    const auto page = model.webViewModel;
    const auto context = model.trackingContext;
    const auto content = model.contentContext;
    const Node link = views::NavigationLink(card, [page, context, content] {
                          // Each time the company page comes on screen.
                          return Node(WebView{page}).onAppear([context, content] {
                              // Looked up when the page appears, so the event goes to the
                              // analytics of the environment current at that time.
                              const auto& analytics = AppEnvironment::current().analytics;
                              analytics->track(TrackingEvent::companyPageClicked(context, content));
                          });
                      }).buttonStyle("plain");
    return accessibilityIdentifier(
        link, AccessibilityIdentifier::organizationSection(AccessibilityIdentifier::OrganizationSectionIdentifier::button));
}

}  // namespace kestrova
