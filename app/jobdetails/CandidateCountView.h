#pragma once
// The small box under a shortlist offer card: how many students were already selected.
#include <string>

namespace views {
class Node;
}

namespace kestrova {

struct CandidateCountViewModel {
    std::string title;
    std::string detail;
    bool operator==(const CandidateCountViewModel&) const = default;
};

struct CandidateCountView {
    CandidateCountViewModel viewModel;

    views::Node body() const;
};

}  // namespace kestrova
