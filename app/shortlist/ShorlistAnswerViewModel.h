#pragma once
// The answer block of a shortlist offer: the student accepts (declares interest) or refuses it. The
// answer goes to the job service and runs to its end even when the screen is gone meanwhile; on
// success the rest of the app hears of it through `didRespond` (while this model lives) and
// through the did-accept and did-reject notifications (always). While one answer is on its way a
// second one, from the other button or a link's pending action, is ignored: the server never gets
// both. An answer is a write on the offer (`thing`): it leaves after any earlier answer to the
// offer, whichever screen made it, and a block opened while one is on its way shows it on its way
// until it ends. (The type's name keeps the platform's spelling, "Shorlist".)
//
//     auto answer = std::make_shared<ShorlistAnswerViewModel>(shortlist.id);
//     answer->answer(ShorlistAnswerViewModel::Answer::accepted);   // what the accept button does
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/WritesOnTheirWay.h"
#include "app/ui/SnackbarView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class ShorlistAnswerViewModel : public reactive::ObservableObject,
                                public std::enable_shared_from_this<ShorlistAnswerViewModel> {
public:
    enum class Answer { accepted, rejected };
    // The offer's answer as the registry of her writes holds it: none while the offer is pending.
    using HeldAnswer = std::optional<Answer>;

    struct State {
        struct Error {
            lumaform::AlertBannerViewModel banner;
            bool operator==(const Error&) const = default;
        };
        struct Answered {
            SnackbarViewModel snackbar;
            bool operator==(const Answered&) const = default;
        };
        struct Unanswered {
            bool operator==(const Unanswered&) const = default;
        };
        std::variant<Error, Answered, Unanswered> value;

        static State error(lumaform::AlertBannerViewModel banner) { return {Error{std::move(banner)}}; }
        static State answered(SnackbarViewModel snackbar) { return {Answered{std::move(snackbar)}}; }
        static State unanswered() { return {Unanswered{}}; }
        const Error* asError() const { return std::get_if<Error>(&value); }
        const Answered* asAnswered() const { return std::get_if<Answered>(&value); }
        bool isUnanswered() const { return std::holds_alternative<Unanswered>(value); }
        bool operator==(const State&) const = default;
    };

    static constexpr const char* didAcceptShortlist = "kestrova.notifications.did.accept.shortlist";
    static constexpr const char* didRejectShortlist = "kestrova.notifications.did.reject.shortlist";
    static constexpr const char* shortlistIdKey = "shortlist_id";

    explicit ShorlistAnswerViewModel(foundation::UUID shortlistId);

private:
    // Before `didRespond`, which is made from it.
    reactive::PassthroughSubject<Answer, reactive::Never> didRespondSubject_;

public:
    reactive::Published<State> state{*this, State::unanswered()};
    reactive::Published<bool> acceptShortlistIsLoading{*this, false};
    reactive::Published<bool> rejectShortlistIsLoading{*this, false};
    reactive::Published<bool> shouldDisplaySnackBar{*this, false};
    const std::string acceptShortlistButtonTitle;
    const std::string rejectShortlistButtonTitle;
    // Input: an answer the student chose. Ignored while another answer is on its way; while her
    // last answer is only unsettled (shown on its way until the server's answer settles it), her
    // next one is sent after it.
    reactive::PassthroughSubject<Answer, reactive::Never> didRespondPublisher;
    // Output, on the main queue: each answer the server took, after this model has shown it.
    reactive::AnyPublisher<Answer, reactive::Never> didRespond;

    // What the two buttons do: that answer's spinner, then the answer sent.
    void answer(Answer answer);
    bool isAnswering() const { return inFlight_.has_value() || earlierOnItsWay_; }
    // The offer as a thing of the registry of her writes.
    static std::string thing(const foundation::UUID& shortlistId);

    // The notification of an answer, and the shortlist id read back from one (none when the user
    // information lacks the key or holds something else than a UUID under it).
    static foundation::Notification makeShortlistAnswerNotification(const std::string& name, const foundation::UUID& shortlistId);
    static std::optional<foundation::UUID> shortlistId(const foundation::Notification& notification);

private:
    void send(Answer answer);
    // `outcomeUnknown`: no try was answered, which the registry of her writes tells her itself.
    void handleResult(Answer answer, bool failed, bool outcomeUnknown);

    // An answer made on another block (one closed since) is on its way: shown, and waited for.
    void followEarlierAnswer();
    void showAnswered(Answer answer);
    // While no write of the block is out: her answer while the offer is unsettled, shown on its
    // way; once settled, what the server holds.
    void thingChanged(const WritesOnTheirWay::ThingView& view);

    const foundation::UUID shortlistId_;
    std::optional<Answer> inFlight_;
    bool earlierOnItsWay_ = false;
    // What the server took of that earlier answer, heard from its announcement.
    std::optional<Answer> earlierAnswered_;
    std::vector<reactive::AnyCancellable> earlierAnswers_;
    // Her answer shown on its way while the registry holds the offer unsettled.
    std::optional<Answer> unsettledAnswer_;
    // Held weakly by what the registry calls back once the earlier answer ended.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

public:
    // Last: the subscription to the input ends before the members it reads.
    reactive::AnyCancellable cancellable;
};

// Her answer to an offer as a quit keeps it, and how a launch checks the offer holds it and sends
// it again.
KeptRecord keptShortlistAnswer(const foundation::UUID& offerId, bool accepted);
std::optional<WritesOnTheirWay::LastChange> carriedShortlistAnswerChange(const KeptRecord& record);

}  // namespace kestrova
