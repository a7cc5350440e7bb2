// Type conformance and the shared item's provider: what is offered under which identifier, and how
// it arrives (off the caller's thread, with an error when nothing conforms).
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/extension/NSItemProvider.h"
#include "platform/extension/UTType.h"

namespace {

using namespace extension;

// Conformance runs one way, from the narrower type to the wider: a PDF is data, but data is not a
// PDF. It also passes through the levels between, so a PDF counts as an item. An unknown
// identifier conforms to itself and not even to the general item type.
TEST(UTTypeTest, ConformanceFollowsTheTypeTree) {
    struct Case {
        const char* type;
        const char* conformsTo;
        bool expected;
    };
    const Case cases[] = {
        {kUTTypePDF, kUTTypePDF, true},        {kUTTypePDF, kUTTypeData, true},
        {kUTTypePDF, kUTTypeContent, true},    {kUTTypePDF, kUTTypeItem, true},
        {kUTTypePDF, kUTTypeFileURL, false},   {kUTTypeFileURL, kUTTypeURL, true},
        {kUTTypeFileURL, kUTTypePDF, false},   {kUTTypePNG, kUTTypeImage, true},
        {kUTTypePNG, kUTTypePDF, false},       {kUTTypeData, kUTTypePDF, false},
        {"com.example.unknown", "com.example.unknown", true}, {"com.example.unknown", kUTTypeItem, false},
    };
    // The message names the pair, since a failure in a loop would otherwise not tell which row it
    // came from.
    for (const auto& c : cases) EXPECT_EQ(UTTypeConformsTo(c.type, c.conformsTo), c.expected) << c.type << " / " << c.conformsTo;
}

// An empty or unknown extension is no error: it falls back to the general data type.
TEST(UTTypeTest, AFileIsTypedByItsExtensionWithoutCase) {
    EXPECT_EQ(UTTypeForFilenameExtension("pdf"), kUTTypePDF);
    EXPECT_EQ(UTTypeForFilenameExtension("PDF"), kUTTypePDF);
    EXPECT_EQ(UTTypeForFilenameExtension("jpeg"), kUTTypeJPEG);
    EXPECT_EQ(UTTypeForFilenameExtension(""), kUTTypeData);
    EXPECT_EQ(UTTypeForFilenameExtension("docx"), kUTTypeData);
}

// What one load delivered and on which thread. Success is an item without an error, failure an
// error without an item. With both empty, the callback never came.
struct Loaded {
    std::optional<NSSecureCoding> item;
    std::optional<foundation::NSError> error;
    std::thread::id thread;
};

// Turns the callback into a blocking call. The promise is shared with the callback, so one that
// arrives after the timeout still has a live promise to fill although this function has returned.
Loaded load(const NSItemProvider& provider, const std::string& type) {
    auto promise = std::make_shared<std::promise<Loaded>>();
    auto future = promise->get_future();
    provider.loadItem(type, {}, [promise](std::optional<NSSecureCoding> item, std::optional<foundation::NSError> error) {
        promise->set_value({std::move(item), std::move(error), std::this_thread::get_id()});
    });
    // Ten seconds is only a guard against hanging, as a load that works returns as soon as the
    // callback fires.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the provider never called back";
        return {};
    }
    return future.get();
}

TEST(NSItemProviderTest, AFileIsOfferedUnderItsTypeAndAsAFileAddress) {
    const auto url = foundation::URL::fileURLWithPath("/tmp/Resume Camille.pdf");
    const auto provider = NSItemProvider::contentsOfURL(url);
    // The order counts: the file's own type comes first, then the file address. The type follows
    // from the name, since no file is created here.
    EXPECT_EQ(provider->registeredTypeIdentifiers(), (std::vector<std::string>{kUTTypePDF, kUTTypeFileURL}));
    EXPECT_TRUE(provider->hasItemConformingToTypeIdentifier(kUTTypePDF));
    EXPECT_TRUE(provider->hasItemConformingToTypeIdentifier(kUTTypeFileURL));
    // Data isn't registered. The answer is yes because a PDF conforms to it.
    EXPECT_TRUE(provider->hasItemConformingToTypeIdentifier(kUTTypeData));
    EXPECT_FALSE(provider->hasItemConformingToTypeIdentifier(kUTTypeImage));

    const auto loaded = load(*provider, kUTTypePDF);
    // The handler has to run on another thread than the one that asked.
    EXPECT_NE(loaded.thread, std::this_thread::get_id());
    ASSERT_TRUE(loaded.item);
    // Asking for the PDF type gives the file's URL, not its bytes.
    ASSERT_TRUE(std::holds_alternative<foundation::URL>(*loaded.item));
    EXPECT_EQ(std::get<foundation::URL>(*loaded.item), url);
    EXPECT_FALSE(loaded.error);
}

TEST(NSItemProviderTest, LoadingFailsWhenNothingConformsOrTheItemCannotBeMade) {
    NSItemProvider provider;
    provider.registerItem(kUTTypePNG, NSSecureCoding(foundation::Data::fromString("png")));
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    provider.registerItem(kUTTypePDF, NSItemProvider::Loader([]() -> NSSecureCoding {
                              throw foundation::NSError("NSCocoaErrorDomain", 260);
                          }));

    // Neither a PNG nor a PDF conforms to a file URL, so the provider answers with an error of its
    // own.
    const auto unavailable = load(provider, kUTTypeFileURL);
    EXPECT_FALSE(unavailable.item);
    ASSERT_TRUE(unavailable.error);
    EXPECT_EQ(unavailable.error->domain(), NSItemProviderErrorDomain);
    EXPECT_EQ(unavailable.error->code(), NSItemProviderUnavailableCoercionError);

    // Here a loader exists but throws. The error has to arrive at the handler with its code
    // unchanged instead of escaping on the loading thread.
    const auto failed = load(provider, kUTTypePDF);
    EXPECT_FALSE(failed.item);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code(), 260);

    // Data registered first is what a request for data gets.
    const auto data = load(provider, kUTTypeData);
    ASSERT_TRUE(data.item);
    // Both registrations conform to data and the PNG came first. Had the PDF been picked, its
    // loader would have thrown and there would be no item.
    EXPECT_TRUE(std::holds_alternative<foundation::Data>(*data.item));
}

TEST(NSItemProviderTest, ALoadCountsAsPendingUntilItsHandlerHasReturned) {
    std::promise<void> gate;
    // A shared future can be copied into the loader's closure, while a plain one can only be
    // moved.
    std::shared_future<void> opened = gate.get_future().share();
    NSItemProvider provider;
    provider.registerItem(kUTTypePDF, NSItemProvider::Loader([opened]() -> NSSecureCoding {
                              // Holds the load open until the test sets the gate, which makes the
                              // count of 1 below certain and not a matter of timing. The limit
                              // frees the loading thread if the test stops early.
                              opened.wait_for(std::chrono::seconds(10));
                              return foundation::URL::fileURLWithPath("/tmp/cv.pdf");
                          }));
    // Loads of the tests before this one may still be counting down.
    const auto settled = [](std::chrono::steady_clock::time_point end) {
        while (NSItemProvider::pendingLoadCount() != 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        // Reads the count once more, so the result depends on the count and not on why the loop
        // ended.
        return NSItemProvider::pendingLoadCount() == 0;
    };
    // The count is shared by all providers, so it has to be zero before this test can expect
    // exactly 1.
    ASSERT_TRUE(settled(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    std::promise<void> handled;
    provider.loadItem(kUTTypePDF, {}, [&handled](std::optional<NSSecureCoding>, std::optional<foundation::NSError>) {
        handled.set_value();
    });
    EXPECT_EQ(NSItemProvider::pendingLoadCount(), 1);
    gate.set_value();
    ASSERT_EQ(handled.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The handler signals before it has returned, and the count drops only after that. It may
    // therefore still be 1 at this point, so it is polled instead of compared once.
    EXPECT_TRUE(settled(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
}

}  // namespace
