/*
 * Turns typed search text into course rows and keeps the chosen courses beside them. Text passes
 * through a throttled query to the account service, and each answer is matched against the
 * selection to build the rows. A tap goes through toggleCourse, which updates the selection first
 * and then the mark of the single row. The selection outlives any one result list, so a course
 * stays chosen while the search text changes.
 */
#include "app/onboarding/CourseSearchViewModel.h"

#include <algorithm>

#include "AccountService/AccountService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {
constexpr double kQueryThrottle = 0.3;

// Compares ids only, so a chosen course still matches when the server returns it with other
// details changed.
bool holds(const std::vector<Course>& courses, const foundation::UUID& id) {
    return std::any_of(courses.begin(), courses.end(), [&](const Course& course) { return course.id == id; });
}

CourseSearchCellViewModel row(const Course& course, bool selected) { return {course.id, course, course.title, selected}; }
}  // namespace

CourseSearchViewModel::CourseSearchViewModel(const SchoolAutoComplete& school, std::vector<Course> selected)
    : SearchableSheetViewModel("search_course_title", "search_course_placeholder"),
      validateButtonTitle(localized("button_done_title")),
      allowMultipleSelection(school.allowMultipleCurriculums),
      selectedCourses(std::move(selected)) {
    // Set here and not in the initializer list, because the subject is declared after this stream
    // and is not yet constructed there.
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
            // The error is replaced inside the query's own stream: a failed query shows an empty
            // list, and the next text still starts a new one. An answer to an older text is
            // dropped by switchToLatest.
            return services->account.getCourses(schoolId, text)
                .map([](const GetCoursesResponse& response) { return response.courses; })
                .replaceError(Courses{});
        })
        .switchToLatest()
        .receiveOn(scheduler)
        .map([this](const Courses& courses) {
            std::vector<CourseSearchCellViewModel> rows;
            // Marks come from the selection and not from the previous rows, so a chosen course
            // that left the list is marked again when it returns.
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
    // With several allowed, choosing one course gives true, and tapping it again empties the
    // selection and gives false. With one allowed it is false throughout.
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
    // The list may have been replaced since the tap. The selection has already changed, so only
    // the mark is left out.
    if (found == rows.end()) return;
    *found = row(course, selected);
    searchResult.set(std::move(rows));
}

void CourseSearchViewModel::validate() {
    if (!selectedCourses.empty()) didSelectCoursesPublisher.send(selectedCourses);
}

}  // namespace kestrova
