#pragma once
// The Orders screen's "Identify order entities" command: the job of the
// engine's job filter opened through the engine, the engine listening to
// that job's identify events (so the queue shows each decision), the
// identification dialog run modally, then everything undone.
class CQuenvar;
class QWidget;

// Turns the queue view off, opens the job (an error box when it cannot be
// opened), attaches the engine to the document, runs the dialog over the
// parent window; on every way out the engine is detached, the document
// released and the queue view restored. Returns whether the dialog ran.
bool RunIdentifyOrderEntities(CQuenvar& engine, int jobId, QWidget* parent);
