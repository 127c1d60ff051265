#pragma once
// CDesignInstance: a design that can be edited: it fires its file events on
// its own event source and keeps a modified flag. The designer hosts it.
#include "base/Event.h"
#include "templates/Design.h"
#include "templates/Dirty.h"

// The file events of a template; none carries data.
class DesignFileNewEvent : public Event {};
class DesignFileOpenEvent : public Event {};
class DesignFileSaveEvent : public Event {};
class DesignFileCloseEvent : public Event {};

// The editing events of a design: the page size, the edited version or the
// edited layer changed (the designer reloads the edited image), a layer was
// switched on or off, and a batch of changes that the designer records as
// one undo step begins and ends.
class DesignSizeChanged : public Event {};
class DesignEditVersionChanged : public Event {};
class DesignEditLayerChange : public Event {};
class DesignLayerOnChange : public Event {};
class DesignMultipleBegin : public Event {};
class DesignMultipleEnd : public Event {};

class CDesignInstance : public CDesign, public EventSource, public CDirty {
public:
    virtual bool CanResizePage() const { return false; }
    virtual bool CanEditObjects() const { return false; }
    virtual bool IsNewFile() const { return false; }
    virtual bool FormFlagE() const { return false; }
    virtual void SetCutMarks(const CCutMarks& /*marks*/) {}
    virtual void NotifyHook(int /*argument*/) {}
    // The name of a version's image in the file; null when the version
    // cannot exist.
    virtual QString GetVersionName(int /*purpose*/) const { return QString(); }
    virtual QString GetHorizontalVersionName(int /*purpose*/) const { return QString(); }
    virtual QString GetVerticalVersionName(int /*purpose*/) const { return QString(); }

    // Fires the event on the design's own source, reaching every sink
    // advised to it.
    void FireEvent(Event& event) { Fire(event); }
};
