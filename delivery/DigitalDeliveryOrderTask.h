#pragma once
// CDigitalDeliveryOrderTask: an order whose components are all delivered.
// On its worker thread it asks the portal to e-mail the customer the links
// (BuildEmailRequest over the EmailSender reads), records the e-mail in
// DigitalDelivery and takes the order out of the queue, unless another
// workstation holds it by then.
//
// The e-mail is requested only while this process holds the order's claim
// (taken at the start, renewed just before the request) and no e-mail is
// recorded yet, so two workstations never both send it: when another holds
// the order the task gives way, and an e-mail recorded meanwhile counts as
// finished.
// The portal has taken the e-mail once the status line of its answer says
// so (any 2xx), whatever follows it: a body cut short, held past the
// time-out or the deadline, or cancelled. A redirect is no answer: the
// request fails, and nothing is posted where it pointed.
// A cancel before the request ends the task without a row; once the portal
// has taken the request, the e-mail is recorded whatever the cancel flag
// says. A failure shows "Error" and writes nothing. A record that fails
// after the post (the server away) leaves the e-mail pending
// (EmailPending) and the order claimed: the controller's next order task
// for the order records it without posting it again. The post once taken
// is kept on disk (SetEmailPending) before the record is tried: a
// workstation that ends before the record makes it at its next start.
#include "base/net/HttpClient.h"
#include "delivery/DigitalDeliveryTask.h"
#include "delivery/EmailSender.h"

class CDigitalDeliveryOrderTask : public CDigitalDeliveryTask {
public:
    // Main thread: copies the portal's options and the e-mail sender's.
    CDigitalDeliveryOrderTask(QString processId, int orderId);

protected:
    void Process() override;
    void OnError(const QString& text) override;

private:
    // Gathers and posts the e-mail request to the customer's address
    // (email receives it); false, with nothing posted, when the task stops
    // (cancelled, given way, recorded meanwhile).
    bool PostEmail(QString* email);
    // The sender from the portal's settings of the job, or from the options
    // when the portal does not know the job.
    EmailSender GetSender(const HttpClient& portal, const QString& jobKey);

    HttpClient m_portal;
    EmailSender m_optionSender;
};
