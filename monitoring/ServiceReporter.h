#pragma once
// The one way a service reports on itself: its error log entries and its decoding failures.
// Every service keeps one reporter, built once in its factory, and hands it to its operations:
//
//     const ServiceReporter reporter(monitoring, "[JobService]");
//     ... .mapError([reporter, id](const NetworkError& error) {
//             reporter.reportDecodingFailure(error, {"Decoding failed on job details", {{"job_id", id.uuidString()}}});
//             return JobServiceError::unknown();
//         });
//
// A decoding failure is logged first (when the service logs it), then handed to monitoring's
// notifyError; any other error is left to the caller.
#include <optional>
#include <source_location>
#include <string>

#include "monitoring/Monitoring.h"
#include "platform/logging/MetadataValue.h"

namespace kestrova {

class NetworkError;

class ServiceReporter {
public:
    // How a decoding failure's entry reads: the message, fixed metadata, and the failure's own
    // description under `descriptionKey` when one is named.
    struct DecodingFailureEntry {
        std::string message;
        logging::Metadata metadata = {};
        std::optional<std::string> descriptionKey = std::nullopt;
    };

    // `source` labels the service's entries; empty keeps the monitoring logger's own label.
    explicit ServiceReporter(Monitoring monitoring, std::string source = {});

    // Entries name this fixed place of origin instead of the calling line, so every operation's
    // entries read the same.
    ServiceReporter& placingEntriesAt(std::string file, std::string function);

    // An error entry under the service's source, passed through the monitoring logger's level,
    // with its metadata (the entry's own values win) and its handler.
    void logError(std::string message, logging::Metadata metadata = {},
                  std::source_location location = std::source_location::current()) const;

    // When the error is a decoding failure, hands it to monitoring; answers whether it was one.
    bool notifyDecodingFailure(const NetworkError& error) const;
    // The same, logging the entry first.
    bool reportDecodingFailure(const NetworkError& error, const DecodingFailureEntry& entry,
                               std::source_location location = std::source_location::current()) const;

    const Monitoring& monitoring() const { return monitoring_; }

private:
    Monitoring monitoring_;
    std::string source_;
    std::optional<std::string> file_;
    std::optional<std::string> function_;
};

}  // namespace kestrova
