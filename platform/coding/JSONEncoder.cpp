/*
 * Runs one encoding pass: root() pushes the slot for the top-level value, the encode functions
 * fill it, and finish() closes the scopes and yields the text.
 */
#include "platform/coding/JSONEncoder.h"

#include "platform/coding/EncodeState.h"

namespace coding::detail {

EncodeSession::EncodeSession(const EncodeOptions& options) : state_(std::make_unique<EncodeState>()) {
    state_->options = options;
    state_->out.reserve(256);
}

EncodeSession::~EncodeSession() = default;

Encoder EncodeSession::root() {
    std::uint32_t id = state_->push(EncodeState::Scope::Kind::slot);
    return EncodeAccess::make(state_.get(), nullptr, 0, id);
}

// Needs root() first, since it reads the front scope. The buffer is moved out, so call it once.
std::string EncodeSession::finish(const std::string& topLevelType) {
    state_->closeAbove(0);
    if (!state_->scopes.front().hasContent) {
        throw EncodingError::invalidValue(topLevelType, {{}, "Top-level " + topLevelType + " did not encode any values."});
    }
    return std::move(state_->out);
}

}  // namespace coding::detail
