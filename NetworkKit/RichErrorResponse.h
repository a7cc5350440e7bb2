#pragma once
// The body of a refused RPC call: a general error text and the individual problems. Every member
// is required; one bad detail fails the whole record.
#include <string>
#include <vector>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

class RichErrorResponse {
public:
    class ChildError {
    public:
        const std::string& code() const { return code_; }
        const std::string& description() const { return description_; }

        static ChildError decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const ChildError&) const = default;

    private:
        std::string code_;
        std::string description_;
    };

    const std::string& error() const { return error_; }
    const std::vector<ChildError>& details() const { return details_; }

    static RichErrorResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const RichErrorResponse&) const = default;

private:
    std::string error_;
    std::vector<ChildError> details_;
};

}  // namespace kestrova
