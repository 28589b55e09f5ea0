#pragma once
// The background thread beside the audio path; it runs until the plug-in asks it to stop.

class Frizzet;

// The worker's thread function: a pass every 12 ms until stopRequested is seen.
void runLibraryWorker(Frizzet& plugin);
