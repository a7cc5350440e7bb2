#pragma once
// Everything of the logging layer in one include.
#include "platform/logging/LogHandler.h"
#include "platform/logging/LogLevel.h"
#include "platform/logging/Logger.h"
#include "platform/logging/LoggingSystem.h"
#include "platform/logging/MetadataValue.h"
#include "platform/logging/MultiplexLogHandler.h"
#include "platform/logging/RecordingLogHandler.h"
#include "platform/logging/StreamLogHandler.h"
