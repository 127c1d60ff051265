#include "orders/engine/QuenvarItemKind.h"

QuenvarItemKind QuenvarItemKindOf(const QuenvarItemTargets& targets) {
    if (targets.subject)
        return QuenvarItemSubject;
    if (targets.family)
        return QuenvarItemFamily;
    if (targets.folder)
        return QuenvarItemFolder;
    if (targets.ticket)
        return QuenvarItemTicket;
    return targets.identifyData ? QuenvarItemJobToIdentify : QuenvarItemJob;
}
