#pragma once
// Runs work later, never on the caller's stack.
#include <functional>

#include "platform/dispatch/DispatchQueue.h"

namespace kestrova {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void execute(std::function<void()> work) = 0;
};

// One serial queue: work runs one item at a time, in submission order.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(dispatch::DispatchQueue dispatcher) : dispatcher(std::move(dispatcher)) {}
    void execute(std::function<void()> work) override { dispatcher.async(std::move(work)); }

    dispatch::DispatchQueue dispatcher;
};

}  // namespace kestrova
