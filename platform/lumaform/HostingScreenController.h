#pragma once
// The controller that hosts one declarative screen: on every appearance it paints the hosting
// view with design colour 19, then runs its configuration closure (which therefore has the
// last word).
#include <functional>
#include <memory>

#include "platform/views/HostingController.h"

namespace lumaform {

class HostingScreenController : public views::UIHostingController {
public:
    using Configuration = std::function<void(HostingScreenController&)>;
    explicit HostingScreenController(views::Node rootView, Configuration configuration = nullptr)
        : views::UIHostingController(std::move(rootView)), configuration(std::move(configuration)) {}
    static std::shared_ptr<HostingScreenController> make(views::Node rootView, Configuration configuration = nullptr) {
        return std::make_shared<HostingScreenController>(std::move(rootView), std::move(configuration));
    }
    std::string className() const override { return "HostingScreenController"; }

    Configuration configuration;

    void viewWillAppear(bool animated) override;
};

}  // namespace lumaform
