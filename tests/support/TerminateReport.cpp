// Compiled into every test program. When a test program ends through std::terminate (an
// exception thrown from a destructor, or on a thread other than the test's), the default handler
// prints only the exception's text; this one also names the running test and prints the stack,
// so that a rare abort on a loaded CI machine can be traced from its log alone.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <execinfo.h>
#include <gtest/gtest.h>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

[[noreturn]] void kestrovaTerminateReport() {
    if (const auto pending = std::current_exception()) {
        try {
            std::rethrow_exception(pending);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "terminate: uncaught exception: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "terminate: uncaught exception of an unknown type\n");
        }
    } else {
        std::fprintf(stderr, "terminate called without an active exception\n");
    }
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::fprintf(stderr, "terminate: while running %s.%s\n", test->test_suite_name(), test->name());
    }
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    }
    std::abort();
}

const bool kestrovaTerminateReportInstalled = (std::set_terminate(kestrovaTerminateReport), true);

}  // namespace
