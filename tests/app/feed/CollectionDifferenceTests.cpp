/*
 * Checks that a difference between two lists carries the right offsets, rebuilds the new list and
 * is as short as possible. Small hand-made lists fix the offsets; random pairs are compared with a
 * separately computed longest common subsequence.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/feed/CollectionDifference.h"

using Difference = kestrova::CollectionDifference<char>;

namespace {

std::vector<char> chars(const std::string& text) { return {text.begin(), text.end()}; }

// Length of the longest common subsequence: a shortest script removes and inserts everything else.
std::size_t lcs(const std::vector<char>& a, const std::vector<char>& b) {
    // t[i][j] covers the first i elements of a and the first j of b; row and column 0 stay zero
    // for the empty prefixes.
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
        }
    }
    return t[a.size()][b.size()];
}

}  // namespace

TEST(CollectionDifferenceTest, OffsetsAreInTheOldListForRemovalsAndTheNewListForInsertions) {
    // Only a, c and d are shared: b leaves old offset 1, x enters at new offset 1 and y at 4.
    const auto d = Difference::between(chars("abcd"), chars("axcdy"));
    ASSERT_EQ(d.removals.size(), 1u);
    EXPECT_EQ(d.removals[0].offset, 1u);
    EXPECT_EQ(d.removals[0].element, 'b');
    ASSERT_EQ(d.insertions.size(), 2u);
    EXPECT_EQ(d.insertions[0].offset, 1u);
    EXPECT_EQ(d.insertions[1].offset, 4u);
    EXPECT_TRUE(Difference::between(chars("abc"), chars("abc")).isEmpty());
    EXPECT_EQ(Difference::between({}, chars("ab")).insertions.size(), 2u);
    EXPECT_EQ(Difference::between(chars("ab"), {}).removals.size(), 2u);
}

TEST(CollectionDifferenceTest, AppliedToTheOldListItGivesTheNewOneWithTheFewestChanges) {
    // The fixed seed keeps the rounds the same from run to run; five letters make repeats
    // frequent, and length 0 brings in empty lists.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> letter('a', 'e');
    for (int round = 0; round < 500; ++round) {
        std::vector<char> from(static_cast<std::size_t>(length(random)));
        std::vector<char> to(static_cast<std::size_t>(length(random)));
        for (auto& c : from) c = static_cast<char>(letter(random));
        for (auto& c : to) c = static_cast<char>(letter(random));
        const auto d = Difference::between(from, to);
        ASSERT_EQ(d.applied(from), to) << std::string(from.begin(), from.end()) << " -> " << std::string(to.begin(), to.end());
        // For abcd and axcdy this gives 4 + 5 - 2 * 3 = 3 changes.
        ASSERT_EQ(d.removals.size() + d.insertions.size(), from.size() + to.size() - 2 * lcs(from, to));
    }
}
