#pragma once
// What the student did that had no answer when the program ended, carried to the next launch. The
// program's end keeps it in the app group, for her session only: her user id and the identity of
// her sign-in (a random number kept beside the token while she stays signed in, never the token).
// The next launch sends it under her session, in the order she made it, when she is still signed in
// with that sign-in: a job ad action whose outcome is unknown is read back first, a list is saved
// whole as her saves left it. Otherwise (a logout, another student) it is told and dropped, never
// sent. A write that cannot be sent again (an application, a profile change), and a refusal a
// logout's wait gathered, are told at that launch. What other sessions left without an answer (a
// logout whose wait ran out before the quit, a sign-up and the writes made signed out) is only
// told, over the sign-in or to the student it belongs to. Main queue only.
namespace kestrova {

// At the program's end, whoever is signed in then, before a logout still waiting ends.
void keepUnansweredForNextLaunch();
// When the signed-in app starts: sends what the last run kept when it is this session's, or tells
// and drops it.
void resumeCarriedWrites();
// When the app starts signed out: what the last run kept is told and dropped.
void tellAndDropCarriedWrites();

}  // namespace kestrova
