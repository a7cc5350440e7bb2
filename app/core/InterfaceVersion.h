#pragma once
// The system version the screens test against. Our UI platform (platform/ui, platform/views) has
// no version of its own and offers the current interfaces only, so it reports a current system
// version: every "on version X or later" branch of the screens takes the later form (the consent
// banner of systems before 14.5 never shows; navigation-bar visibility uses the newer modifier).
namespace kestrova {

struct InterfaceVersion {
    int major = 17;
    int minor = 0;
    bool atLeast(int wantedMajor, int wantedMinor = 0) const {
        return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
    }
    static InterfaceVersion current() { return {}; }
};

}  // namespace kestrova
