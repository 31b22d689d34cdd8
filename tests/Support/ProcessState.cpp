// Every test starts from the process-wide state the program started with, whatever order the tests
// run in (--gtest_shuffle) and however many run in one process.
//
// Each test runs in a fresh runtime context (a HeadlessApp it makes brings its own on top), so the
// world, the clock, the screen, input and every class-wide instance start anew; the context and
// whatever the test left in it are destroyed when the test ends.
//
// The SDK facades' slots are in the context too, so the implementation a test (or the game it
// booted) installed or made on first use, with its data directory and its fatal-error handler, is
// destroyed with it and the next test gets a fresh default; a terminate handler still installed
// after that is a leak of the test itself and fails it.
#include <gtest/gtest.h>

#include <exception>
#include <memory>

#include "Platform/Runtime/RuntimeContext.h"

namespace {

class ProcessState final : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override { _terminate = std::get_terminate(); }

    void OnTestStart(const ::testing::TestInfo&) override { _context = std::make_unique<Platform::RuntimeContext>(); }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        _context.reset();
        if (std::get_terminate() != _terminate) {
            std::set_terminate(_terminate);
            ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                          << " left a terminate handler installed after its SDKs were destroyed";
        }
    }

private:
    std::terminate_handler _terminate = nullptr;
    std::unique_ptr<Platform::RuntimeContext> _context;
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessState);
    return true;
}();

}  // namespace
