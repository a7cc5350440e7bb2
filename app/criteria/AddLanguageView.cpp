/*
 * Draws the screen on which a spoken language is added, changed or deleted, and sends its taps to
 * AddLanguageViewModel. The container body wraps the form in a navigation bar and hangs the
 * language search sheet and the level sheet on it; the form body lays out the pickers and the
 * bottom button. Both read the model from the environment and keep no state of their own, so what
 * shows follows from the model's fields at render time. State::languageToEdit picks the mode:
 * empty means adding, set means editing.
 */
#include "app/criteria/AddLanguageView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/ScreenHosting.h"
#include "app/criteria/LanguageLevelsView.h"
#include "app/criteria/SearchLanguageView.h"
#include "app/ui/BottomSheetViewModifier.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using AddLanguageId = AccessibilityIdentifier::AddLanguageIdentifier;

Node AddLanguageView::body() const {
    auto model = viewModel.get();
    const auto state = model->state.get();
    // The tap closures hold the model weakly, so a button does not keep it alive; a tap after the
    // model is gone does nothing.
    std::weak_ptr<AddLanguageViewModel> weak = model;
    std::vector<Node> content;
    // The title stands in the content only when adding. When editing, the navigation bar carries
    // one instead, and navigationBarTitle is empty in the other case.
    if (!state->languageToEdit) {
        content.push_back(accessibilityIdentifier(TextVerbatim(model->title)
                                                      .apply(lumaform::typography(lumaform::Typography::headingMedium, lumaform::FontWeight(5)))
                                                      .padding(EdgeInsets{20, 16, 20, 16})
                                                      .multilineTextAlignment(Alignment::center)
                                                      .fixedSize(false, true),
                                                  AccessibilityIdentifier::addLanguage(AddLanguageId::titleLabel)));
    }
    if (const auto& banner = model->alertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));
    const auto languageName = state->selectedLanguageName();
    content.push_back(accessibilityIdentifier(Button(TextVerbatim(languageName),
                                                     [weak] {
                                                         // This only creates a search model; its presence is
                                                         // what opens the sheet in the container below.
                                                         if (auto self = weak.lock()) self->openLanguageSearch();
                                                     })
                                                  .apply(lumaform::PickerButtonStyle(model->languagePlaceholder, languageName)),
                                              AccessibilityIdentifier::addLanguage(AddLanguageId::languagePickerButton)));
    const auto& level = state->selectedLanguageLevel.get();
    // Until a level is chosen the text is empty, and displayValue is called on a real level only.
    const auto levelText = level ? displayValue(*level) : std::string();
    content.push_back(accessibilityIdentifier(Button(TextVerbatim(levelText),
                                                     [weak] {
                                                         if (auto self = weak.lock()) self->bottomSheetIsVisbile.set(true);
                                                     })
                                                  .apply(lumaform::PickerButtonStyle(model->levelPlaceholder, levelText)),
                                              AccessibilityIdentifier::addLanguage(AddLanguageId::languageLevelPickerButton)));
    content.push_back(Spacer());
    const auto padding = lumaform::LumaformConstant::defaultPadding;
    Node bottom;
    if (state->languageToEdit) {
        // Deleting is saving the list without the edited language, which speakLanguages already
        // leaves out. Opened on en and fr to edit fr, others is just en, and save() works out that
        // fr goes. The closure takes its own copy, because it runs after this render's locals are
        // gone.
        auto others = state->speakLanguages;
        bottom = accessibilityIdentifier(
            lumaform::MainButton(model->deleteButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 bind(model, &AddLanguageViewModel::isLoading), lumaform::LumaformColor(0),
                                 [weak, others] {
                                     if (auto self = weak.lock()) self->save(others);
                                 })
                .apply(lumaform::GhostButtonStyle(std::numeric_limits<double>::infinity(), lumaform::LumaformColor(17)))
                .padding(EdgeInsets{0, padding, 0, padding}),
            AccessibilityIdentifier::addLanguage(AddLanguageId::deleteButton));
    } else {
        // Next stays disabled until both a language and a level are chosen. A language already in
        // the list does not disable it: submit() finds that out and answers with the banner.
        bottom = accessibilityIdentifier(
            lumaform::MainButton(model->nextStepButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 bind(model, &AddLanguageViewModel::isLoading), lumaform::LumaformColor(12),
                                 [weak] {
                                     if (auto self = weak.lock()) self->submit();
                                 })
                .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
                .disabled(!state->canAddLanguage())
                .apply(lumaform::BottomButtonContainerViewModifier()),
            AccessibilityIdentifier::addLanguage(AddLanguageId::nextButton));
    }
    // Only the upper stack is disabled while a save runs. The bottom button sits outside it and
    // follows isLoading through its own binding; save() also turns away a second call.
    return VStack(Alignment::center, 0,
                  {VStack(Alignment::center, padding, std::move(content))
                       .padding(EdgeInsets{padding, padding, 0, padding})
                       .disabled(model->isLoading.get()),
                   std::move(bottom)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenViewed();
        });
}

Node AddLanguageViewContainer::body() const {
    auto model = viewModel.get();
    const auto state = model->state.get();
    std::weak_ptr<AddLanguageViewModel> weak = model;
    auto screen = Node(AddLanguageView{}).navigationBarHidden(false).navigationTitle(model->navigationBarTitle).navigationBarTitleDisplayMode("inline");
    // Done shows only while the edit differs from the language the screen was opened on, so
    // choosing the old language and level again takes it away. When adding, hasChanges() is false
    // and the bar has no item.
    if (state->languageToEdit && state->hasChanges()) {
        // During a save the spinner takes the button's place, which leaves no Done to tap a second
        // time.
        Node item = model->isLoading.get()
                        ? lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::medium)
                        : accessibilityIdentifier(Button(TextVerbatim(model->doneButtonTitle)
                                                             .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                                                             .foregroundColor(lumaform::designColor(0)),
                                                         [weak] {
                                                             if (auto self = weak.lock()) self->submit();
                                                         }),
                                                  AccessibilityIdentifier::addLanguage(AddLanguageId::updateButton));
        screen = screen.toolbar(ToolbarPlacement::trailing, std::move(item));
    }
    // The search sheet is open while the model holds a search model; there is no separate flag to
    // keep in step with it.
    const auto search = model->searchLanguageViewModel.get();
    const bool searching = search != nullptr;
    // The getter answers with the value captured in this render, and the content closure keeps its
    // own reference to the search model, so clearing the field does not pull it from under a sheet
    // already built.
    screen = screen.sheet(Binding<bool>([searching] { return searching; },
                                        [weak](bool presented) {
                                            auto self = weak.lock();
                                            // Only a dismissal is written back. Without it the
                                            // field would stay set after the sheet was dismissed,
                                            // and the next render would count it as open. Opening
                                            // goes through openLanguageSearch(), so true needs no
                                            // handling.
                                            if (!presented && self) self->searchLanguageViewModel.set(nullptr);
                                        }),
                          [search] { return search ? screenContainer<SearchLanguageViewContainer>(search) : EmptyView(); });
    // The level sheet uses a plain flag, since its view model is made along with the screen's and
    // not once per opening. The picker sets the flag, and the model clears it when a level is
    // picked.
    return screen.apply(bottomSheet(bind(model, &AddLanguageViewModel::bottomSheetIsVisbile), model->languageLevelViewTitle,
                                    Node(LanguageLevelsView{model->languageLevelsViewModel.get()}), true));
}

}  // namespace kestrova
