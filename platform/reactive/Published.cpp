/*
 * Aborts the process when a Published property is set off the main thread, after printing the
 * owner's class to stderr.
 */
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/dispatch/MainQueue.h"
#include "platform/reactive/ObservableObject.h"

namespace reactive::detail {

namespace {
std::string ownerName(const ObservableObject* owner) {
    if (owner == nullptr) return "a property without an owner";
    // ObservableObject has a virtual destructor, so typeid gives the derived class, not the base.
    const char* mangled = typeid(*owner).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free; if it fails, the mangled name is
    // printed instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}
}  // namespace

void requirePublishedSetOnMainThread(const ObservableObject* owner) {
    if (dispatch::isMainThread()) return;
    std::fprintf(stderr,
                 "kestrova: a Published property of %s was set off the main thread; view state is set on "
                 "the main queue (receiveOn(mainScheduler()) first), or the property is declared with "
                 "reactive::anyThread\n",
                 ownerName(owner).c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace reactive::detail
