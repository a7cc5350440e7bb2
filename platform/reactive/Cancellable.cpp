#include "platform/reactive/Cancellable.h"

#include <mutex>

namespace reactive {

struct AnyCancellable::Token {
    std::mutex mutex;
    std::shared_ptr<Cancellable> cancellable;
    std::function<void()> action;

    void cancel() {
        std::shared_ptr<Cancellable> c;
        std::function<void()> a;
        {
            std::lock_guard lock(mutex);
            c = std::move(cancellable);
            a = std::move(action);
            cancellable.reset();
            action = nullptr;
        }
        if (c) c->cancel();
        if (a) a();
    }
    ~Token() { cancel(); }
};

AnyCancellable::AnyCancellable(std::shared_ptr<Cancellable> cancellable) : token_(std::make_shared<Token>()) {
    token_->cancellable = std::move(cancellable);
}

AnyCancellable::AnyCancellable(std::function<void()> cancel) : token_(std::make_shared<Token>()) {
    token_->action = std::move(cancel);
}

void AnyCancellable::cancel() const {
    if (token_) token_->cancel();
}

void AnyCancellable::store(std::set<AnyCancellable>& bag) const { bag.insert(*this); }

void AnyCancellable::store(std::vector<AnyCancellable>& bag) const { bag.push_back(*this); }

}  // namespace reactive
