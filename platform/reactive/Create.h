#pragma once
// A publisher over a callback API: the start function runs once per subscription with an
// Emitter, and returns the action that stops the work when the subscription is cancelled.
//
//     Create<Response, NetworkError>([=](Emitter<Response, NetworkError> emitter) {
//         auto task = session.start(request, [emitter](Answer a) {
//             emitter.send(toResponse(a));
//             emitter.send(finished);
//         });
//         return [task] { task->cancel(); };
//     });
#include <functional>
#include <memory>
#include <mutex>

#include "platform/reactive/AnyPublisher.h"

namespace reactive {

namespace detail {
template <class O, class F>
class CreateNode final : public Node<O, F> {
public:
    using Node<O, F>::Node;
    // Keeps the stop action, or runs it at once when the subscription was cancelled meanwhile.
    void setStop(std::function<void()> stop) {
        {
            std::lock_guard lock(mutex_);
            if (!cancelled_) {
                stop_ = std::move(stop);
                return;
            }
        }
        if (stop) stop();
    }

private:
    void didCancel() override {
        std::function<void()> stop;
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            stop = std::move(stop_);
        }
        if (stop) stop();
    }
    // The work ended by itself: nothing to stop, and the action's captures are released.
    void didFinish() override {
        std::function<void()> dropped;
        std::lock_guard lock(mutex_);
        dropped = std::move(stop_);
        stop_ = nullptr;
        cancelled_ = true;
    }
    std::mutex mutex_;
    std::function<void()> stop_;
    bool cancelled_ = false;
};
}  // namespace detail

// The sending end handed to a Create start function. Copies are cheap; sends may come from any
// thread (they are serialised) and are ignored after the completion or a cancel.
template <class Output, class Failure>
class Emitter {
public:
    explicit Emitter(std::shared_ptr<detail::CreateNode<Output, Failure>> node) : node_(std::move(node)) {}

    void send(Output value) const {
        auto node = node_;
        node->serially([node, v = std::move(value)]() mutable { node->emit(std::move(v)); });
    }
    void send() const
        requires std::is_same_v<Output, Unit>
    {
        send(Unit{});
    }
    void send(Completion<Failure> completion) const {
        auto node = node_;
        node->serially([node, completion] { node->finish(completion); });
    }
    bool isCancelled() const { return node_->isDone(); }

private:
    std::shared_ptr<detail::CreateNode<Output, Failure>> node_;
};

template <class Output, class Failure = Never>
class Create : public AnyPublisher<Output, Failure> {
public:
    using Start = std::function<std::function<void()>(Emitter<Output, Failure>)>;

    explicit Create(Start start)
        : AnyPublisher<Output, Failure>([start = std::move(start)](SubscriberPtr<Output, Failure> s) {
              auto node = std::make_shared<detail::CreateNode<Output, Failure>>(std::move(s));
              node->start();
              if (node->isDone()) return;
              node->setStop(start(Emitter<Output, Failure>(node)));
          }) {}
};

}  // namespace reactive
