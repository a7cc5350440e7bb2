/*
 * Declares the calls by which the app reports events, trait changes and scene steps, and gives a
 * version of them with empty bodies. Callers depend on the abstract class alone, so an
 * implementation can be swapped without touching them.
 */
#pragma once
// The analytics interface every tracking caller holds.
#include <optional>
#include <string>

#include "Analytics/AnalyticsTraits.h"
#include "Analytics/BackgroundTaskHost.h"
#include "Analytics/ConnectionOptions.h"
#include "Analytics/TrackingEvent.h"

namespace kestrova {

class AnalyticsType {
public:
    virtual ~AnalyticsType() = default;
    virtual void track(const TrackingEvent& event) = 0;
    virtual void update(AnalyticsTraits trait, const std::string& value) = 0;
    virtual void resetTraits() = 0;
    // Absence has two levels: no options at all, or options whose url or sourceApplication is
    // unset.
    virtual void sceneWillConnect(const std::optional<ConnectionOptionsType>& options) = 0;
    virtual void sceneWillEnterForeground() = 0;
    // The host is only lent for the call, so an implementation that finishes its work later has to
    // copy it.
    virtual void sceneDidEnterBackground(const BackgroundTaskHost& application) = 0;
    virtual void sceneWillResignActive() = 0;
    virtual void sceneDidBecomeActive() = 0;
    virtual void trackInstallation() = 0;
};

// Does nothing at all; a recorder in tests overrides only what it watches.
class NoAnalytics : public AnalyticsType {
public:
    void track(const TrackingEvent&) override {}
    void update(AnalyticsTraits, const std::string&) override {}
    void resetTraits() override {}
    void sceneWillConnect(const std::optional<ConnectionOptionsType>&) override {}
    void sceneWillEnterForeground() override {}
    void sceneDidEnterBackground(const BackgroundTaskHost&) override {}
    void sceneWillResignActive() override {}
    void sceneDidBecomeActive() override {}
    void trackInstallation() override {}
};

}  // namespace kestrova
