/*
 * Builds the tab from the model's current screen, wall or feed, under a header that is there in
 * both cases. The header style travels through one shared state object: the header is bound to it,
 * the wall sets it and the feed receives it from the environment. Appearing and disappearing are
 * reported to the model, which uses them to decide when the permission prompt may be presented.
 */
#include "app/feed/FeedContainerView.h"

#include "app/core/NotificationAuthorizationView.h"
#include "app/core/NotificationAuthorizationViewModel.h"
#include "app/core/ScreenHosting.h"
#include "app/feed/FeedWallView.h"
#include "app/feed/HomeFeedView.h"
#include "app/feed/HomeViewModel.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node FeedContainerView::body() const {
    const auto model = viewModel.get();
    const auto styleState = state.get();
    const auto buttonModel = model->navigationViewModel;
    auto header = views::Node(BigTitleNavigationView(buttonModel ? buttonModel->title : std::string(),
                                                     views::bind(styleState, &NavigationViewStyleState::style),
                                                     [buttonModel] {
                                                         return buttonModel ? views::Node(ProfilesNavigationButtonView{buttonModel})
                                                                            : views::Node();
                                                     }));
    // Fills the space below the header until the model has a screen, which needs a known profile.
    views::Node content = views::Spacer();
    if (const auto& screen = model->screen.get()) {
        if (const auto* wall = screen->wall()) {
            content = views::Node(FeedWallView{*wall}).onAppear([styleState] {
                // The feed shares this state and may have left another style, so the wall puts the
                // starting one back.
                styleState->style.set(BigTitleNavigationViewStyle::transluent);
            });
        } else if (auto home = screen->feed()) {
            content = screenContainer<HomeViewContainer>(home).environmentObject(styleState);
        }
    }
    // Dismissing the sheet by any means empties it.
    views::Binding<bool> isPresented([model] { return model->notificationSheet.get() != nullptr; },
                                     [model](bool presented) {
                                         // promptClosed also notes an unanswered prompt, so that
                                         // it is offered again when the feed next appears.
                                         if (!presented) model->promptClosed();
                                     });
    std::weak_ptr<FeedContainerViewModel> weak = model;
    return views::VStack(views::Alignment::center, 0, {std::move(header), std::move(content)})
        .onAppear([weak] {
            if (auto self = weak.lock()) self->feedAppeared();
        })
        .onDisappear([weak] {
            if (auto self = weak.lock()) self->feedDisappeared();
        })
        .sheet(isPresented, [model] {
            return screenContainer<NotificationAuthorizationViewContainer>(model->notificationSheet.get());
        });
}

}  // namespace kestrova
