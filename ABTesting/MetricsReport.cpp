/*
 * Writes a metrics report as nested objects: the report holds the bucket, the bucket maps toggle
 * names to counts, and each count maps variant names to numbers.
 */
#include "ABTesting/MetricsReport.h"

namespace kestrova::featureflags {

void EvaluationCount::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("yes", yes);
    c.encode("no", no);
    c.encode("variants", variants);
}

void Bucket::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("start", start);
    // A window without a stop omits the key.
    c.encodeIfPresent("stop", stop);
    c.encode("toggles", toggles);
}

void Report::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("appName", appName);
    c.encode("instanceId", instanceId);
    c.encode("bucket", bucket);
}

}  // namespace kestrova::featureflags
