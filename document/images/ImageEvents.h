#pragma once
// Bases of the image store's events and the image-setting events that the
// job core relies on.
#include "base/Event.h"

// Base of every image event; each image event is raised once.
class ImageEvent : public Event {};
// Base of the image-match events.
class MatchEvent : public Event {};

// The draft (preview) size of an image type changed.
class ImageDraftSizeChanged : public Event {};
// The job's monitor-mismatched flag changed.
class MonitorMismatchedChanged : public Event {};
