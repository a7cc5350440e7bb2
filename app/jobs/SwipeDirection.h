#pragma once
// Which way a job card was swiped: right saves it, left dismisses it.
namespace kestrova {

enum class SwipeDirection { left, right };

}  // namespace kestrova
