#pragma once
// The loaded rows of the saved list, in display order, and the requests for the pages after
// the first. Created by the saved list's model when a first page with job ads arrives.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "JobService/JobAdModel.h"
#include "JobService/JobListRecords.h"
#include "app/jobs/JobListRows.h"
#include "app/ui/IdKeyedList.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class JobAdCardViewModel;
class JobAdSaveManager;

class SavedJobAdsListViewModel : public reactive::ObservableObject,
                                 public std::enable_shared_from_this<SavedJobAdsListViewModel> {
public:
    // A card of the feed's kind, in the saved display context.
    using Card = std::shared_ptr<JobAdCardViewModel>;

    class ContentItem {
    public:
        static ContentItem job(Card card) { return ContentItem(std::move(card)); }
        // The row that asks for the next page when it comes on screen.
        static ContentItem pageLoader(LoadingMoreViewModel loader) { return ContentItem(std::move(loader)); }

        // The job ad's id in its upper-case text form, or "pageLoader".
        std::string id() const;
        const Card* job() const { return std::get_if<0>(&value_); }
        const LoadingMoreViewModel* pageLoader() const { return std::get_if<1>(&value_); }
        std::optional<foundation::UUID> jobAdId() const;
        // Two job rows of the same job ad; a page loader equals nothing, another one included.
        friend bool operator==(const ContentItem& a, const ContentItem& b);

    private:
        explicit ContentItem(std::variant<Card, LoadingMoreViewModel> value) : value_(std::move(value)) {}
        std::variant<Card, LoadingMoreViewModel> value_;
    };
    using Content = IdKeyedList<ContentItem>;

    static constexpr std::size_t pageSize = 10;

    // Empty; create it with std::make_shared.
    SavedJobAdsListViewModel(std::shared_ptr<JobAdSaveManager> jobadSaveManager,
                             reactive::PassthroughSubject<JobAdModel> presentDetailsSubject);

    // The rows on show: the server's rows but those an unsave or dismiss of hers on its way (its
    // outcome unknown included), or accepted since, leaves out, and her saves on their way added.
    reactive::Published<Content> content;

    // Appends the page's job ads to the server's rows (a listed one is skipped) and, after a full
    // page with a next page, the loader row; then shows them as the save manager has them.
    void append(const SavedJobAds& page);
    // The rows on show again from the server's, as the save manager has each ad now: a row her
    // unsave left out comes back in its place once the manager no longer says so. True when any
    // job row is on show.
    bool showAsTheManagerHasThem();
    // Whether the server listed more rows than these (a loader row).
    bool hasMoreOnServer() const;
    // Called by the loader row only.
    void loadNextPage(const std::string& pageToken);

    // Same number of rows, position by position job rows of the same job ad.
    friend bool operator==(const SavedJobAdsListViewModel& a, const SavedJobAdsListViewModel& b);

private:
    std::shared_ptr<JobAdSaveManager> jobadSaveManager;
    reactive::PassthroughSubject<JobAdModel> presentDetailsSubject;

    void removePageLoaders();
    // Every row the server listed, in its order: what `content` shows is taken from here, so a
    // row is never lost by leaving the screen's rows.
    Content listed_;
    // Her saves shown on their way that the server's rows may not hold yet, in the order found.
    Content herSaves_;

    reactive::AnyCancellable requestCancellable;
};

}  // namespace kestrova
