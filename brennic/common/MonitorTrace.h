#pragma once
// The monitor's channel (platform/sys/Trace.h). It shows nothing to the user: a diagnostic is
// one "brennic: ..." line on stderr; the traces (the window's and the player's debug texts,
// every report to and from the mouse in hex) appear only with BRENNIC_TRACE=1.

#include "platform/sys/Trace.h"

namespace brennic {

inline sys::TraceChannel trace{"brennic", "BRENNIC_TRACE"};

}  // namespace brennic
