#include "app/auth/ThirdPartyConsentView.h"

#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node ThirdPartyConsentView::body() const {
    auto model = viewModel.get();
    const double side = lumaform::LumaformConstant::defaultPadding;
    return VStack(Alignment::center, 0,
                  {lumaform::TextViewWithLinkView(model->textViewModel)
                       .padding(Edge::vertical, 24)
                       .padding(Edge::horizontal, side),
                   Divider(),
                   Toggle(TextVerbatim(model->attributionText)
                              .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2))),
                          bind(model, &ThirdPartyConsentViewModel::attributionIsEnabled))
                       .padding(Edge::vertical, 12)
                       .padding(Edge::horizontal, side)
                       .background(lumaform::designColor(13)),
                   Divider(), Spacer()})
        .apply(lumaform::applyBackgroundStyle());
}

Node ThirdPartyConsentViewContainer::body() const {
    auto model = viewModel.get();
    // The back button stays: a student who opened the screen only to read it leaves without
    // recording a decision (nothing is stored, dated or tracked until Save), and the banner that
    // offered it stays while the decision is due.
    return Node(ThirdPartyConsentView{})
        .navigationBarHidden(false)
        .navigationTitle("")
        .navigationBarTitleDisplayMode("inline")
        .toolbar(ToolbarPlacement::trailing,
                 Button(TextVerbatim(model->saveButtonTitle)
                            .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                            .foregroundColor(lumaform::designColor(0)),
                        [model] { model->savePreferences(); }));
}

}  // namespace kestrova
