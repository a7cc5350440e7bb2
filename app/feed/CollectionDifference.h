#pragma once
// The change from one ordered list to another as removals (offsets in the old list) and
// insertions (offsets in the new list), with no moves: a shortest edit script found with Myers'
// algorithm. Applying the removals from the highest offset down, then the insertions from the
// lowest up, turns the old list into the new one.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace kestrova {

template <class Element>
struct CollectionDifference {
    struct Change {
        std::size_t offset;
        Element element;
    };
    std::vector<Change> removals;    // ascending offsets
    std::vector<Change> insertions;  // ascending offsets

    bool isEmpty() const { return removals.empty() && insertions.empty(); }

    // The old list with this difference applied.
    std::vector<Element> applied(std::vector<Element> list) const {
        for (auto it = removals.rbegin(); it != removals.rend(); ++it) list.erase(list.begin() + it->offset);
        for (const auto& insertion : insertions) list.insert(list.begin() + insertion.offset, insertion.element);
        return list;
    }

    template <class Equal>
    static CollectionDifference between(const std::vector<Element>& from, const std::vector<Element>& to, Equal equal);
    static CollectionDifference between(const std::vector<Element>& from, const std::vector<Element>& to) {
        return between(from, to, [](const Element& a, const Element& b) { return a == b; });
    }
};

template <class Element>
template <class Equal>
CollectionDifference<Element> CollectionDifference<Element>::between(const std::vector<Element>& from,
                                                                      const std::vector<Element>& to, Equal equal) {
    const long n = static_cast<long>(from.size());
    const long m = static_cast<long>(to.size());
    const long max = n + m;
    // v[k + max]: the furthest x reached on diagonal k; one snapshot per round for the way back.
    std::vector<long> v(static_cast<std::size_t>(2 * max + 2), 0);
    std::vector<std::vector<long>> trace;
    const auto at = [max](std::vector<long>& row, long k) -> long& { return row[static_cast<std::size_t>(k + max)]; };
    long rounds = 0;
    for (long d = 0; d <= max; ++d) {
        trace.push_back(v);
        bool done = false;
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
            long y = x - k;
            while (x < n && y < m && equal(from[static_cast<std::size_t>(x)], to[static_cast<std::size_t>(y)])) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x >= n && y >= m) {
                done = true;
                break;
            }
        }
        if (done) {
            rounds = d;
            break;
        }
    }

    CollectionDifference difference;
    long x = n;
    long y = m;
    for (long d = rounds; d > 0; --d) {
        auto& row = trace[static_cast<std::size_t>(d)];
        const long k = x - y;
        const bool down = k == -d || (k != d && at(row, k - 1) < at(row, k + 1));
        const long previousK = down ? k + 1 : k - 1;
        const long previousX = at(row, previousK);
        const long previousY = previousX - previousK;
        if (down) {
            difference.insertions.push_back({static_cast<std::size_t>(previousY), to[static_cast<std::size_t>(previousY)]});
        } else {
            difference.removals.push_back({static_cast<std::size_t>(previousX), from[static_cast<std::size_t>(previousX)]});
        }
        x = previousX;
        y = previousY;
    }
    std::reverse(difference.removals.begin(), difference.removals.end());
    std::reverse(difference.insertions.begin(), difference.insertions.end());
    return difference;
}

}  // namespace kestrova
