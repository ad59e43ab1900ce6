// How an interrupt (SIGINT, SIGTERM) ends the run: by the signal, as without
// a handler, but never inside a line of standard output. When it comes while
// standard output stands inside a line (a write is under way, or the last one
// ended mid-line), the run goes on until the write that ends the line is done
// and then ends by the signal; otherwise at once. A second interrupt while
// the first waits ends the run at once, so that a reader that takes nothing
// more cannot keep it alive.
//
// Standard output goes out in writes cut at line ends (StandardOutput.hpp), so
// an interrupt waits at most for the write under way, unless one line is
// longer than the buffer.
#pragma once

namespace tarn::app {

// Installs the handlers. Call once, before any thread starts.
void installInterruptHandlers();

// The writer's side, on the one thread that writes standard output: before a
// write to the descriptor, and after it with whether everything written so far
// ends with a line feed; an interrupt that came in between ends the run there.
// A write that failed counts as ending a line (nothing more will go out).
void beginOutputWrite();
void endOutputWrite(bool atLineEnd);

// An interrupt waits for the line under way to end.
bool interruptWaiting();

}  // namespace tarn::app
