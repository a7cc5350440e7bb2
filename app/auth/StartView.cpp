/*
 * Draws the launch screen inside a container that hides the navigation bar and binds an alert to
 * the model's alertViewModel. Appearing calls launch(), whose outcome can come back through that
 * binding.
 */
#include "app/auth/StartView.h"

#include "app/ui/AlertPresenter.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

// The icon moves down from the top by 0.3 of the measured height: 240 for a height of 800.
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
    return alert(Node(StartView{})
                     .navigationTitle("")
                     .navigationBarTitleDisplayMode("inline")
                     .navigationBarHidden(true)
                     .navigationBarBackButtonHidden(true),
                 bind(model, &StartViewModel::alertViewModel));
}

}  // namespace kestrova
