#include "platform/coding/JSONDecoder.h"

#include <vector>

#include "platform/coding/DecodeState.h"

namespace coding::detail {

namespace {

// Parsers keep their buffers between runs; a run on the same thread while another is under way
// (a decode function that decodes a nested document) takes a second one.
constexpr std::size_t kPooledStates = 4;
constexpr std::size_t kLargestPooledCapacity = 64u << 20;

std::vector<std::unique_ptr<DecodeState>>& statePool() {
    thread_local std::vector<std::unique_ptr<DecodeState>> pool;
    return pool;
}

}  // namespace

static_assert(kParserPadding >= simdjson::SIMDJSON_PADDING);

DecodeSession::DecodeSession(const DecodeOptions& options, std::string_view json, bool padded) {
    auto& pool = statePool();
    if (pool.empty()) {
        state_ = std::make_unique<DecodeState>();
    } else {
        state_ = std::move(pool.back());
        pool.pop_back();
    }
    state_->options = options;
    // Empty input may have no buffer at all: not JSON, and never handed to the parser.
    auto parsed = json.empty() ? simdjson::simdjson_result<simdjson::dom::element>(simdjson::EMPTY)
                               : state_->parser.parse(json.data(), json.size(), !padded);
    if (parsed.error() != simdjson::SUCCESS) {
        release();
        throw DecodingError::dataCorrupted({{}, "The given data was not valid JSON."});
    }
    state_->root = makeNode(parsed.value_unsafe());
}

DecodeSession::~DecodeSession() { release(); }

void DecodeSession::release() {
    if (!state_) return;
    state_->reset();
    auto& pool = statePool();
    if (pool.size() < kPooledStates && state_->parser.capacity() <= kLargestPooledCapacity) {
        pool.push_back(std::move(state_));
    }
}

Decoder DecodeSession::root() const { return DecodeAccess::make(state_.get(), state_->root, nullptr); }

}  // namespace coding::detail
