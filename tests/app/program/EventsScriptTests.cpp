// The Events tab end to end: the signed-in demo student lists, pages and searches the seeded
// events, registers for one through its registration page and unregisters, and opens an event
// from a link with its full list of attending companies.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kListEvents = "/kestrova.mobile.v2/MobileService/ListEvents";
constexpr const char* kGetEvent = "/kestrova.mobile.v2/MobileService/GetEvent";
constexpr const char* kLinkedTitle = "Conference: Consulting with Orchidée Conseil";

// A card as the screen reads it: its title line and the lines indented under it.
std::string cardAt(const std::string& screen, std::size_t at) {
    const auto start = screen.rfind('\n', at) + 1;
    auto end = screen.find('\n', at);
    while (end != std::string::npos && screen.compare(end + 1, 2, "  ") == 0) end = screen.find('\n', end + 1);
    return screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class EventsScriptTest : public testsupport::PlatformServerTest {
protected:
    // The id of a seeded event, read from the platform's own list.
    std::string eventId(const std::string& title) {
        httplib::Client client(platform.baseURL());
        const nlohmann::json body = {{"page_size", 50}, {"query", title}};
        auto answer = client.Post(kListEvents, body.dump(), "application/json");
        if (!answer || answer->status != 200) throw std::runtime_error("the platform did not list events");
        const auto list = nlohmann::json::parse(answer->body);
        for (const auto& event : list.at("events")) {
            if (event.at("title") == title) return event.at("id").get<std::string>();
        }
        throw std::runtime_error("the seed has no such event");
    }
};

TEST_F(EventsScriptTest, TheStudentFindsRegistersUnregistersAndOpensAnEventFromALink) {
    const std::string link = "https://www.kestrova.test/fr/events/forum-" + eventId(kLinkedTitle).substr(0, 8);
    platform.server().clearRequestLog();
    const ProgramRun run = runProgram({"--script", script("events.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    // The tab: pinned events and the others, with their counts.
    const auto tab = run.output.find("Pinned events (3)");
    ASSERT_NE(tab, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("All events (41)", tab), std::string::npos) << run.output;

    // Paging and search reached the server: the first page, the second by its token, the search.
    const auto lists = platform.server().requests(kListEvents);
    auto asked = [&](const std::string& part) {
        return std::any_of(lists.begin(), lists.end(), [&](const auto& request) { return request.body.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(asked("\"page_token\":\"events.")) << "the second page, by the token the first one came with";
    EXPECT_TRUE(asked("\"query\":\"Retail\"")) << "the search";

    // Registration: the page, then its subscribe link, then the details reload the event.
    const auto all = platform.server().requests();
    std::size_t page = all.size(), subscribe = all.size(), reload = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& path = all[i].path;
        if (page == all.size() && path.rfind("/fr/events/", 0) == 0 && path.find("/subscribe") == std::string::npos) page = i;
        if (subscribe == all.size() && path.size() > 10 && path.compare(path.size() - 10, 10, "/subscribe") == 0) subscribe = i;
        if (subscribe != all.size() && reload == all.size() && path == kGetEvent) reload = i;
    }
    ASSERT_LT(page, subscribe) << "the registration page comes before its subscribe link";
    ASSERT_LT(subscribe, reload) << "the details reload the event after the registration";

    const auto registered = run.output.find("You are registered");
    ASSERT_NE(registered, std::string::npos) << run.output;
    const auto listAfter = run.output.find("\n  Registered\n", registered);
    EXPECT_NE(listAfter, std::string::npos) << "the list shows the new state: " << run.output;
    // The seeded events have fixed dates, so the days left are not fixed: the card names its company,
    // then the registration window.
    EXPECT_NE(run.output.find("  Brightwell Energy\n  Registration closes in ", listAfter), std::string::npos)
        << "after unregistering, the list offers registration again";

    // A link opens its event (the student is still signed in), and the see-more button the full list.
    const ProgramRun linked = runProgram({"--url", link, "--script", script("events-link.txt")});
    ASSERT_EQ(linked.status, 0) << linked.output;
    EXPECT_NE(linked.output.find(kLinkedTitle), std::string::npos) << linked.output;
    EXPECT_NE(linked.output.find("== Attending companies (5) =="), std::string::npos) << linked.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/ParseEventUrl").size(), 1u);
}

TEST_F(EventsScriptTest, OutsideRegistrationsOpenSignedInOnTheEventsSiteAndElsewhereInTheBrowser) {
    const ProgramRun run = runProgram({"--script", script("events-outside.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The redirecting site leads to the event's page on the events site, asked for with the token;
    // the other site's page opens in the in-app browser.
    bool bearerOnEventsSite = false;
    for (const auto& request : platform.server().requests()) {
        if (request.path.rfind("/fr/events/", 0) != 0) continue;
        if (const auto auth = request.header("Authorization"); auth && auth->rfind("Bearer ", 0) == 0) bearerOnEventsSite = true;
    }
    EXPECT_TRUE(bearerOnEventsSite) << "the signed-in events page carries the student's token";
    for (const auto& request : platform.server().requests()) {
        if (request.path.rfind("/outside/register/", 0) == 0) {
            EXPECT_FALSE(request.header("Authorization")) << "no token for another site";
        }
    }
    EXPECT_NE(run.output.find("=== browser ==="), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("/outside/register/"), std::string::npos) << run.output;

    const auto online = run.output.find("Join the event");
    ASSERT_NE(online, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Manage my slots", online), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unregister", online), std::string::npos) << run.output;
}

TEST_F(EventsScriptTest, ARegistrationOnTheSignedInEventsPageIsWhatTheDetailsAndTheListShowNext) {
    platform.server().clearRequestLog();
    const ProgramRun run = runProgram({"--script", script("events-signed-in-register.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // After the page's subscribe link, the details and the list ask for the event again.
    const auto all = platform.server().requests();
    std::size_t subscribe = all.size(), details = all.size(), list = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& path = all[i].path;
        if (subscribe == all.size() && path.size() > 10 && path.compare(path.size() - 10, 10, "/subscribe") == 0) subscribe = i;
        if (subscribe == all.size()) continue;
        if (details == all.size() && path == kGetEvent) details = i;
        if (list == all.size() && path == kListEvents) list = i;
    }
    ASSERT_LT(subscribe, all.size()) << run.output;
    EXPECT_LT(details, all.size()) << "the details load the event again";
    EXPECT_LT(list, all.size()) << "the list loads again";
    EXPECT_NE(run.output.find("You are registered"), std::string::npos) << run.output;
    // The list's card of that event says so too.
    const auto tab = programtest::lastScreen(run);
    const auto card = tab.find("Green energy with Institut Polytechnique de Bordeaux");
    ASSERT_NE(card, std::string::npos) << tab;
    const auto line = cardAt(tab, card);
    EXPECT_NE(line.find("\n  Registered"), std::string::npos) << line;
    EXPECT_EQ(line.find("Registration closes"), std::string::npos) << line;
}

}  // namespace
