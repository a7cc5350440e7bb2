#pragma once
// Small helpers the search screens share: a name with its count, and the comparison of a
// filter's choice with the store.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::search_detail {

// "name (count)".
std::string countedText(const std::string& name, std::int64_t count);

// Whether a filter screen's choice holds the same records as the store, in any order. Compared on
// sorted copies: opening a screen must not write the store. Insertion sort, as it needs no more of
// `<` than the records give.
template <class Record>
bool sameSelection(std::vector<Record> chosen, std::vector<Record> stored) {
    if (chosen.size() != stored.size()) return false;
    for (auto* records : {&chosen, &stored}) {
        for (std::size_t i = 1; i < records->size(); ++i) {
            for (std::size_t j = i; j > 0 && (*records)[j] < (*records)[j - 1]; --j) std::swap((*records)[j], (*records)[j - 1]);
        }
    }
    return chosen == stored;
}

}  // namespace kestrova::search_detail
