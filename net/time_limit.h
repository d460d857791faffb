#pragma once

// Marker for a wait without time limit, in place of a count of milliseconds.
constexpr int NoTimeLimit = -2;
