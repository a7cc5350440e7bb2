#pragma once
// The web site's company pages and the logos of companies, served by this server so that what
// the app opens from a company record stays on the machine: the company's page, its open
// positions, its news and events, and its logo image.
#include <string>
#include <string_view>

namespace platformserver {

// "http://<host>/fr/companies/<slug>"; the jobs and news pages are "<that>/jobs" and "<that>/news".
std::string companyPageUrl(std::string_view hostHeader, std::string_view slug);
// "http://<host>/logos/<slug>.png".
std::string companyLogoUrl(std::string_view hostHeader, std::string_view slug);

}  // namespace platformserver
