#include "app/onboarding/StudyLevelPickerViewModel.h"

#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/ErrorBanner.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using LevelId = AccessibilityIdentifier::StudyLevelPickerIdentifiers;
using Rows = StudyLevelPickerViewModel::Rows;

StudyLevelPickerViewModel::Rows StudyLevelPickerViewModel::placeholders() {
    Rows rows;
    for (int i = 0; i < 8; ++i) rows.push_back({StudyLevel{foundation::UUID::random(), "Fake data for loading", std::nullopt}, false});
    return rows;
}

StudyLevelPickerViewModel::StudyLevelPickerViewModel(StudyCountry studyCountry, foundation::UUID schoolId,
                                                     std::optional<StudyLevel> selected)
    : state(*this, LoadingState<Rows>::loading(placeholders())),
      title(localized("study_level_picker_title")),
      cancelButtonTitle(localized("button_cancel_title")) {
    selectedStudyLevel = selectedStudyLevelSubject.eraseToAnyPublisher();
    using Outcome = reactive::Result<Rows, UserProfileServiceError>;
    const auto scheduler = AppEnvironment::current().scheduler;
    // Requests are never cancelled: overlapping answers land in the order they arrive.
    requestSubject.eraseToAnyPublisher()
        .flatMap([code = studyCountry.code, schoolId, selected](reactive::Unit) {
            const auto& services = AppEnvironment::current().services;
            return services->userProfile.listAvailableStudyLevels(code, schoolId)
                .map([selected](const std::vector<StudyLevel>& levels) {
                    Rows rows;
                    for (const auto& level : levels) rows.push_back({level, selected && selected->id == level.id});
                    return Outcome::success(std::move(rows));
                })
                .catchError([](const UserProfileServiceError& error) { return reactive::Just(Outcome::failure(error)); });
        })
        // The banner reads the environment's texts, so it is built on the main queue.
        .receiveOn(scheduler)
        .map([](const Outcome& outcome) {
            if (outcome.isSuccess()) return LoadingState<Rows>::content(outcome.value());
            return LoadingState<Rows>::error(technicalErrorBanner());
        })
        .sink([this](const LoadingState<Rows>& loaded) { state.set(loaded); })
        .store(cancellables_);
}

void StudyLevelPickerViewModel::reload() {
    state.set(LoadingState<Rows>::loading(placeholders()));
    requestSubject.send(reactive::Unit{});
}

Node StudyLevelPickerView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<StudyLevelPickerViewModel> weak = model;
    const auto reload = [weak] {
        if (auto self = weak.lock()) self->reload();
    };
    const double padding = lumaform::LumaformConstant::defaultPadding;
    AsyncContentView<Rows> content{bind(model, &StudyLevelPickerViewModel::state), reload, [weak, padding](const Rows& rows) {
        std::vector<Node> items;
        for (const auto& row : rows) {
            std::vector<Node> label{TextVerbatim(row.level.name).font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2))),
                                    Spacer()};
            if (row.isSelected) label.push_back(lumaform::image(lumaform::LumaformImage(23), lumaform::size24).foregroundColor(lumaform::designColor(0)));
            const auto level = row.level;
            Node button = Button(HStack(Alignment::center, std::nullopt, std::move(label)), [weak, level] {
                if (auto self = weak.lock()) self->selectedStudyLevelSubject.send(level);
            });
            if (row.isSelected) button = button.accessibilityAddTraits("isSelected");
            items.push_back(accessibilityIdentifier(button, AccessibilityIdentifier::studyLevelPicker(LevelId::cellItem))
                                .padding(EdgeInsets{0, padding, 0, padding})
                                .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight})
                                .id(row.level.id.uuidString()));
        }
        return List(std::move(items)).recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}});
    }};
    return Node(content).onAppear(reload);
}

Node StudyLevelPickerContainerView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    auto cancel = accessibilityIdentifier(Button(TextVerbatim(model->cancelButtonTitle)
                                                     .font(lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)))
                                                     .foregroundColor(lumaform::designColor(7)),
                                                 [mode] { mode.dismiss(); }),
                                          AccessibilityIdentifier::studyLevelPicker(LevelId::cancelButton));
    return NavigationView(Node(StudyLevelPickerView{})
                              .navigationTitle(model->title)
                              .navigationBarTitleDisplayMode("inline")
                              .toolbar(ToolbarPlacement::cancellationAction, std::move(cancel)));
}

}  // namespace kestrova
