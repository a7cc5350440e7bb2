#pragma once
// The course picker of a school: a sheet with a search field and the school's courses matching the
// text (one page of 20, no paging). With one course allowed a tap ends the choice at once; with
// several the student marks courses and confirms with the validate button. The owner closes the
// sheet when the choice is published; cancel publishes nothing.
#include <memory>
#include <string>
#include <vector>

#include "models/SharedModels/Course.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct CourseSearchCellViewModel {
    foundation::UUID id;
    Course course;
    std::string title;
    bool isSelected = false;
    bool operator==(const CourseSearchCellViewModel&) const = default;
};

class CourseSearchViewModel : public reactive::ObservableObject {
public:
    CourseSearchViewModel(const SchoolAutoComplete& school, std::vector<Course> selectedCourses);

    reactive::Published<std::string> searchText;
    reactive::Published<std::vector<CourseSearchCellViewModel>> searchResult;
    reactive::Published<bool> validateButtonIsEnabled;
    const std::string title;
    const std::string cancelButtonTitle;
    const std::string validateButtonTitle;
    const std::string searchBarPlaceholder;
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

struct CourseSearchCellView {
    CourseSearchCellViewModel viewModel;
    views::Node body() const;
};

struct CourseSearchView {
    views::EnvironmentObject<CourseSearchViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

struct CourseSearchViewContainer {
    views::EnvironmentObject<CourseSearchViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
