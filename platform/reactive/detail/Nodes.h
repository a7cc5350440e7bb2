#pragma once
// The building blocks of the operators. Every operator subscription is a Node: it holds its
// downstream subscriber and its upstream subscriptions, and both links are dropped when it
// finishes or is cancelled, so no reference cycle outlives a subscription.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/reactive/Completion.h"
#include "platform/reactive/Subscriber.h"
#include "platform/reactive/detail/SerialGate.h"

namespace reactive::detail {

// The state every operator subscription shares whatever its types: the upstream
// subscriptions, the end flag, the serial gate and the downstream (held untyped). Kept out of
// the template and compiled once (NodeCore.cpp): a Node is made for every operator of every
// chain, and code here would otherwise be generated again for each pair of types.
class NodeCore : public Subscription, public std::enable_shared_from_this<NodeCore> {
public:
    explicit NodeCore(std::shared_ptr<void> downstream);
    ~NodeCore() override;

    void cancel() override;

    // Keeps an upstream subscription under an id, or cancels it at once if this node is over.
    void attachUpstream(SubscriptionPtr subscription, int id = 0);
    // Forgets an upstream that completed; with cancel, also stops it.
    void detachUpstream(int id, bool cancelIt);

    bool isDone() const;

    // Runs work serialised with every other work of this node: events of several upstreams
    // and timers pass through here one at a time.
    void serially(std::function<void()> work);

protected:
    // The downstream while this node is not over, else null.
    std::shared_ptr<void> liveDownstream() const;
    // Ends the node: stops every upstream and runs didFinish, then hands back the downstream
    // to complete. Null when the node was already over.
    std::shared_ptr<void> end();

    virtual void didCancel() {}
    virtual void didFinish() {}

private:
    SerialGate gate_;

    mutable std::mutex mutex_;
    std::shared_ptr<void> downstream_;
    std::vector<std::pair<int, SubscriptionPtr>> upstreams_;
    bool done_ = false;
};

// The downstream half of an operator subscription, and the Subscription it hands downstream.
template <class Out, class FOut>
class Node : public NodeCore {
public:
    explicit Node(SubscriberPtr<Out, FOut> downstream) : NodeCore(std::move(downstream)) {}

    std::shared_ptr<Node> shared_from_this() { return std::static_pointer_cast<Node>(NodeCore::shared_from_this()); }

    // Hands this node to the downstream as its subscription. Call once, before any event.
    void start() {
        if (auto d = liveDownstream()) typed(d)->receiveSubscription(NodeCore::shared_from_this());
    }

    // Sends a value downstream unless this node is over.
    void emit(Out value) {
        if (auto d = liveDownstream()) typed(d)->receive(std::move(value));
    }

    // Ends the node: stops every upstream, then completes downstream. Later calls do nothing.
    void finish(Completion<FOut> completion) {
        if (auto d = end()) typed(d)->receiveCompletion(std::move(completion));
    }

private:
    static Subscriber<Out, FOut>* typed(const std::shared_ptr<void>& d) {
        return static_cast<Subscriber<Out, FOut>*>(d.get());
    }
};

// A subscriber that hands its events to closures; the way multi-source operators listen to
// each of their sources.
template <class O, class F>
class Forwarder final : public Subscriber<O, F> {
public:
    Forwarder(std::function<void(SubscriptionPtr)> onSubscription, std::function<void(O)> onValue,
              std::function<void(Completion<F>)> onCompletion)
        : onSubscription_(std::move(onSubscription)), onValue_(std::move(onValue)),
          onCompletion_(std::move(onCompletion)) {}

    void receiveSubscription(SubscriptionPtr s) override { onSubscription_(std::move(s)); }
    void receive(O value) override { onValue_(std::move(value)); }
    void receiveCompletion(Completion<F> c) override {
        // Dropping the closures after completion releases the node they hold.
        auto onCompletion = std::move(onCompletion_);
        onValue_ = nullptr;
        onSubscription_ = nullptr;
        if (onCompletion) onCompletion(std::move(c));
    }

private:
    std::function<void(SubscriptionPtr)> onSubscription_;
    std::function<void(O)> onValue_;
    std::function<void(Completion<F>)> onCompletion_;
};

template <class O, class F>
std::shared_ptr<Forwarder<O, F>> forwarder(std::function<void(SubscriptionPtr)> onSubscription,
                                           std::function<void(O)> onValue,
                                           std::function<void(Completion<F>)> onCompletion) {
    return std::make_shared<Forwarder<O, F>>(std::move(onSubscription), std::move(onValue), std::move(onCompletion));
}

// A single-upstream operator whose behaviour is a Handler with
//   value(In&&, LiftNode&) and completion(Completion<FIn>&&, LiftNode&),
// and optionally subscribed() and cancelled(). Upstream calls never overlap, so the handler
// keeps its per-subscription state without a lock.
template <class In, class FIn, class Out, class FOut, class Handler>
class LiftNode final : public Node<Out, FOut>, public Subscriber<In, FIn> {
public:
    LiftNode(SubscriberPtr<Out, FOut> downstream, Handler handler)
        : Node<Out, FOut>(std::move(downstream)), handler_(std::move(handler)) {}

    void receiveSubscription(SubscriptionPtr s) override {
        if constexpr (requires { handler_.subscribed(); }) handler_.subscribed();
        this->attachUpstream(std::move(s));
        this->start();
    }
    void receive(In value) override {
        if (this->isDone()) return;
        handler_.value(std::move(value), *this);
    }
    void receiveCompletion(Completion<FIn> c) override {
        if (this->isDone()) return;
        handler_.completion(std::move(c), *this);
    }

private:
    void didCancel() override {
        if constexpr (requires { handler_.cancelled(); }) handler_.cancelled();
    }
    Handler handler_;
};

template <class OnValue, class OnCompletion>
struct Handler {
    OnValue onValue;
    OnCompletion onCompletion;
    template <class V, class N>
    void value(V&& v, N& node) {
        onValue(std::forward<V>(v), node);
    }
    template <class C, class N>
    void completion(C&& c, N& node) {
        onCompletion(std::forward<C>(c), node);
    }
};
template <class OnValue, class OnCompletion>
Handler<OnValue, OnCompletion> handler(OnValue v, OnCompletion c) {
    return {std::move(v), std::move(c)};
}

// Completion handler that passes the completion on unchanged.
inline constexpr auto passCompletion = [](auto&& c, auto& node) { node.finish(std::forward<decltype(c)>(c)); };

// A subscription that only records that it was cancelled (synchronous sources).
class FlagSubscription final : public Subscription {
public:
    void cancel() override { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// The type-independent half of SinkNode, compiled once (NodeCore.cpp): the upstream, the end
// flag and the closures (held untyped), released on cancel or completion.
class SinkCore : public Cancellable {
public:
    void cancel() override;

protected:
    explicit SinkCore(std::shared_ptr<void> handlers);
    ~SinkCore() override;

    void keepUpstream(SubscriptionPtr subscription);
    // The closures while the sink is live, else null.
    std::shared_ptr<void> liveHandlers();
    // Ends the sink and hands back its closures (null when it was over already) and its
    // upstream, which the caller keeps until the completion closure has run.
    struct Ended {
        std::shared_ptr<void> handlers;
        SubscriptionPtr upstream;
    };
    Ended endForCompletion();

private:
    std::mutex mutex_;
    std::shared_ptr<void> handlers_;
    SubscriptionPtr upstream_;
    bool done_ = false;
};

// The end of a chain: calls the closures of sink(). Cancelling or completing releases them.
template <class O, class F>
class SinkNode final : public Subscriber<O, F>, public SinkCore {
public:
    SinkNode(std::function<void(Completion<F>)> onCompletion, std::function<void(O)> onValue)
        : SinkCore(std::make_shared<Handlers>(Handlers{std::move(onCompletion), std::move(onValue)})) {}

    void receiveSubscription(SubscriptionPtr s) override { keepUpstream(std::move(s)); }
    void receive(O value) override {
        // h keeps the closure alive even if it cancels this sink while it runs.
        auto h = liveHandlers();
        if (h && typed(h)->onValue) typed(h)->onValue(std::move(value));
    }
    void receiveCompletion(Completion<F> c) override {
        auto ended = endForCompletion();
        if (ended.handlers && typed(ended.handlers)->onCompletion) typed(ended.handlers)->onCompletion(std::move(c));
    }

private:
    struct Handlers {
        std::function<void(Completion<F>)> onCompletion;
        std::function<void(O)> onValue;
    };
    static Handlers* typed(const std::shared_ptr<void>& h) { return static_cast<Handlers*>(h.get()); }
};

}  // namespace reactive::detail
