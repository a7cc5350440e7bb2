/*
 * Builds error log entries and hands decoding failures to monitoring's callback, drawing both the
 * logger and the callback from one Monitoring value. reportDecodingFailure runs through logError
 * and then notifyDecodingFailure, so the entry reaches the log handler before the callback runs.
 */
#include "monitoring/ServiceReporter.h"

#include <chrono>

#include "NetworkKit/NetworkError.h"

namespace kestrova {

ServiceReporter::ServiceReporter(Monitoring monitoring, std::string source)
    : monitoring_(std::move(monitoring)), source_(std::move(source)) {}

ServiceReporter& ServiceReporter::placingEntriesAt(std::string file, std::string function) {
    file_ = std::move(file);
    function_ = std::move(function);
    return *this;
}

void ServiceReporter::logError(std::string message, logging::Metadata metadata, std::source_location location) const {
    const logging::Logger& logger = monitoring_.logger;
    if (!logger.isEnabled(logging::Level::error) || !logger.handler()) return;
    logging::LogEntry entry;
    entry.label = source_.empty() ? logger.label() : source_;
    entry.level = logging::Level::error;
    entry.message = std::move(message);
    entry.metadata = std::move(metadata);
    // insert leaves keys that are already present untouched, so the call's metadata has to be in
    // place before the logger's is merged in.
    entry.metadata.insert(logger.metadata().begin(), logger.metadata().end());
    entry.file = file_.value_or(location.file_name());
    entry.function = function_.value_or(location.function_name());
    entry.line = location.line();
    entry.timestamp = std::chrono::system_clock::now();
    logger.handler()->log(entry);
}

bool ServiceReporter::notifyDecodingFailure(const NetworkError& error) const {
    const DecodingFail* fail = error.decodingFail();
    if (fail == nullptr) return false;
    // An empty callback is skipped and the answer is still true, because it tells the kind of
    // error and not whether anyone was notified.
    if (monitoring_.notifyError) monitoring_.notifyError(foundation::AnyError(*fail));
    return true;
}

bool ServiceReporter::reportDecodingFailure(const NetworkError& error, const DecodingFailureEntry& entry,
                                            std::source_location location) const {
    const DecodingFail* fail = error.decodingFail();
    if (fail == nullptr) return false;
    logging::Metadata metadata = entry.metadata;
    // Replaces a fixed metadata value stored under the same key.
    if (entry.descriptionKey) metadata[*entry.descriptionKey] = logging::MetadataValue(std::string(fail->what()));
    // Passing location on makes the entry point at the reporting caller and not at this line.
    logError(entry.message, std::move(metadata), location);
    return notifyDecodingFailure(error);
}

}  // namespace kestrova
