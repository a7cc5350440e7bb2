#pragma once
// The small rows of the job lists: the next-page loader, the end-of-list footer and the empty state,
// with their models.
#include <functional>
#include <string>
#include <utility>

#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// Runs `onAppear` when the loader row comes on screen. Never equal to anything, itself included,
// so a list holding a loader always differs and the loader keeps asking for the next page.
struct LoadingMoreViewModel {
    std::function<void()> onAppear;
    friend bool operator==(const LoadingMoreViewModel&, const LoadingMoreViewModel&) { return false; }
};

struct JobListUpToDateViewModel {
    std::string title;
    std::string message;
    bool operator==(const JobListUpToDateViewModel&) const = default;
};

struct EmptyJobsListViewModel {
    std::string iconName;
    std::string title;
    std::string body;

    // "img_jobs_empty" with the localized empty-feed texts.
    EmptyJobsListViewModel();
    EmptyJobsListViewModel(std::string iconName, std::string title, std::string body)
        : iconName(std::move(iconName)), title(std::move(title)), body(std::move(body)) {}
    bool operator==(const EmptyJobsListViewModel&) const = default;
};

struct LoadingMoreView {
    LoadingMoreViewModel viewModel;
    views::Node body() const;
};

// Its badge pops from a quarter of its size when the row comes on screen.
struct JobListUpToDateView {
    JobListUpToDateViewModel viewModel;
    views::State<double> _scale{0.25};
    views::Node body() const;
};

struct EmptyJobsListView {
    EmptyJobsListViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
