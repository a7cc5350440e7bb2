/*
 * Chooses the node for the company state's kind; loading and content go through the same inner
 * view, with the shimmer as the only difference.
 */
#include "app/jobdetails/JobDetailCompanyView.h"

#include "app/jobdetails/JobDetailsCompanyHeaderView.h"
#include "app/ui/AsyncContentView.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node JobDetailCompanyView::body() const {
    const auto& state = viewModel->state.get();
    using Kind = JobDetailCompanyViewModel::State::Kind;
    switch (state.kind()) {
        case Kind::loading:
            // inner() is not null here or for content: State can only be made by its factories,
            // and only empty() leaves it out.
            return views::Node(JobDetailCompanyInnerView{*state.inner()}).apply(shimmer(true));
        case Kind::content:
            return views::Node(JobDetailCompanyInnerView{*state.inner()});
        case Kind::empty:
            break;
    }
    return views::EmptyView();
}

}  // namespace kestrova
