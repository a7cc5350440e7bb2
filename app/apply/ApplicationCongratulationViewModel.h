#pragma once
// The screen that replaces an apply screen once the server accepted the application. Its texts
// are fixed at creation; only the navigation title tells a two-click application from a fast one.
#include <string>

#include "AnimationView/KestrovaAnimation.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class ApplicationCongratulationViewModel : public reactive::ObservableObject {
public:
    // True after a fast application (cover letter or message), false after two-click apply.
    explicit ApplicationCongratulationViewModel(bool applyType);

    std::string title;
    std::string subtitle;
    KestrovaAnimation animationName = KestrovaAnimation::sendingApplication;
    // The description, its emphasised passage (first occurrence only) in a heavier weight.
    lumaform::AttributedText description;
    std::string buttonTitle;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didFinishSubject;

    void close() { didFinishSubject.send(); }
};

}  // namespace kestrova
