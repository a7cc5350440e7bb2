#pragma once
// The in-app browser's page: SFSafariViewController shows its URL in a web view over the
// default data store; links to other schemes (mail, telephone, this app's own) are handed to the
// system's URL opener. Programs call installInAppBrowser() once at start-up; again is harmless.
namespace webkit {

void installInAppBrowser();

}  // namespace webkit
