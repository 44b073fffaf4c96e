// Threads that work behind the frames.
#pragma once

namespace fw {

// Puts the calling thread behind every ordinary thread: it runs only in the
// time they leave, and a thread of the game that wakes takes its core back at
// once. For threads whose work the frames can wait for (decoding ahead,
// saving): on a shared core they would otherwise take slices out of a frame.
// Does nothing where there is no such priority.
void runBehindFrames();

}  // namespace fw
