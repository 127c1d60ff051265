#pragma once
// The production-queue family of the job back-end (queue pages and their
// content). Empty until the queue store arrives: its operations go into an
// abstract CQueueOps here, joined by CTheDocumentImpl (see document/README.md).
