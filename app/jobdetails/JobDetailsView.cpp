/*
 * Builds the job details screen as a tree of nodes from the state of the screen's model.
 * JobDetailsView stacks the scrolling content, a snackbar and a floating apply button;
 * JobDetailsViewContainer lays the walkthrough over it and adds the save and share buttons to the
 * toolbar. Scrolling feeds back into the layout: the top apply button reports its frame as a
 * preference, the scroll view's handler turns that into bottomIsVisible, and the flag helps decide
 * whether the floating button joins the tree. Snackbars are cleared by delayed tasks on the main
 * queue, matched to their snackbar by a shared counter.
 */
#include "app/jobdetails/JobDetailsView.h"

#include <limits>
#include <memory>
#include <optional>

#include "app/apply/ApplyComponentView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/jobdetails/JobDescriptionView.h"
#include "app/jobdetails/JobDetailCompanyView.h"
#include "app/jobdetails/JobDetailsHeaderView.h"
#include "app/jobdetails/JobDetailsLayout.h"
#include "app/jobdetails/JobDetailsViewModel.h"
#include "app/jobdetails/MessageBannerComponentView.h"
#include "app/jobdetails/MessageBannerComponentViewModel.h"
#include "app/jobdetails/WalkthroughView.h"
#include "app/jobs/SaveButton.h"
#include "app/ui/ShareButton.h"
#include "app/ui/SideView.h"
#include "app/ui/SnackbarView.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Edge;
using views::Node;
using lumaform::LumaformConstant;
using Identifier = AccessibilityIdentifier::JobDetailsIdentifier;

// The frame reporter and the scroll view must use this same name: the test for a negative maxY
// makes sense only when zero is the top edge of the scroll view.
constexpr const char* kScrollSpace = "details_scrollview";
constexpr double kSnackbarDuration = 4.0;
using jobdetails_layout::unlimited;

Node identified(const Node& node, Identifier identifier) {
    return accessibilityIdentifier(node, AccessibilityIdentifier::jobDetails(identifier));
}

// A clear background that reports the frame of what it lies behind, under `identifier`.
Node frameReporter(JobDetailsView::RectIdentifier identifier) {
    // As a background it takes the size of the view in front and leaves the layout alone. The
    // identifier is captured by value because the closure can run after this function has
    // returned.
    return views::GeometryReader([identifier](const views::GeometryProxy& proxy) {
        return views::ColorView(views::Color::clear())
            .preference<JobDetailsView::MyPreferenceKey>({{identifier, proxy.frame(kScrollSpace)}});
    });
}

// Each snackbar the model shows gets its own hiding, 4 seconds after it came: a hiding clears the
// snackbar only if no other one was shown since, so a replacement gets its full 4 seconds.
Node withSnackbar(const Node& content, const std::shared_ptr<JobDetailsViewModel>& model,
                  const std::shared_ptr<std::uint64_t>& shown) {
    // The subscription and the delayed task hold the model weakly, so a pending hiding does not
    // keep the model of a closed screen alive. The counter is held by shared pointer and stays
    // valid for them.
    std::weak_ptr<JobDetailsViewModel> weak = model;
    return content.onReceive(model->snackbarViewModel.publisher(),
                             [weak, shown](const std::optional<SnackbarViewModel>& snackbar) {
                                 // Counts each emission, an empty one too, so clearing a snackbar
                                 // also outdates its pending task. Example: A at 0 s takes 1 and B
                                 // at 2 s takes 2; at 4 s A's task finds 2 instead of 1 and stops,
                                 // at 6 s B's task still finds 2 and clears.
                                 const auto generation = ++*shown;
                                 if (!snackbar) return;
                                 dispatch::DispatchQueue::main().asyncAfter(kSnackbarDuration, [weak, shown, generation] {
                                     auto self = weak.lock();
                                     if (!self || *shown != generation) return;
                                     const std::optional<SnackbarViewModel> none;
                                     // The change is made inside withAnimation so that the
                                     // snackbar leaves with its transition instead of vanishing at
                                     // once.
                                     views::withAnimation([&] { self->snackbarViewModel.set(none); });
                                 });
                             });
}

}  // namespace

Node JobDetailsView::body() const {
    const auto model = viewModel.get();
    // A copy for the scroll handler, which runs after body() has returned and so must not depend
    // on this view struct.
    const auto bottomVisible = bottomIsVisible;

    // Header, banner and top button are collected apart from the other sections so that one
    // background can be applied to them as a group.
    std::vector<Node> top{Node(JobDetailsHeaderView{model->headerViewModel})};
    if (const auto& banner = model->messageBanner.get()) {
        top.push_back(Node(MessageBannerComponentView{*banner}).padding(Edge::top, 8).padding(Edge::bottom, 16));
    }
    if (const auto& apply = model->topApplyComponentViewModel.get()) {
        // The reporter is attached before the paddings, so the reported frame is that of the
        // button alone. After them, maxY would include the bottom padding and the floating button
        // would appear later.
        top.push_back(Node(ApplyComponentView{apply})
                          .background(frameReporter(RectIdentifier::topButton))
                          .padding(Edge::top, 8)
                          .padding(Edge::leading | Edge::bottom | Edge::trailing, LumaformConstant::defaultPadding));
    }

    Node::FrameLimits wide;
    wide.maxWidth = unlimited;
    Node::FrameLimits descriptionHeight;
    // Keeps the block from collapsing when the description is short. The frame is applied after
    // the top padding of 24, which therefore counts towards the 140.
    descriptionHeight.minHeight = 140;
    // The order of the modifiers matters: padding, then full width, then background, so the colour
    // also covers the insets and reaches both sides.
    const Node description =
        views::VStack(Alignment::center, 0,
                      {identified(leadingAligned(views::TextVerbatim(model->jobDescritpionSectionTitle)
                                                     .apply(lumaform::typography(lumaform::Typography::headingSmall,
                                                                                 lumaform::FontWeight(5)))),
                                  Identifier::description),
                       Node(JobDescriptionView{model->descriptionViewModel}).padding(Edge::top, 24).frame(descriptionHeight)})
            .padding(views::EdgeInsets{LumaformConstant::defaultPadding, 18, 24, 18})
            .frame(wide)
            .background(lumaform::designColor(13));

    // top is moved from here and must not be read afterwards.
    std::vector<Node> sections{views::Group(std::move(top)).background(lumaform::designColor(13)), description,
                               views::Divider()};
    if (model->companySectionViewModel) {
        sections.push_back(Node(JobDetailCompanyView{model->companySectionViewModel}).padding(Edge::top, 64));
    }
    sections.push_back(views::Spacer());

    const Node scroll =
        views::ScrollView(views::VStack(Alignment::center, 0, std::move(sections)).apply(lumaform::applyBackgroundStyle()), true,
                          true)
            .coordinateSpace(kScrollSpace)
            .onPreferenceChange<MyPreferenceKey>([bottomVisible](const MyPreferenceKey::Value& frames) {
                // Without a top apply button no frame is reported, and the flag keeps its last
                // value, which is false at the start.
                const auto topButton = frames.find(RectIdentifier::topButton);
                if (topButton == frames.end()) return;
                // Shown once the whole top button is above the top of the scroll view.
                const bool scrolledOut = topButton->second.maxY() < 0;
                // A button 50 high with its top at -30 has maxY 20 and is still partly in sight,
                // so the flag is false; at -51 maxY is -1 and the flag turns true. A maxY of
                // exactly 0 still gives false.
                views::withAnimation([&] { bottomVisible.set(scrolledOut); });
            });

    // These are stacked, not overlaid: the snackbar comes below the scroll view and the floating
    // button below the snackbar.
    std::vector<Node> screen{scroll};
    if (const auto& snackbar = model->snackbarViewModel.get()) {
        screen.push_back(Node(SnackbarView{*snackbar}).transition(lumaform::moveAndFade(Edge::bottom)));
    }
    // The floating button, while the top one is out of sight; none for an ad applied to elsewhere.
    if (const auto& bottom = model->bottomApplyComponentViewModel.get();
        bottom && bottom->applyType->kind != ApplyComponentViewModel::DisplayType::Kind::unspecified && bottomVisible.get()) {
        // The flag is changed inside withAnimation, which lets the button slide in and out. The
        // identifier is applied last, so it goes on the button together with its container.
        screen.push_back(identified(Node(ApplyComponentView{bottom})
                                        .apply(lumaform::BottomButtonContainerViewModifier())
                                        .transition(views::Transition::move(Edge::bottom)),
                                    Identifier::bottomApplyButton));
    }
    // The callback is stored in the node tree, so it holds the model weakly and does nothing once
    // the model is gone.
    std::weak_ptr<JobDetailsViewModel> weak = model;
    return withSnackbar(views::VStack(Alignment::center, 0, std::move(screen)).onAppear([weak] {
        if (auto self = weak.lock()) self->onAppear();
    }),
                        model, snackbarsShown.get());
}

Node JobDetailsViewContainer::body() const {
    const auto model = viewModel.get();
    // JobDetailsView needs no arguments because it reads the same model from the environment. The
    // explicit z-indexes 0, 1 and 2 keep the screen, the dimming and the walkthrough in that
    // order.
    std::vector<Node> layers{Node(JobDetailsView{})
                                 .navigationTitle("")
                                 .navigationBarTitleDisplayMode("inline")
                                 .navigationBarHidden(false)
                                 .zIndex(0)};
    // The walkthrough dims the whole screen and rises from the bottom over it.
    if (model->isWalkthroughVisible.get() && model->walkthroughViewModel) {
        // A layer of its own, so that it fades in place while the walkthrough moves. It ignores
        // the safe area to reach the screen's edges.
        layers.push_back(views::ColorView(lumaform::designColor(7))
                             .opacity(0.2)
                             .ignoresSafeArea()
                             .transition(views::Transition::opacity())
                             .zIndex(1));
        layers.push_back(Node(WalkthroughView{model->walkthroughViewModel})
                             .transition(lumaform::moveAndFade(Edge::bottom))
                             .zIndex(2));
    }
    // Save comes before share when both exist; with neither, the toolbar modifier is left out
    // altogether and no empty stack is added.
    std::vector<Node> items;
    if (model->saveButtonViewModel) items.push_back(Node(SaveJobButton{model->saveButtonViewModel}));
    if (model->shareContent) items.push_back(Node(ShareButton{model->shareContent}).tint(lumaform::designColor(0)));
    Node container = views::ZStack(Alignment::center, std::move(layers));
    if (!items.empty()) container = container.toolbar(views::ToolbarPlacement::trailing, views::HStack(std::move(items)));
    return container;
}

}  // namespace kestrova
