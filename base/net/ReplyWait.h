#pragma once
// Waiting on the calling thread for a Qt network reply, with a way out for
// another thread: a cancel flag that the wait polls every kCancelPollMs and
// that aborts the reply once set. The local event loop leaves the
// operator's input alone.
//
// Two time limits end a reply the peer holds: the request's own transfer
// time-out (QNetworkRequest::setTransferTimeout), which gives up a transfer
// without progress for that long, and a deadline for the whole wait, which
// also ends a peer that sends a byte now and then and so restarts the
// time-out with every one. Both abort the reply with
// QNetworkReply::OperationCanceledError, as the cancel flag does.
#include <atomic>

class QNetworkReply;

// Set from any thread to stop the requests that watch it; never cleared by them.
using NetworkCancelFlag = std::atomic<bool>;

constexpr int kCancelPollMs = 50;

// Returns once the reply has finished; false when the flag (may be null)
// was set first and the reply was aborted. A reply still running after
// deadlineMs (0 or less: no deadline) is aborted and counts as finished.
bool WaitForReply(QNetworkReply& reply, const NetworkCancelFlag* cancel, int deadlineMs = 0);
