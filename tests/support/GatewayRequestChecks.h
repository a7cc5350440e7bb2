#pragma once
// Checks on what the local platform server received for one gateway call.
#include <string>

#include <gtest/gtest.h>

#include "tools/platform-server/PlatformServer.h"

namespace testsupport {

// The path of a method of the platform's mobile service, at its version.
inline std::string mobileRpc(int version, const std::string& name) {
    return "/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + name;
}

// The only request to the path was a POST with a plain JSON body that declared no jsonpb media
// type: the client's default headers and the JSON encoder's Content-Type, nothing more.
inline void expectPlainJsonPost(const platformserver::PlatformServer& server, const std::string& path) {
    const auto requests = server.requests(path);
    ASSERT_EQ(requests.size(), 1u) << path;
    EXPECT_EQ(requests[0].method, "POST") << path;
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json") << path;
    EXPECT_EQ(requests[0].header("Accept").value_or("").find("jsonpb"), std::string::npos) << path;
}

}  // namespace testsupport
