#pragma once
// What the registry's files share among themselves (WritesOnTheirWay.h's parts): its logging and
// the notices kept for a student whose session ended. Not for its callers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/WritesOnTheirWay.h"
#include "platform/logging/LogLevel.h"

namespace kestrova::writes_detail {

std::uint64_t handOf(const SessionIdentity& session);
const char* kindName(WriteKind kind);
// Logged under the registry's label, naming the kind of write only.
void logWrite(logging::Level level, const std::string& message, WriteKind kind);
// Logged under the registry's label, naming the thing (its kind and an id at most: nothing of her).
void logNotice(const std::string& message, const std::string& thing);
// Kept under her user id, told at her next sign-in or launch; one notice per kind.
void keepFor(const foundation::UUID& userId, const std::string& notice);
// A list save names the list it was, languages or criteria, as its kept record says.
const char* maybeNotSavedKeyOf(WriteKind kind, const std::function<std::optional<KeptRecord>()>& record, bool readMade);
// The list a list save changed, as its kept record says: her languages or her criteria.
std::optional<KeptRecord::Kind> listOf(WriteKind kind, const std::function<std::optional<KeptRecord>()>& record);

}  // namespace kestrova::writes_detail
