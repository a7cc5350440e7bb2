#pragma once
// The online tests on the profile: a section with one card per test the student may see, an
// invitation for a test not taken yet and the result for a taken one (a disabled test shows
// nothing). A tap tracks the click and asks the router to open the test over the profile; each
// card tracks its first display once per card model.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "UserProfileService/InnoTestsResult.h"
#include "models/SharedModels/InnoTest.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"

namespace kestrova {

class InnoTestProfileTestCardViewModel {
public:
    static std::shared_ptr<InnoTestProfileTestCardViewModel> orlenna();
    static std::shared_ptr<InnoTestProfileTestCardViewModel> tavin();

    std::string illustration;
    std::string name;
    std::string duration;
    std::string title;
    std::string description;
    lumaform::LumaformColor testColor{0};
    InnoTest innoTest = InnoTest::orlenna(InnoTest::Destination::test);
    bool isDisplayed = false;

    void tap() const;
    void appear();
};

class InnoTestProfileResultCardViewModel {
public:
    // One row per professional value (its name, then its value with "%"), or the Tavin result's
    // name and description.
    using Result = std::variant<std::vector<std::pair<std::string, std::string>>, std::pair<std::string, std::string>>;

    InnoTestProfileResultCardViewModel(std::string name, const ProtobufTimestamp& createTime, std::string title, Result result,
                                       InnoTest innoTest);
    static std::shared_ptr<InnoTestProfileResultCardViewModel> orlenna(const OrlennaResult& record);
    static std::shared_ptr<InnoTestProfileResultCardViewModel> tavin(const TavinResult& record);

    std::string name;
    std::string completionDate;
    std::string title;
    std::string seeResultButtonTitle;
    Result result;
    InnoTest innoTest;
    bool isDisplayed = false;

    void tap() const;
    void appear();
};

// The feed's invitation to the Orlenna test; the feed places it among its rows and opens the test
// over the tabs. Two cards are the same card when their titles are.
class OrlennaCardViewModel {
public:
    OrlennaCardViewModel();

    std::string title;
    std::string buttonTitle;
    std::string illustrationName;
    bool isDisplayed = false;

    std::size_t id() const { return std::hash<std::string>{}(title); }
    bool operator==(const OrlennaCardViewModel& other) const { return id() == other.id(); }

    void tap() const;
    void appear();
};

struct OrlennaCardView {
    std::shared_ptr<OrlennaCardViewModel> viewModel;
    views::Node body() const;
};

struct InnoTestProfileTestCardView {
    std::shared_ptr<InnoTestProfileTestCardViewModel> viewModel;
    views::Node body() const;
};

struct InnoTestProfileResultCardView {
    std::shared_ptr<InnoTestProfileResultCardViewModel> viewModel;
    views::Node body() const;
};

class InnoTestsSectionViewModel : public reactive::ObservableObject {
public:
    using InnoTestsCards = std::variant<std::shared_ptr<InnoTestProfileTestCardViewModel>, std::shared_ptr<InnoTestProfileResultCardViewModel>>;

    // The profile hands each new result to a new section, so the cards are made here once.
    explicit InnoTestsSectionViewModel(const InnoTestsResult& result);

    reactive::Published<std::vector<InnoTestsCards>> cards;
    std::string title;
};

struct InnoTestsSectionView {
    std::shared_ptr<InnoTestsSectionViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
