#pragma once
// The course picker of a school: a sheet with a search field and the school's courses matching the
// text (one page of 20, no paging). With one course allowed a tap ends the choice at once; with
// several the student marks courses and confirms with the validate button. The owner closes the
// sheet when the choice is published; cancel publishes nothing.
#include <string>
#include <vector>

#include "app/ui/SearchableSheetViewModel.h"
#include "models/SharedModels/Course.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

struct CourseSearchCellViewModel {
    foundation::UUID id;
    Course course;
    std::string title;
    bool isSelected = false;
    bool operator==(const CourseSearchCellViewModel&) const = default;
};

class CourseSearchViewModel : public SearchableSheetViewModel<CourseSearchCellViewModel> {
public:
    CourseSearchViewModel(const SchoolAutoComplete& school, std::vector<Course> selectedCourses);

    reactive::Published<bool> validateButtonIsEnabled{*this, false};
    const std::string validateButtonTitle;
    const bool allowMultipleSelection;
    reactive::AnyPublisher<std::vector<Course>, reactive::Never> didSelectCourses;
    reactive::PassthroughSubject<std::vector<Course>, reactive::Never> didSelectCoursesPublisher;
    // In the order of choice; read and changed on the main queue only.
    std::vector<Course> selectedCourses;

    void toggleCourse(const Course& course);
    // The validate button: the marked courses, when there are some.
    void validate();

private:
    void selectCourse(const Course& course);
    void setRowSelected(const Course& course, bool selected);
};

}  // namespace kestrova
