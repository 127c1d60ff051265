#pragma once
// What an item of the engine's order tree stands for. Its own encoding:
// never compared with ObjectKind or OrderTargetKind.

enum QuenvarItemKind {
    QuenvarItemSubject = 1,
    QuenvarItemFamily = 2,
    QuenvarItemFolder = 3,
    QuenvarItemTicket = 4,
    QuenvarItemJob = 5,           // the whole job, no identify data
    QuenvarItemJobToIdentify = 6, // the job, with identify data: still to be identified
};

// The targets an order item names (present: the column is not NULL), and
// whether identify data came with it.
struct QuenvarItemTargets {
    bool subject = false;
    bool family = false;
    bool folder = false;
    bool ticket = false;
    bool identifyData = false;
};

// The kind of an item: the first target present in the order subject,
// family, folder, ticket; without one, the job, to be identified when
// identify data came with the item.
QuenvarItemKind QuenvarItemKindOf(const QuenvarItemTargets& targets);
