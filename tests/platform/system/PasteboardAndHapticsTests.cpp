/*
 * Checks the general pasteboard and the haptic recorder, both shared objects that keep a history
 * of what was done to them. Each test clears its object before and after use, so entries from
 * elsewhere don't mix in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/system/FeedbackGenerator.h"
#include "platform/system/UIPasteboard.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

using namespace sysui;

TEST(Pasteboard, KeepsTextsAndURLsWithAChangeCount) {
    auto& board = UIPasteboard::general();
    board.reset();
    // The count is compared with this starting value, not with zero.
    const auto start = board.changeCount();
    EXPECT_FALSE(board.hasStrings());
    board.setString("6f1c-user-id");
    EXPECT_EQ(board.string(), "6f1c-user-id");
    EXPECT_FALSE(board.hasURLs());
    auto url = *foundation::URL::fromString("https://example.test/job?id=1");
    board.setURL(url);
    EXPECT_EQ(board.url(), url);
    EXPECT_EQ(board.string(), url.absoluteString()) << "a URL reads as its text";
    board.setString(std::nullopt);
    EXPECT_FALSE(board.string());
    EXPECT_FALSE(board.url());
    // Three changes: the text, the URL and the clearing. Reads do not count, while setting nothing
    // does.
    EXPECT_EQ(board.changeCount(), start + 3);
    ASSERT_EQ(board.history().size(), 3u);
    EXPECT_EQ(std::get<std::string>(board.history()[0].at(0)), "6f1c-user-id");
    board.reset();
}

TEST(Haptics, PreparesAndFeedbacksAreRecordedInOrderWithTheMainClock) {
    dispatch::VirtualMainQueue mainQueue;
    auto& recorder = HapticRecorder::shared();
    recorder.clear();
    UIImpactFeedbackGenerator rigid(UIImpactFeedbackStyle::rigid);
    rigid.prepare();
    mainQueue.advance(0.25);
    rigid.impactOccurred();
    // An intensity of 1.7 is recorded as 1, the upper limit.
    UIImpactFeedbackGenerator(UIImpactFeedbackStyle::soft).impactOccurred(1.7);
    UINotificationFeedbackGenerator().notificationOccurred(UINotificationFeedbackType::error);
    // NaN is rejected before anything is recorded, so the list below has four events and not five.
    EXPECT_THROW(rigid.impactOccurred(std::nan("")), std::invalid_argument);
    const std::vector<HapticEvent> expected = {
        {"impact", "prepare", "rigid", 1, 0},
        {"impact", "feedback", "rigid", 1, 0.25},
        {"impact", "feedback", "soft", 1, 0.25},
        {"notification", "feedback", "error", 1, 0.25},
    };
    // The prepare is stamped 0 and the rest 0.25, since the virtual clock was advanced once
    // between them.
    EXPECT_EQ(recorder.events(), expected);
    recorder.clear();
}

}  // namespace
