#include "app/auth/StartView.h"

#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node StartView::body() const {
    auto model = viewModel.get();
    return GeometryReader([](const GeometryProxy& proxy) {
               return ZStack(Alignment::top, {ColorView(lumaform::designColor(0)).ignoresSafeArea(Edge::all),
                                              Image("ic_kestrova").offset(0, proxy.size.height * 0.3)});
           })
        .ignoresSafeArea(Edge::all)
        .onAppear([model] { model->launch(); });
}

Node StartViewContainer::body() const {
    auto model = viewModel.get();
    return presentLaunchAlert(Node(StartView{})
                                  .navigationTitle("")
                                  .navigationBarTitleDisplayMode("inline")
                                  .navigationBarHidden(true)
                                  .navigationBarBackButtonHidden(true),
                              bind(model, &StartViewModel::alertViewModel));
}

Node presentLaunchAlert(const Node& content, Binding<std::optional<LaunchAlert>> alert) {
    return content.alert<LaunchAlert>(alert, [](const LaunchAlert& value) {
        AlertContent alertContent;
        alertContent.title = value.title;
        alertContent.message = value.message.value_or("");
        alertContent.verbatim = true;
        for (const auto& button : {value.primaryButton, value.secondaryButton}) {
            if (!button) continue;
            const auto role = button->kind == LaunchAlertButton::Kind::cancel        ? AlertButton::Role::cancel
                              : button->kind == LaunchAlertButton::Kind::destructive ? AlertButton::Role::destructive
                                                                                     : AlertButton::Role::defaultRole;
            alertContent.buttons.push_back(AlertButton{button->title, role, button->action});
        }
        return alertContent;
    });
}

}  // namespace kestrova
