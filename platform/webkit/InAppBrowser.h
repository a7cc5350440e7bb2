#pragma once
// The in-app browser's page: SFSafariViewController shows its URL in a web view over the
// default data store. Programs call installInAppBrowser() once at start-up; again is harmless.
namespace webkit {

void installInAppBrowser();

}  // namespace webkit
