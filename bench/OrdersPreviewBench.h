#pragma once
// The preview benchmark of bench_orders_screen (OrdersPreviewBench.cpp).

// Seeds the preview's job in a database of its own on the bench server and
// starts its engine; throws std::runtime_error when the seeding failed.
void PreparePreviewBench(unsigned port);
// Releases the engine and its connection before the server goes.
void ReleasePreviewBench();
