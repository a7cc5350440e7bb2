#pragma once
// Plain-text patterns a page turns into tappable links when its configuration asks: phone
// numbers (tel:), street addresses (geo: with the address as query) and web addresses.
#include <string>
#include <vector>

#include "platform/webkit/WKWebViewConfiguration.h"

namespace webkit {

struct DetectedLink {
    std::string text;
    std::string href;
};

// In the order found, phone numbers first, then addresses, then web addresses.
std::vector<DetectedLink> detectLinks(const std::string& text, WKDataDetectorTypes detectors);

}  // namespace webkit
