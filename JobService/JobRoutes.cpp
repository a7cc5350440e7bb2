/*
 * Describes the requests of the job service without sending them. For a gateway call, a public
 * function picks the version, method name and form, and rpc turns them into a POST with a JSON
 * body; paged lists pass through paged first, which adds page size and token. The external link
 * goes around all this with a plain GET of a full URL.
 */
#include "JobService/JobRoutes.h"

#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

void JobAdForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("jobAdId", jobAdId);
}

void ShortlistForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("shortlistId", shortlistId);
}

void ListJodAdForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("pageSize", pageSize);
    // For the first page there is no token, and the key is left out of the body instead of being
    // sent as null.
    c.encodeIfPresent("pageToken", pageToken);
}

namespace job_routes {

// Version 2 with "FastApply" gives "/kestrova.mobile.v2/MobileService/FastApply". The method is
// inserted as it stands, so it must already be fit for a path.
std::string rpcPath(int version, const std::string& method) {
    return "/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + method;
}

namespace {

template <class Form>
Route rpc(int version, const std::string& method, Form form, std::optional<http::HTTPHeaders> headers = std::nullopt) {
    // The form was taken by value and is moved into the task, so the caller's own form need not
    // outlive the call.
    return Route(Route::Base::apiGateway(), rpcPath(version, method), HTTPMethod::post, std::move(headers),
                 HttpTask::requestEncodable(std::move(form), JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

Route paged(const std::optional<std::string>& pageToken, int version, const std::string& method) {
    // The size is passed explicitly and overrides the form's own default. To change the page size
    // of these lists, change kPageSize; the default in ListJodAdForm has no effect here.
    return rpc(version, method, ListJodAdForm{kPageSize, pageToken});
}

http::HTTPHeaders headersWith(const http::HTTPHeaders::Field& field) { return http::HTTPHeaders{field}; }

}  // namespace

Route saveJobAd(const foundation::UUID& id) { return rpc(1, "SaveJobAd", JobAdForm{id}); }
Route dismissJobAd(const foundation::UUID& id) { return rpc(1, "DismissJobAd", JobAdForm{id}); }
Route getJobAd(const foundation::UUID& id) { return rpc(1, "GetJobAd", JobAdForm{id}); }
Route listSavedJobAds(const std::optional<std::string>& token) { return paged(token, 1, "ListSavedJobAds"); }
Route getAdFeed(const std::optional<std::string>& token) { return paged(token, 1, "GetAdFeed"); }
Route getShortlist(const foundation::UUID& id) { return rpc(1, "GetShortlist", ShortlistForm{id}); }
Route acceptShortlist(const foundation::UUID& id) { return rpc(1, "AcceptShortlist", ShortlistForm{id}); }
Route rejectShortlist(const foundation::UUID& id) { return rpc(1, "RejectShortlist", ShortlistForm{id}); }
Route fastApply(const FastApplyForm& form) { return rpc(2, "FastApply", form); }
Route listAppliedPosts(const std::optional<std::string>& token) { return paged(token, 2, "ListAppliedPosts"); }
Route searchJobAd(const SearchJobAdsForm& form) {
    // This header concerns the body being sent, while getJobSearchFilters sets the one for the
    // answer it accepts.
    return rpc(1, "SearchJobAd", form, headersWith(contentTypeJsonpbHeader()));
}
Route getJobSearchFilters() { return rpc(2, "GetJobSearchFilters", EmptyForm{}, headersWith(acceptJsonpbHeader())); }
// Takes no arguments but is still a POST like the other gateway calls, with an empty form as its
// body.
Route listSavedActiveJobAdsIds() { return rpc(1, "ListSavedActiveJobAdsIds", EmptyForm{}); }
Route getCompany(const foundation::UUID& id) { return rpc(2, "GetCompany", GetCompanyForm{id}); }

Route externalApplyLink(const foundation::URL& url) {
    // The base already holds the whole link, so the path stays empty.
    return Route(Route::Base::full(url), "", HTTPMethod::get, std::nullopt, HttpTask::requestPlain(),
                 RedirectHandler::doNotFollow);
}

}  // namespace job_routes
}  // namespace kestrova
