#include "app/onboarding/CourseSearchViewModel.h"

#include <algorithm>
#include <limits>

#include "AccountService/AccountService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/Localized.h"
#include "app/ui/SearchBar.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using CourseId = AccessibilityIdentifier::CourseSearchIdentifier;

namespace {
constexpr double kQueryThrottle = 0.3;
constexpr double kCourseFieldFocusDelay = 0.5;

bool holds(const std::vector<Course>& courses, const foundation::UUID& id) {
    return std::any_of(courses.begin(), courses.end(), [&](const Course& course) { return course.id == id; });
}

CourseSearchCellViewModel row(const Course& course, bool selected) { return {course.id, course, course.title, selected}; }
}  // namespace

CourseSearchViewModel::CourseSearchViewModel(const SchoolAutoComplete& school, std::vector<Course> selected)
    : searchText(*this, ""),
      searchResult(*this),
      validateButtonIsEnabled(*this, false),
      title(localized("search_course_title")),
      cancelButtonTitle(localized("button_cancel_title")),
      validateButtonTitle(localized("button_done_title")),
      searchBarPlaceholder(localized("search_course_placeholder")),
      allowMultipleSelection(school.allowMultipleCurriculums),
      selectedCourses(std::move(selected)) {
    didSelectCourses = didSelectCoursesPublisher.eraseToAnyPublisher();
    using Courses = std::vector<Course>;
    const auto scheduler = AppEnvironment::current().scheduler;
    // A throttle, not a debounce: while the student types, a query runs at most every 0.3 s.
    // The rows are built on the main queue, where the selection changes.
    searchText.publisher()
        .throttle(kQueryThrottle, scheduler, true)
        .removeDuplicates()
        .map([schoolId = school.uuid](const std::string& text) -> reactive::AnyPublisher<Courses, reactive::Never> {
            const auto& services = AppEnvironment::current().services;
            return services->account.getCourses(schoolId, text)
                .map([](const GetCoursesResponse& response) { return response.courses; })
                .replaceError(Courses{});
        })
        .switchToLatest()
        .receiveOn(scheduler)
        .map([this](const Courses& courses) {
            std::vector<CourseSearchCellViewModel> rows;
            for (const auto& course : courses) rows.push_back(row(course, holds(selectedCourses, course.id)));
            return rows;
        })
        .assign(searchResult);
}

void CourseSearchViewModel::toggleCourse(const Course& course) {
    if (holds(selectedCourses, course.id)) {
        std::erase_if(selectedCourses, [&](const Course& chosen) { return chosen.id == course.id; });
        setRowSelected(course, false);
    } else {
        selectCourse(course);
    }
    validateButtonIsEnabled.set(allowMultipleSelection && !selectedCourses.empty());
}

void CourseSearchViewModel::selectCourse(const Course& course) {
    // In single selection the row of a dropped course keeps its mark: the sheet closes at once.
    if (!allowMultipleSelection) selectedCourses.clear();
    selectedCourses.push_back(course);
    setRowSelected(course, true);
    if (!allowMultipleSelection) didSelectCoursesPublisher.send(selectedCourses);
}

void CourseSearchViewModel::setRowSelected(const Course& course, bool selected) {
    auto rows = searchResult.get();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const CourseSearchCellViewModel& r) { return r.id == course.id; });
    if (found == rows.end()) return;
    *found = row(course, selected);
    searchResult.set(std::move(rows));
}

void CourseSearchViewModel::validate() {
    if (!selectedCourses.empty()) didSelectCoursesPublisher.send(selectedCourses);
}

Node CourseSearchCellView::body() const {
    Node cell = HStack(Alignment::center, std::nullopt,
                  {TextVerbatim(viewModel.title)
                       .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                       .foregroundColor(lumaform::designColor(7)),
                   Spacer(),
                   lumaform::image(lumaform::LumaformImage(23), lumaform::size24)
                       .foregroundColor(lumaform::designColor(0))
                       .opacity(viewModel.isSelected ? 1 : 0)})
        .padding(Edge::vertical, 12)
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
        .recordModifier("contentShape", {{"shape", "rectangle"}});
    return viewModel.isSelected ? cell.accessibilityAddTraits("isSelected") : cell;
}

Node CourseSearchView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    std::weak_ptr<CourseSearchViewModel> weak = model;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    const auto navigationText = [](const std::string& text, int weight) {
        return TextVerbatim(text).font(lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(weight)));
    };
    Node trailing = model->allowMultipleSelection
                        ? accessibilityIdentifier(Button(navigationText(model->validateButtonTitle, 4).foregroundColor(lumaform::designColor(0)),
                                                         [weak] {
                                                             if (auto self = weak.lock()) self->validate();
                                                         })
                                                      .buttonStyle("plain")
                                                      .disabled(!model->validateButtonIsEnabled.get()),
                                                  AccessibilityIdentifier::courseSearch(CourseId::validateButton))
                        : TextVerbatim(model->cancelButtonTitle).hidden();
    auto header = HStack(Alignment::center, std::nullopt,
                         {accessibilityIdentifier(Button(navigationText(model->cancelButtonTitle, 2), [mode] { mode.dismiss(); }),
                                                  AccessibilityIdentifier::courseSearch(CourseId::cancelButton)),
                          Spacer(), navigationText(model->title, 4).lineLimit(1), Spacer(), std::move(trailing)})
                      .foregroundColor(lumaform::designColor(7))
                      .padding(EdgeInsets{padding, padding, 0, padding})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
    SearchBar bar;
    bar.placeholder = model->searchBarPlaceholder;
    bar.searchText = bind(model, &CourseSearchViewModel::searchText);
    bar.configuration = [](ui::UISearchBar& searchBar) {
        if (auto field = searchBar.searchTextField()) {
            field->accessibilityIdentifier = AccessibilityIdentifier::courseSearch(CourseId::searchField).identifier();
            // The bar stands for its field wherever the field is looked up by its identifier.
            searchBar.accessibilityIdentifier = field->accessibilityIdentifier;
        }
        std::weak_ptr<ui::UISearchBar> weakBar = std::static_pointer_cast<ui::UISearchBar>(searchBar.shared_from_this());
        dispatch::DispatchQueue::main().asyncAfter(kCourseFieldFocusDelay, [weakBar] {
            if (auto shown = weakBar.lock()) shown->becomeFirstResponder();
        });
    };
    std::vector<Node> rows;
    for (const auto& item : model->searchResult.get()) {
        const auto course = item.course;
        rows.push_back(accessibilityIdentifier(Button(Node(CourseSearchCellView{item}),
                                                      [weak, course] {
                                                          if (auto self = weak.lock()) self->toggleCourse(course);
                                                      }),
                                               AccessibilityIdentifier::courseSearch(CourseId::cellItem))
                           .padding(EdgeInsets{0, padding, 0, padding})
                           .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight})
                           .id(item.id.uuidString()));
    }
    auto list = List(std::move(rows)).recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}});
    return VStack(Alignment::center, 0, {std::move(header), Node(bar).padding(8), Divider(), std::move(list)})
        .background(lumaform::designColor(13));
}

Node CourseSearchViewContainer::body() const { return Backport(Node(CourseSearchView{})).navigationBarHidden(true); }

}  // namespace kestrova
