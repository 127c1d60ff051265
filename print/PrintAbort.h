#pragma once
// The abort flag of the print run: the progress dialog clears it when it
// opens and sets it when the operator presses Abort; the driver and the
// back-ends read it. Written on the user-interface thread only.
bool IsPrintAborted();
void SetPrintAborted(bool aborted);
