#pragma once
#include "platform/reactive/PassthroughSubject.h"

namespace reactive {

// Base of view models. Every Published member built with the owner sends on objectWillChange
// just before its value changes. Not copyable: its published members point back at it.
class ObservableObject {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    PassthroughSubject<Unit, Never> objectWillChange;
};

}  // namespace reactive
