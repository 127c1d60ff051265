#pragma once
// Waiting on the calling thread for a Qt network reply, with a way out for
// another thread: a cancel flag that the wait polls every kCancelPollMs and
// that aborts the reply once set (QNetworkReply::OperationCanceledError, as
// a time-out gives). The local event loop leaves the operator's input alone.
// The time-out itself is the request's own (QNetworkRequest::setTransferTimeout).
#include <atomic>

class QNetworkReply;

// Set from any thread to stop the requests that watch it; never cleared by them.
using NetworkCancelFlag = std::atomic<bool>;

constexpr int kCancelPollMs = 50;

// Returns once the reply has finished; false when the flag (may be null)
// was set first and the reply was aborted.
bool WaitForReply(QNetworkReply& reply, const NetworkCancelFlag* cancel);
