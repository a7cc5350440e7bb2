/*
 * Uses the operators, subjects, relays and sources together so that their templates are
 * instantiated and type errors show up when this is built. The long chain asserts no values; the
 * short checks after it confirm that a few sources and bridges also work at run time.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/reactive/Reactive.h"
#include "VirtualScheduler.h"

using namespace reactive;

namespace {
enum class Err { a, b };
struct Model : ObservableObject {
    Published<int> count{*this, 0};
};
}  // namespace

TEST(ReactiveSmoke, EveryOperatorInstantiates) {
    auto vs = reactivetest::makeVirtualScheduler();
    auto sched = vs->any();
    PassthroughSubject<int, Err> subject;
    CurrentValueSubject<std::string, Err> cv("x");
    CancellableSet bag;
    auto p = subject.eraseToAnyPublisher();
    // The types have to fit from step to step. The first tryMap returns a Result, the second may
    // throw and converts the exception to Err. withLatestFrom(cv) turns the int into cv's string,
    // combineLatest(p) makes it a (string, int) tuple, and zip(p, p) wraps that in another tuple.
    // get<0> takes the inner tuple out again, which is why replaceError needs a (string, int)
    // fallback.
    p.map([](int v) { return v * 2; })
        .tryMap([](int v) { return v > 0 ? Result<int, Err>::success(v) : Result<int, Err>::failure(Err::a); })
        .tryMap([](int v) { return v; }, [](std::exception_ptr) { return Err::b; })
        .filter([](int v) { return v != 3; })
        .compactMap([](int v) -> std::optional<int> { return v; })
        .scan(0, [](int acc, int v) { return acc + v; })
        .removeDuplicates()
        .handleEvents({.receiveOutput = [](const int&) {}})
        .receiveOn(sched)
        .subscribeOn(sched)
        .debounce(1, sched)
        .throttle(1, sched, true)
        .delay(1, sched)
        .timeout(1, sched, [] { return Err::a; })
        .merge(p)
        .share()
        .shareReplay()
        .retry(2)
        .first()
        .prefix(3)
        .dropFirst()
        .prepend(1)
        .append(2)
        .catchError([](Err) { return Just(5).setFailureType<Err>(); })
        .flatMap([](int v) { return Just(v); })
        .withLatestFrom(cv)
        .prefixUntilOutputFrom(Just(1))
        .combineLatest(p)
        .zip(p, p)
        .map([](auto t) { return std::get<0>(t); })
        .mapError([](Err) { return 1; })
        .replaceError(std::tuple<std::string, int>{})
        .materialize()
        .collect()
        .sink([](auto) {})
        .store(bag);
    AnyPublisher<AnyPublisher<int, Err>, Err> nested = Just(p).setFailureType<Err>();
    auto c = nested.switchToLatest().ignoreOutput().replaceEmpty(1).mapToUnit().sink([](Completion<Err>) {}, [](Unit) {});
    Model m;
    // Just delivers during the assign call, so the property already holds 4 on the next line.
    Just(4).assign(m.count);
    EXPECT_EQ(m.count.get(), 4);
    auto f = Future<int, Err>([](auto promise) { promise(success(3)); });
    EXPECT_EQ(f.awaitValue(1).value(), 3);
    // The template arguments are deduced from the publisher that the closure returns.
    Deferred d([] { return Just(std::string("d")); });
    EXPECT_EQ(d.async().get(), "d");
    auto rec = Sequence<int>({1, 2}).awaitCompletion(1);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->values.size(), 2u);
    PassthroughRelay<Unit> relay;
    // A relay of Unit can be triggered without an argument.
    relay.accept();
    CurrentValueRelay<int> cvr(1);
    EXPECT_EQ(cvr.value(), 1);
    auto t = timerPublisher(1, sched).sink([](double) {});
    Empty<int, Err> e(false);
    Fail<int, Err> fail(Err::a);
    EXPECT_TRUE(fail.awaitValue(1).isFailure());
}
